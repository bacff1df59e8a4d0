/*
 * Runs signals with known peaks between the samples through TruePeakMeter and checks its readings,
 * callbacks and gain reduction. Audio comes from interSamplePeakSine() or from constant levels,
 * run() cuts it into blocks, and Recorder keeps what the meter reports. The meter has to be
 * prepared before the first block. With a ceiling set it writes its output into the buffers it
 * reads, so a test that compares input with output keeps its own copy.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zuvo::dsp::ChannelBlock;
using zuvo::dsp::FloatLanes;
using zuvo::dsp::ProcessSpec;
using zuvo::dsp::SampleBlock;
using zuvo::dsp::TruePeakMeter;

namespace
{
// Counts the callbacks and copies the latest peaks, so a test can look at them after the run.
struct Recorder : TruePeakMeter<float>::Listener
{
    void peaksAboveLimit (const std::vector<float>&, const std::vector<float>&) override { ++aboveLimit; }
    void peaksMeasured (const std::vector<float>& peaks, const std::vector<float>&) override
    {
        ++measured;
        last = peaks;
    }
    void meterReset() override { ++resets; }

    int aboveLimit = 0, measured = 0, resets = 0;
    std::vector<float> last;
};

/** A sine at a quarter of the sample rate, 45 degrees off its peaks: every sample is +-0.7071
    of the amplitude, while the waveform between the samples reaches the amplitude. */
std::vector<float> interSamplePeakSine (std::size_t length, float amplitude)
{
    std::vector<float> x (length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = amplitude * std::sin (juce::MathConstants<float>::halfPi * static_cast<float> (i) + juce::MathConstants<float>::pi / 4.0f);
    return x;
}

// Passes the vectors through the meter in place, moving only the start offset. The length is taken
// from channel 0, so the other channels must be at least as long. The last block may be short:
// 4096 samples in blocks of 100 end with one of 96.
void run (TruePeakMeter<float>& meter, std::vector<std::vector<float>>& channels, std::size_t blockSize)
{
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    for (std::size_t start = 0; start < channels[0].size(); start += blockSize)
        meter.process (SampleBlock<float> (pointers.data(), static_cast<std::uint32_t> (pointers.size()), start,
                                           std::min (blockSize, channels[0].size() - start)));
}
} // namespace

TEST (TruePeakMeter, OversamplesToAtLeast176kHzAtEveryRate)
{
    struct Case { double rate; std::uint64_t factor; std::size_t stages; };
    // The factor is the smallest whole number that reaches 176.4 kHz: 176400 / 32000 = 5.51 gives
    // 6, and 22050 needs exactly 8. Factor 6 takes three stages, as two doublings would reach only
    // 4.
    const Case cases[] = { { 44100.0, 4, 2 }, { 48000.0, 4, 2 }, { 88200.0, 2, 1 }, { 96000.0, 2, 1 },
                           { 176400.0, 1, 0 }, { 192000.0, 1, 0 }, { 22050.0, 8, 3 }, { 32000.0, 6, 3 }, { 30000.0, 6, 3 } };
    for (const auto& c : cases)
    {
        TruePeakMeter<float> meter;
        meter.prepare (ProcessSpec (c.rate, 256, 1));
        EXPECT_EQ (meter.getFactor(), c.factor) << c.rate;
        EXPECT_EQ (meter.getNumStages(), c.stages) << c.rate;
        EXPECT_GE (c.rate * static_cast<double> (meter.getOversamplingFactor()), 176400.0) << c.rate;
    }
}

TEST (TruePeakMeter, FullScaleAndInterSamplePeaks)
{
    struct Case { const char* what; double rate; std::size_t blockSize; float expectedPeak; float tolerance; };
    const Case cases[] = {
        { "48 kHz", 48000.0, 100, 1.01157f, 0.01f },
        { "44.1 kHz, blocks longer than prepared", 44100.0, 300, 1.01157f, 0.01f },
        { "192 kHz: no upsampling, the sample peak", 192000.0, 100, 0.70711f * 1.01157f, 1e-4f },
    };

    for (const auto& c : cases)
    {
        TruePeakMeter<float> meter;
        Recorder recorder;
        meter.addListener (&recorder);
        meter.prepare (ProcessSpec (c.rate, 128, 2));

        // Channel 0 at full scale (DC), channel 1 the inter-sample peak.
        std::vector<std::vector<float>> audio { std::vector<float> (4096, 1.0f), interSamplePeakSine (4096, 1.0f) };
        run (meter, audio, c.blockSize);

        // One measurement per 8 samples, whatever the block size. A block of 100 holds 12 groups
        // and 4 samples over, so the remainder has to carry into the next block for the count to
        // reach 512.
        EXPECT_EQ (recorder.measured, 4096 / 8) << c.what;
        ASSERT_EQ (recorder.last.size(), 2u);
        // A constant 1.0 reads as 1.01157, about 0.1 dB high, and the other expected peaks carry
        // the same factor.
        EXPECT_NEAR (recorder.last[0], 1.01157f, 0.002f) << c.what;
        EXPECT_NEAR (recorder.last[1], c.expectedPeak, c.tolerance) << c.what;
        // The recorder is declared after the meter and so destroyed before it; removing it keeps
        // the meter from holding a dangling listener.
        meter.removeListener (&recorder);
    }
}

TEST (TruePeakMeter, LimitCallOnlyWhenEveryChannelIsAboveMinusOneDecibel)
{
    for (const float quietLevel : { 0.95f, 0.5f })
    {
        TruePeakMeter<float> meter;
        Recorder recorder;
        meter.addListener (&recorder);
        meter.prepare (ProcessSpec (48000.0, 64, 2));
        std::vector<std::vector<float>> audio { std::vector<float> (2048, 1.0f), std::vector<float> (2048, quietLevel) };
        run (meter, audio, 64);
        // 0.8912509 is -1 dB as a gain. Channel 0 is above it in both passes, so channel 1
        // decides: 0.95 passes and 0.5 blocks the call. 2048 samples make 256 measurements, so
        // more than 200 calls leaves room for some without one.
        if (quietLevel > 0.8912509f)
            EXPECT_GT (recorder.aboveLimit, 200);
        else
            EXPECT_EQ (recorder.aboveLimit, 0);

        meter.reset();
        run (meter, audio, 64);
        // Checked after the second run, so it holds whether the callback comes from reset() itself
        // or from the next block. The earlier prepare() must not have counted as a reset.
        EXPECT_EQ (recorder.resets, 1);
        meter.removeListener (&recorder);
    }
}

TEST (TruePeakMeter, CeilingScalesTheBlocksWhosePeakIsAbove)
{
    TruePeakMeter<float> meter;
    meter.prepare (ProcessSpec (48000.0, 96, 1));
    meter.setCeiling (-6.0f);
    const float ceiling = std::pow (10.0f, -0.3f);

    // Quiet throughout, with a loud burst whose samples alone stay under the ceiling's 1/0.7071.
    auto audio = interSamplePeakSine (4800, 0.1f);
    const auto loud = interSamplePeakSine (4800, 1.0f);
    // The burst covers 203 samples and starts and ends inside blocks of 96, so blocks that are
    // only partly loud are tested too. Copying from the same indices keeps the sine's phase
    // unbroken.
    std::copy (loud.begin() + 2000, loud.begin() + 2203, audio.begin() + 2000);
    std::vector<std::vector<float>> channels { audio };
    run (meter, channels, 96);

    const auto latency = static_cast<std::size_t> (std::lround (meter.getLatency()));
    float loudest = 0.0f;
    for (const auto x : channels[0])
        loudest = std::max (loudest, std::abs (x));
    EXPECT_LE (loudest, ceiling) << "every burst block was scaled with its own peak";
    // Scaling a measured peak of 1.01157 down to 0.5012 leaves burst samples of 0.7071 x 0.5012 /
    // 1.01157 = 0.350. Ninety percent of that is far above the quiet 0.0707, so the burst must
    // have survived without being turned down too much.
    EXPECT_GT (loudest, 0.9f * ceiling * 0.7071f / 1.01157f);

    // Far from the burst the audio only comes out later.
    for (std::size_t i = 500; i < 1500; ++i)
        ASSERT_NEAR (channels[0][i], audio[i - latency], 1e-3f) << i;
}

TEST (TruePeakMeter, PackedChannelsMeasureLikePlainOnes)
{
    TruePeakMeter<FloatLanes> packed;
    ProcessSpec spec (48000.0, 64, 1);
    // One packed channel carries several real ones in its lanes; this value, set before prepare(),
    // says that three of them count.
    spec.setExtraValue (zuvo::dsp::SIMDProcessSpecIds::scalarNumChannels, 3);
    packed.prepare (spec);

    const auto sine = interSamplePeakSine (1024, 0.5f);
    std::vector<FloatLanes> samples (1024);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = FloatLanes::expand (0.0f);
        samples[i].set (0, sine[i]);
        samples[i].set (1, 0.25f);
        samples[i].set (3, 1.0f); // beyond the three real channels
    }
    FloatLanes* channels[] = { samples.data() };
    for (std::size_t start = 0; start < samples.size(); start += 64)
        packed.process (SampleBlock<FloatLanes> (channels, 1, start, 64));

    // The full-scale fourth lane must neither add an entry nor leak into the silent third one.
    ASSERT_EQ (packed.getBlockPeaks().size(), 3u);
    EXPECT_NEAR (packed.getBlockPeaks()[0], 0.5f * 1.01157f, 0.005f);
    EXPECT_NEAR (packed.getBlockPeaks()[1], 0.25f * 1.01157f, 0.001f);
    EXPECT_FLOAT_EQ (packed.getBlockPeaks()[2], 0.0f);
}
