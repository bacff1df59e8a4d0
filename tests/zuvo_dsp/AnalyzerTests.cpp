/*
 * Exercises the band analyzer from outside: samples go in through process(), and results are read
 * from listener callbacks and from getters. Each test prepares an analyzer, registers a listener,
 * feeds generated audio and compares the recorded events or band levels with values worked out by
 * hand. The level meter reports per block, while spectra and bands appear only when a block
 * completes a frame of 4096 samples, so the tests depend on exact sample counts. Listeners are
 * registered by pointer and are taken off again before they go out of scope.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace zuvo::dsp;
using Analyzer = zuvo::BandProjectionAnalyzer;

namespace
{
    // The tests count on frames that do not overlap: a new frame completes after every 4096
    // samples, so 3 * 4096 samples give three frames.
    constexpr int fftSize = 4096;

    // The default of 512 is the prepared maximum block size. Some tests feed longer blocks on
    // purpose, so raising it would weaken them.
    ProcessSpec analyzerSpec (double sampleRate, std::uint32_t channels, std::uint32_t blockSize = 512)
    {
        ProcessSpec spec (sampleRate, blockSize, channels);
        spec.setFftSize (fftSize);
        return spec;
    }

    // Owns planar test audio together with the pointer table that ChannelBlock expects. The
    // pointers refer into the vectors in data, so a channel may be rewritten in place but must not
    // be resized, and a copied Audio would still point at the samples of the original.
    struct Audio
    {
        Audio (std::uint32_t channels, std::size_t samples) : data (channels, std::vector<float> (samples, 0.0f))
        {
            for (auto& c : data)
                pointers.push_back (c.data());
        }

        // The pointers stay at the beginning of each channel, and start is passed on as the offset
        // into them. The caller has to keep start + length within the channel.
        ChannelBlock block (std::uint64_t start, std::uint64_t length) { return { pointers.data(), static_cast<std::uint32_t> (data.size()), start, length }; }

        /** Feeds the audio in blocks. */
        void feed (Analyzer& analyzer, std::uint64_t blockSize)
        {
            // The last block is cut to what is left: 4096 samples in blocks of 1000 give four full
            // blocks and one of 96. blockSize must be above 0, since the loop advances by it.
            const auto total = data.empty() ? 0 : data[0].size();
            for (std::uint64_t start = 0; start < total; start += blockSize)
                analyzer.process (ProcessContextReadOnly<float> (block (start, std::min<std::uint64_t> (blockSize, total - start))));
        }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    // Turns callbacks into strings, so that one vector comparison checks kind, channel and order
    // together. The overrides run inside process() or prepare() on the calling thread, so events
    // needs no lock.
    struct Recorder : Analyzer::Listener
    {
        void channelSpectrumReady (Analyzer&, std::size_t channel) override { events.push_back ("spectrum " + std::to_string (channel)); }
        // Copies the levels out during the callback, so they can be compared after later blocks.
        // With several analysed channels lastBands ends up holding the channel reported last.
        void bandMagnitudesReady (Analyzer& a, std::size_t channel) override
        {
            events.push_back ("bands " + std::to_string (channel));
            lastBands = std::vector<float> (a.getBandLevels (channel).begin(), a.getBandLevels (channel).end());
        }
        void levelsReady (Analyzer&) override { events.push_back ("levels"); }
        void analyzerPrepared (Analyzer&) override { events.push_back ("prepared"); }

        // Matches whole strings, so the channel number has to be part of what is asked for, as in
        // "bands 0".
        int count (const std::string& what) const { return static_cast<int> (std::count (events.begin(), events.end(), what)); }

        std::vector<std::string> events;
        std::vector<float> lastBands;
    };
} // namespace

TEST (Analyzer, PreparesWithTheGainOfTheWindowAndNotifies)
{
    Analyzer analyzer;
    Recorder recorder;
    analyzer.addListener (&recorder);

    // A full frame's worth of samples, so a missing check for the unprepared state would show up
    // as a "bands 0" event here.
    Audio early (2, 4096);
    early.feed (analyzer, 4096); // before prepare: nothing to analyse, nothing breaks
    EXPECT_EQ (recorder.count ("bands 0"), 0);
    // Drops whatever the early feed recorded, so that the next comparison sees the events of
    // prepare() alone.
    recorder.events.clear();
    analyzer.prepare (analyzerSpec (44100.0, 2));

    EXPECT_EQ (recorder.events, std::vector<std::string> { "prepared" });
    // 0.5011872 is 10^(-6/20), the 6 dB level correction. The product is 8 / 4096 * 0.5011872,
    // about 0.000979.
    EXPECT_FLOAT_EQ (analyzer.getMagnitudeGain(), 8.0f / fftSize * 0.5011872f) << "the default window sums to N";
    EXPECT_EQ (analyzer.getNumAnalysedChannels(), 1u) << "mixed down to one channel";
    EXPECT_EQ (analyzer.getLevelMeter().getRms().size(), 2u) << "while every input channel is metered";
    EXPECT_EQ (analyzer.getBandLevels (0)[100], -100.0f);
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, SineAtABandCentreAndDcInput)
{
    // A rate at which FFT bins lie on the linear band centres (500 / 69 Hz apart).
    const double rate = 500.0 / 69.0 * fftSize;
    // The rate is about 29681 Hz and the bins are 7.246 Hz apart, so bin k lies on the centre of
    // linear band k up to band 69.
    Analyzer analyzer;
    analyzer.prepare (analyzerSpec (rate, 1));
    Recorder recorder;
    analyzer.addListener (&recorder);

    Audio sine (1, fftSize);
    // Exactly 40 periods fit into the frame, which puts the sine on bin 40, at 289.86 Hz.
    for (std::size_t i = 0; i < fftSize; ++i)
        sine.data[0][i] = std::sin (2.0f * static_cast<float> (M_PI) * 40.0f * static_cast<float> (i) / fftSize); // band 40
    sine.feed (analyzer, 512);
    ASSERT_EQ (recorder.count ("bands 0"), 1);

    // Full scale at the band's centre: 6 dB below full scale (the level correction), the
    // neighbours lower, the far bands at the floor.
    EXPECT_NEAR (recorder.lastBands[40], -6.0f, 0.01f);
    EXPECT_NEAR (recorder.lastBands[39], recorder.lastBands[41], 0.01f);
    EXPECT_LT (recorder.lastBands[39], -6.0f);
    EXPECT_EQ (recorder.lastBands[10], -100.0f);
    EXPECT_EQ (recorder.lastBands[200], -100.0f);

    Audio dc (1, fftSize);
    std::fill (dc.data[0].begin(), dc.data[0].end(), 0.5f);
    // These 4096 samples fill the second frame completely. Nothing of the sine is left in it,
    // which is why band 40 must be back at the floor.
    dc.feed (analyzer, 512);
    // DC of 0.5 reads as 2 * 0.5 = 1 before the correction, so the expected level is about -6 dB.
    EXPECT_NEAR (recorder.lastBands[0], 20.0f * std::log10 (2.0f * 0.5f * 0.5011872f), 0.01f);
    EXPECT_EQ (recorder.lastBands[40], -100.0f);
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, BandsAboveNyquistStayAtTheFloor)
{
    Analyzer analyzer;
    // With the mix-down off both channels are analysed, and lastBands then holds channel 1.
    analyzer.disableMixDown();
    analyzer.prepare (analyzerSpec (32000.0, 2));
    Recorder recorder;
    analyzer.addListener (&recorder);

    Audio noise (2, fftSize);
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    for (auto& channel : noise.data)
        for (auto& x : channel)
            x = distribution (generator);
    // 4096 is no multiple of 300, so the frame is completed by a fourteenth block of 196 samples.
    noise.feed (analyzer, 300);

    ASSERT_EQ (recorder.count ("bands 1"), 1);
    const auto& projection = analyzer.getProjection();
    for (std::size_t band = 0; band < projection.getNumBands(); ++band)
    {
        // The start bin decides which bands must be silent: if it lies past the last bin, no bin
        // can contribute. Bands that start below Nyquist (16 kHz) but have their centre at 15 kHz
        // or higher are left unchecked, as they may be only partly covered.
        if (projection.getStartBins()[band] >= static_cast<int> (projection.getNumBins()))
        {
            EXPECT_EQ (recorder.lastBands[band], -100.0f) << band;
        }
        else if (projection.getBandFrequency (band) < 15000.0f)
        {
            EXPECT_GT (recorder.lastBands[band], -60.0f) << band;
        }
    }
    EXPECT_EQ (recorder.lastBands[331], -100.0f);
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, CallbackOrderPerFrameAndMixDown)
{
    Analyzer analyzer;
    analyzer.prepare (analyzerSpec (48000.0, 2));
    Recorder recorder;
    analyzer.addListener (&recorder);

    Audio audio (2, fftSize);
    for (std::size_t i = 0; i < fftSize; ++i)
    {
        // Opposite signs tell an average from a sum or a plain copy: (0.5 - 0.25) / 2 = 0.125.
        audio.data[0][i] = 0.5f;
        audio.data[1][i] = -0.25f;
    }
    // Blocks longer than the prepared maximum (512) are analysed whole: 4 of 1000 samples and one
    // of 96 complete exactly one frame.
    audio.feed (analyzer, 1000);

    // The levels of the fifth block come before the spectrum it completes, and the spectrum of a
    // channel comes before its bands.
    const std::vector<std::string> expected { "levels", "levels", "levels", "levels", "levels", "spectrum 0", "bands 0" };
    EXPECT_EQ (recorder.events, expected);

    // The mix of a stereo block is the average, a mono block is copied as it is.
    const auto mix = analyzer.mixDownChannels (audio.block (0, 8));
    EXPECT_EQ (mix.numChannels, 1u);
    EXPECT_EQ (mix.numSamples, 8u);
    EXPECT_FLOAT_EQ (mix.getChannelPointer (0)[3], 0.125f);
    Audio mono (1, 8);
    mono.data[0][2] = 0.75f;
    EXPECT_EQ (analyzer.mixDownChannels (mono.block (0, 8)).getChannelPointer (0)[2], 0.75f);
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, SkipsABlockWhileAnotherThreadHoldsTheLock)
{
    Analyzer analyzer;
    analyzer.prepare (analyzerSpec (48000.0, 1));
    Recorder recorder;
    analyzer.addListener (&recorder);
    Audio audio (1, 512);

    std::atomic<bool> held { false }, release { false };
    // The lock is taken on a second thread because juce::SpinLock is not re-entrant. held is set
    // once the lock is owned, so the main thread cannot call process() too early.
    std::thread holder ([&]
    {
        const juce::SpinLock::ScopedLockType lock (analyzer.getAnalyzerLock());
        held = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! held)
        std::this_thread::yield();

    // process() has to return without waiting. The holder lets go only after release is set below,
    // so a blocking call would hang the test here.
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 512)));
    EXPECT_EQ (recorder.count ("levels"), 0) << "the block is skipped entirely";
    EXPECT_EQ (analyzer.getStft().getSamplesUntilNextFrame(), static_cast<std::uint64_t> (fftSize)) << "and not queued";

    release = true;
    holder.join();
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 512)));
    EXPECT_EQ (recorder.count ("levels"), 1);
    // Only the second block has been counted: 4096 - 512 = 3584 samples are still to come.
    EXPECT_EQ (analyzer.getStft().getSamplesUntilNextFrame(), static_cast<std::uint64_t> (fftSize - 512));
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, ResetAndDisabledUnits)
{
    Analyzer analyzer;
    analyzer.prepare (analyzerSpec (48000.0, 2));
    Recorder recorder;
    analyzer.addListener (&recorder);
    Audio audio (2, 3 * fftSize);
    for (auto& channel : audio.data)
        std::fill (channel.begin(), channel.end(), 0.5f);

    audio.feed (analyzer, 1000);
    // Leaves 100 samples of an unfinished frame behind. If reset() kept them, the 4095 samples fed
    // below would already complete the next frame.
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 100)));
    ASSERT_EQ (recorder.count ("bands 0"), 3);

    // A reset restarts the hop count: the next frame completes one full frame from now.
    analyzer.reset();
    EXPECT_EQ (analyzer.getLevelMeter().getRms()[0], 0.0f);
    EXPECT_EQ (analyzer.getBandLevels (0)[0], -100.0f);
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, fftSize - 1)));
    EXPECT_EQ (recorder.count ("bands 0"), 3);
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 1)));
    EXPECT_EQ (recorder.count ("bands 0"), 4);

    // Without mix-down every channel is analysed; without the meter no levels are reported.
    analyzer.disableMixDown();
    // Both switches are used after prepare() and must take effect without another one.
    analyzer.disableLevelMeter();
    EXPECT_EQ (analyzer.getNumAnalysedChannels(), 2u);
    recorder.events.clear();
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, fftSize)));
    // A channel is finished, spectrum and bands, before the next one begins.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "spectrum 0", "bands 0", "spectrum 1", "bands 1" }));

    // Blocks without channels or samples are ignored.
    recorder.events.clear();
    analyzer.process (ProcessContextReadOnly<float> (ChannelBlock {}));
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 0)));
    EXPECT_TRUE (recorder.events.empty());
    analyzer.removeListener (&recorder);
}

TEST (Analyzer, AListenerRemovingItselfDoesNotDisturbTheOthers)
{
    // Removes itself from inside the callback, while the analyzer is still going through its
    // listeners.
    struct Leaving : Analyzer::Listener
    {
        void levelsReady (Analyzer& a) override
        {
            ++calls;
            if (leave)
                a.removeListener (this);
        }
        int calls = 0;
        bool leave = false;
    };

    Analyzer analyzer;
    analyzer.prepare (analyzerSpec (48000.0, 1));
    Leaving first, middle, last;
    // The leaving listener sits in the middle so that a skipped neighbour shows. If a plain index
    // loop erased entry 1, last would move into its place and be passed over, giving it 1 call
    // instead of 2.
    middle.leave = true;
    for (auto* l : { &first, &middle, &last })
        analyzer.addListener (l);

    Audio audio (1, 64);
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 64)));
    analyzer.process (ProcessContextReadOnly<float> (audio.block (0, 64)));
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (middle.calls, 1);
    EXPECT_EQ (last.calls, 2);
    analyzer.removeListener (&first);
    analyzer.removeListener (&last);
}
