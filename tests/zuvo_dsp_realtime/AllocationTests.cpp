// Proves the analysis path allocates nothing once prepared. This executable replaces the global
// allocation functions; an allocation on the test thread while counting is switched on is counted.
#include <zuvo_dsp/zuvo_dsp.h>

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

using arvo::test::AllocationCounter;

using namespace zuvo::dsp;

// Guards the zero counts in the other tests: if the replaced allocation functions were not in
// effect, those would pass without proving anything.
TEST (AllocationCounter, SeesAnAllocation)
{
    // The pointer escapes through a volatile, so the compiler cannot elide the allocation.
    static int* volatile escaped = nullptr;
    AllocationCounter counter;
    escaped = new int (3);
    delete escaped;
    // Exactly one, so the delete is not counted.
    EXPECT_EQ (counter.count(), 1u);
}

TEST (Analyzer, ProcessingNeverAllocates)
{
    // Reads the results inside the callbacks, as a client would, so the getters are covered by the
    // count as well.
    struct Listener : zuvo::BandProjectionAnalyzer::Listener
    {
        void bandMagnitudesReady (zuvo::BandProjectionAnalyzer& a, std::size_t channel) override { sum += a.getBandLevels (channel)[100]; }
        void levelsReady (zuvo::BandProjectionAnalyzer& a) override { sum += a.getLevelMeter().getRms()[0]; }
        float sum = 0.0f;
    };

    for (bool mixDown : { true, false })
    {
        zuvo::BandProjectionAnalyzer analyzer;
        Listener listener;
        analyzer.addListener (&listener);
        // Chosen before prepare(), so any buffers for separate channels can be set up before
        // counting starts.
        if (! mixDown)
            analyzer.disableMixDown();

        ProcessSpec spec (48000.0, 512, 2);
        spec.setFftSize (4096);
        analyzer.prepare (spec);

        std::vector<std::vector<float>> audio (2, std::vector<float> (48000));
        // A fixed seed gives both passes and each run the same noise.
        std::mt19937 generator (9);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (auto& channel : audio)
            for (auto& x : channel)
                x = noise (generator);
        float* channels[] = { audio[0].data(), audio[1].data() };

        // Kept outside the inner scope so that counting ends before the assertions, which may
        // allocate themselves.
        std::size_t counted = 0;
        {
            AllocationCounter counter;
            // 68 blocks of 700 fit into 48000 samples; the last 400 are not used.
            for (std::uint64_t start = 0; start + 700 <= 48000; start += 700) // includes blocks above the maximum
                analyzer.process (ProcessContextReadOnly<float> (ChannelBlock (channels, 2, start, 700)));
            counted = counter.count();
        }

        EXPECT_EQ (counted, 0u) << (mixDown ? "mixed down" : "per channel");
        // Without this, an analyzer that never completed a frame would pass with zero allocations.
        EXPECT_NE (listener.sum, 0.0f) << "frames were analysed";
        // The listener is destroyed before the analyzer, so it has to be detached first.
        analyzer.removeListener (&listener);
    }
}

TEST (Stft, PushingBlocksNeverAllocates)
{
    ForwardShortTimeFourierTransform stft;
    stft.setWindowType (blackmanHarris);
    stft.setHopFactor (0.5f);
    ProcessSpec spec (48000.0, 512, 2);
    spec.setFftSize (1024);
    stft.prepare (spec);
    int frames = 0;
    // Assigned before the counter exists, since storing a callable may allocate.
    stft.onFrameTransformed = [&frames] (ShortTimeFourierTransform::FrameContext&) { ++frames; };

    std::vector<float> left (10000, 0.25f), right (10000, -0.25f);
    float* channels[] = { left.data(), right.data() };

    AllocationCounter counter;
    // 30 blocks of 333 give 9990 samples. With a hop of 512 they hold 18 full frames of 1024 per
    // channel, well over the 10 asked for below.
    for (std::uint64_t start = 0; start + 333 <= 10000; start += 333)
        stft.pushBlock (ChannelBlock (channels, 2, start, 333));
    // Still inside the counted section, so resetting must not allocate either.
    stft.reset();
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (frames, 10);
}
