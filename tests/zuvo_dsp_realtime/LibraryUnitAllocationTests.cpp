// The audio paths of the library's further units allocate nothing once prepared.
#include <zuvo_dsp/zuvo_dsp.h>

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using arvo::test::AllocationCounter;
using namespace zuvo::dsp;

namespace
{
// The generator is seeded afresh with 17 on each call, so two calls with the same length return
// identical samples. Left and right channels built from it are therefore equal, and a failing run
// can be repeated.
std::vector<float> noise (std::size_t length)
{
    std::mt19937 generator (17);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = d (generator);
    return x;
}
} // namespace

TEST (LibraryUnits, HistogramAddAndEvaluationsNeverAllocate)
{
    auto histogram = zuvo::createLoudnessHistogram();
    // The counter is created after the histogram, so the allocation for the histogram itself stays
    // outside the count. The tests below keep the same order: build and prepare first, then count.
    AllocationCounter counter;
    // The levels climb in steps of 0.07 from -70 to -0.07 (i = 999 gives -70 + 69.93), with equal
    // weight. They all lie below zero and are widely spread, which is what the two checks on
    // loudness and range rely on.
    for (int i = 0; i < 1000; ++i)
        histogram->add (-70.0f + 0.07f * static_cast<float> (i), 1.0f);
    const auto loudness = LoudnessAlgorithms<zuvo::LoudnessHistogram>::evaluateLoudness (*histogram);
    const auto range = LoudnessAlgorithms<zuvo::LoudnessHistogram>::loudnessRange (*histogram);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_LT (loudness, 0.0f);
    EXPECT_GT (range, 0.0f);
}

TEST (LibraryUnits, ConvolutionProcessAndTakeNeverAllocate)
{
    FFTConvolutionEngine engine;
    engine.prepare (ProcessSpec (48000.0, 512, 2), 64, 2048);
    auto response = noise (1500);
    // Both channels point at the same response. Its 1500 samples stay below the 2048 handed to
    // prepare.
    const float* responseChannels[] = { response.data(), response.data() };
    ASSERT_TRUE (engine.loadImpulseResponse (responseChannels, 2, response.size()));

    auto left = noise (20000), right = noise (20000);
    float* channels[] = { left.data(), right.data() };
    AllocationCounter counter;
    // Input and output are the same block, so the engine runs in place. 333 shares no factor with
    // 64, so block edges keep falling at different offsets. Sixty blocks fit, and samples from
    // 19980 onwards keep their noise.
    for (std::uint64_t start = 0; start + 333 <= 20000; start += 333)
        engine.process (ChannelBlock (channels, 2, start, 333), ChannelBlock (channels, 2, start, 333));
    EXPECT_EQ (counter.count(), 0u);
    // Sample 19000 lies inside the processed 19980, so this reads engine output and not leftover
    // input.
    EXPECT_NE (left[19000], 0.0f);
}

TEST (LibraryUnits, TruePeakMeterNeverAllocates)
{
    struct Listener : TruePeakMeter<float>::Listener
    {
        // The callback runs inside the counted section, so it copies a single float and leaves the
        // vectors alone.
        void peaksMeasured (const std::vector<float>& peaks, const std::vector<float>&) override { last = peaks[0]; }
        float last = 0.0f;
    } listener;

    TruePeakMeter<float> meter;
    meter.addListener (&listener);
    meter.prepare (ProcessSpec (44100.0, 512, 2));
    meter.setCeiling (-3.0f);
    TruePeakMeter<FloatLanes> packed;
    packed.prepare (ProcessSpec (48000.0, 512, 1));

    auto left = noise (20000), right = noise (20000);
    float* channels[] = { left.data(), right.data() };
    std::vector<FloatLanes> lanes (512, FloatLanes::expand (0.5f));
    FloatLanes* packedChannels[] = { lanes.data() };

    AllocationCounter counter;
    // Forty blocks of 500 cover the 20000 samples exactly. The packed meter reads the same
    // constant 0.5 block from position 0 each time, because its buffer holds just 512 entries.
    for (std::uint64_t start = 0; start + 500 <= 20000; start += 500)
    {
        meter.process (SampleBlock<float> (channels, 2, start, 500));
        packed.process (SampleBlock<FloatLanes> (packedChannels, 1, 0, 500));
    }
    // Resetting and metering again happen before the count is read, so the restart path is held to
    // the same rule.
    meter.reset();
    meter.process (SampleBlock<float> (channels, 2, 0, 500));
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (listener.last, 0.0f);
    meter.removeListener (&listener);
}

TEST (LibraryUnits, MixersMidSideAndFramerNeverAllocate)
{
    zuvo::BypassMixer mixer (64, 5.0f);
    mixer.setDryDelay (10.0f);
    mixer.prepare (ProcessSpec (48000.0, 512, 2));
    MidSideGain midSide;
    midSide.prepare (ProcessSpec (48000.0, 512, 2));
    BlockFramer<float> framer;
    framer.prepare (2, { 1024, 256, hann, {}, false });
    float energy = 0.0f;
    // Index 512 is the middle of a 1024-sample frame, where a Hann window is largest. An index at
    // the frame's edge would read a value close to zero and make the energy check worthless.
    framer.step = [&energy] (const SampleBlock<float>& frame) { energy += frame.getChannelPointer (0)[512]; };
    ChannelRmsMeter rmsMeter;
    rmsMeter.prepare (ProcessSpec (48000.0, 512, 2));

    auto left = noise (10240), right = noise (10240);
    float* channels[] = { left.data(), right.data() };

    AllocationCounter counter;
    for (std::uint64_t start = 0; start + 512 <= 10240; start += 512)
    {
        const ChannelBlock block (channels, 2, start, 512);
        // The state flips with each block: bypassed at 0, 1024, 2048 and so on, active at 512,
        // 1536 and so on. The mixer therefore keeps changing over while allocations are counted.
        mixer.setBypassed ((start / 512) % 2 == 0);
        // The dry samples must be pushed before the mid/side stage, which overwrites the block in
        // place. Mixing comes after it, when the block holds the wet signal.
        mixer.pushDrySamples (block);
        midSide.setGains (0.5f, 1.5f);
        midSide.process (block, block);
        mixer.mixWetSamples (block);
        framer.push (block);
        rmsMeter.process (block);
    }
    // The reset is only requested here. The extra push gives the framer a chance to carry it out
    // while the counter still runs.
    framer.requestReset();
    framer.push (ChannelBlock (channels, 2, 0, 512));
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_NE (energy, 0.0f);
}

TEST (LibraryUnits, LoudnessMeterAndBiquadCascadeNeverAllocate)
{
    ProcessSpec spec (48000.0, 512, 6);
    // The 5.1 layout travels in the spec, so it has to be set before prepare receives that spec.
    EBULoudnessMeter::setChannelLayout (juce::AudioChannelSet::create5point1(), spec);
    EBULoudnessMeter meter;
    meter.prepare (spec);
    meter.startMeasurement();
    CrossfadingBiquadCascade cascade;
    cascade.prepare (6, 4);
    cascade.setSections ({ BiquadDesign::makeLowPass (48000.0, 1000.0, 0.7), BiquadDesign::makePeak (48000.0, 300.0, 1.0, 2.0) });
    cascade.beginCrossfade (1000);

    // Six copies of one four-second noise (192000 samples at 48 kHz). The vector is complete
    // before the pointers are collected, so they stay valid through the loop.
    std::vector<std::vector<float>> channels (6, noise (48000 * 4));
    std::vector<float*> pointers;
    for (auto& c : channels)
    {
        for (auto& v : c)
            v *= 0.1f;
        pointers.push_back (c.data());
    }
    AllocationCounter counter;
    for (std::uint64_t start = 0; start + 700 <= channels[0].size(); start += 700)
    {
        if (start == 96000)
            meter.requestReset();
        meter.process (ChannelBlock (pointers.data(), 6, start, 700));
        // The cascade filters in place after the meter has read the block, so the meter sees the
        // unfiltered signal.
        cascade.process (ChannelBlock (pointers.data(), 6, start, 700));
    }
    EXPECT_EQ (counter.count(), 0u);
    // -70 LUFS is the absolute gate of the loudness standard, so a result above it shows that real
    // blocks were measured.
    EXPECT_GT (meter.getLatestResults().integratedLoudness, -70.0f);
}

TEST (LibraryUnits, DynamicsProcessorsNeverAllocate)
{
    Leveller leveller;
    leveller.prepare (ProcessSpec (48000.0, 2048, 2));
    leveller.gainComputer.set ({ -20.0f, 3.0f, 6.0f });
    leveller.setMix (0.5f);
    PeakLimiter limiter;
    // The limiter is prepared with 256 while the loop hands it 512 samples at a time, so it also
    // has to cope with blocks twice that size without allocating.
    limiter.prepare (ProcessSpec (48000.0, 256, 2));
    limiter.setCeiling (0.3f);
    limiter.setZeroCrossingAdaptation (true);
    limiter.setMix (0.7f);
    DualDetectorGainComputer computer (48000.0f, 512);
    computer.setParameters ({ 0.01f, 2.0f, 0.0f, 0.03f, -20.0f, 4.0f, 2.0f, 0.0f, 0.005f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f });
    Limiter simple (48000.0f);

    auto left = noise (48000), right = noise (48000);
    float* channels[] = { left.data(), right.data() };
    AllocationCounter counter;
    for (std::uint64_t start = 0; start + 512 <= 48000; start += 512)
    {
        // The stages share one buffer: the limiter gets the leveller's output, and the gain
        // computer and the simple limiter get what the limiter left. 93 blocks of 512 fit into
        // 48000 samples.
        leveller.process (ChannelBlock (channels, 2, start, 512));
        limiter.process (ChannelBlock (channels, 2, start, 512));
        computer.computeGains (left.data() + start, 512);
        // This limiter takes plain pointers without a start offset, so the array is rebuilt for
        // each block. It lives on the stack and adds nothing to the count.
        float* piece[] = { left.data() + start, right.data() + start };
        simple.process (piece, 2, 512);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (LibraryUnits, OverlapAddProcessingNeverAllocates)
{
    OverlapAddProcessor processor (1024, 2.0f, 0.25f, hann, hann, 1);
    std::vector<float> gains (processor.getNumBins(), 0.5f);
    auto input = noise (20000);
    std::vector<float> block (processor.getHopSize());
    AllocationCounter counter;
    float sum = 0.0f;
    for (const auto x : input)
    {
        // Gains are applied just when a push reports true. One sample is popped for each one
        // pushed, which keeps input and output in step.
        if (processor.pushSample (x))
            processor.applyGains (gains.data());
        sum += processor.popSample();
    }
    // The same processor is now driven by whole hops. The calls take no length, so the loop stops
    // while a full hop of input is still available.
    for (std::size_t start = 0; start + block.size() <= input.size(); start += block.size())
    {
        processor.analyseBlock (input.data() + start);
        processor.synthesiseBlock (block.data());
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_NE (sum, 0.0f);
}

TEST (LibraryUnits, FirProcessorNeverAllocates)
{
    ProcessSpec spec (48000.0, 512, 2);
    // The FFT size must be in the spec before prepare. A real FFT of 1024 has 1024 / 2 + 1 = 513
    // bins, the length of the response below.
    spec.setExtraValue (FIRProcessorSpecIds::fftSize, 1024);
    FIRProcessor fir;
    fir.prepare (spec);
    fir.setCrossfadeLength (300);
    auto left = noise (20000), right = noise (20000);
    float* channels[] = { left.data(), right.data() };
    const std::vector<std::complex<float>> half (513, { 0.5f, 0.0f });
    // The response is set before the counter starts, so handing it over is not part of the count,
    // while the processing that follows is.
    fir.setResponse (half);
    AllocationCounter counter;
    for (std::uint64_t start = 0; start + 400 <= 20000; start += 400)
        fir.process (ChannelBlock (channels, 2, start, 400));
    EXPECT_EQ (counter.count(), 0u);
}

TEST (LibraryUnits, PartitionedConvolverProcessingAndHandOverNeverAllocate)
{
    PartitionedConvolver convolver;
    convolver.prepare (2, -1, 2048, 128, { noise (2048), noise (2048) }, 512);
    // Enqueuing copies and allocates outside the counted section. What is counted is the
    // processing during which the new response replaces the prepared one.
    ASSERT_TRUE (convolver.enqueueResponse ({ noise (1000), noise (1000) }));
    auto left = noise (20000), right = noise (20000);
    float* channels[] = { left.data(), right.data() };
    AllocationCounter counter;
    for (std::uint64_t start = 0; start + 300 <= 20000; start += 300)
        convolver.process (ChannelBlock (channels, 2, start, 300), ChannelBlock (channels, 2, start, 300));
    EXPECT_EQ (counter.count(), 0u);
    // 1000 samples in partitions of 128 need 7.8, rounded up to 8, while the first response of
    // 2048 would need 16. The 8 therefore proves that the enqueued response has taken over.
    EXPECT_EQ (convolver.getCurrentPartitions(), 8u);
}
