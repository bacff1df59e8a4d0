#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <new>
#include <thread>

using zuvo::LoudnessHistogram;
using Algorithms = zuvo::dsp::LoudnessAlgorithms<LoudnessHistogram>;

namespace
{
std::size_t binOf (const LoudnessHistogram& h)
{
    for (std::size_t k = 0; k < h.counts.size(); ++k)
        if (h.counts[k] != 0.0f)
            return k;
    return h.counts.size();
}
} // namespace

TEST (Histogram, ValuesLandInTheirBinsOrInTheOutOfRangeCounters)
{
    struct Case { float value; std::size_t bin; std::uint64_t below, above; };
    const Case cases[] = {
        { -70.0f, 0, 0, 0 },
        { -70.005f, 7000, 1, 0 },
        { 0.0f, 7000, 0, 1 },
        { -0.001f, 6999, 0, 0 },
        { std::nextafter (0.0f, -1.0f), 6999, 0, 0 }, // rounds to the bin count: stays in the last bin
        { -23.0f, 4700, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto h = zuvo::createLoudnessHistogram();
        EXPECT_TRUE (h->add (c.value, 1.0f));
        const auto bin = binOf (*h);
        if (c.bin == 7000)
            EXPECT_EQ (bin, 7000u) << c.value;
        else
            EXPECT_NEAR (static_cast<double> (bin), static_cast<double> (c.bin), 1.0) << c.value;
        EXPECT_EQ (h->belowCount, c.below) << c.value;
        EXPECT_EQ (h->aboveCount, c.above) << c.value;
        EXPECT_EQ (h->inRangeCount, c.bin == 7000 ? 0u : 1u) << c.value;
    }

    auto h = zuvo::createLoudnessHistogram();
    h->add (-30.0f, 2.5f);
    h->clear();
    EXPECT_EQ (binOf (*h), 7000u);
    EXPECT_EQ (h->inRangeCount, 0u);
}

TEST (LoudnessAlgorithms, IntegratedLoudnessAndRangeAreGated)
{
    auto steady = zuvo::createLoudnessHistogram();
    for (int i = 0; i < 100; ++i)
        steady->add (-23.0f, 1.0f);
    EXPECT_NEAR (Algorithms::evaluateLoudness (*steady), -23.0f, 0.011f);
    EXPECT_FLOAT_EQ (Algorithms::loudnessRange (*steady), 0.0f);

    // Half the blocks 17 LU lower: the ungated mean is about -25.9 LUFS, the gate about -35.9,
    // so the quiet blocks do not count.
    auto mixed = zuvo::createLoudnessHistogram();
    for (int i = 0; i < 50; ++i)
    {
        mixed->add (-23.0f, 1.0f);
        mixed->add (-40.0f, 1.0f);
    }
    EXPECT_NEAR (Algorithms::meanPower (*mixed, false), -25.9f, 0.05f);
    EXPECT_NEAR (10.0f * std::log10 (Algorithms::relativeGate (*mixed)) - 0.691f, -35.9f, 0.05f);
    EXPECT_NEAR (Algorithms::evaluateLoudness (*mixed), -23.0f, 0.011f);
    // Both levels lie above the range gate (-45.9): the range spans them.
    EXPECT_NEAR (Algorithms::loudnessRange (*mixed), 17.0f, 0.011f);

    // An even spread from -40 to -20.01: the 10th and 95th percentiles.
    auto ramp = zuvo::createLoudnessHistogram();
    for (int k = 3000; k < 5000; ++k)
        ramp->add (-70.0f + 0.01f * static_cast<float> (k) + 0.005f, 1.0f);
    EXPECT_NEAR (Algorithms::percentile (*ramp, 0.10f, -45.0f), -38.0f, 0.02f);
    EXPECT_NEAR (Algorithms::percentile (*ramp, 0.95f, -45.0f), -21.0f, 0.02f);
    EXPECT_FLOAT_EQ (Algorithms::percentile (*ramp, 0.5f, 0.5f), 0.0f) << "no bin above the gate";

    auto empty = zuvo::createLoudnessHistogram();
    EXPECT_FLOAT_EQ (Algorithms::evaluateLoudness (*empty), -200.0f);
    EXPECT_FLOAT_EQ (Algorithms::loudnessRange (*empty), 0.0f);
    EXPECT_FLOAT_EQ (Algorithms::percentile (*empty, 0.5f, -100.0f), 0.0f);
    EXPECT_FLOAT_EQ (Algorithms::meanPower (*empty, true), zuvo::dsp::silentLoudnessPower);
}

TEST (LoudnessAlgorithms, PowerTableAndChannelWeights)
{
    // 10^((L + 0.691) / 10) for L = -70 + 0.01 k.
    for (std::size_t k : { 0u, 1234u, 4700u, 6999u })
    {
        const double loudness = -70.0 + 0.01 * static_cast<double> (k);
        EXPECT_NEAR (zuvo::dsp::loudnessPowerTable[k] / std::pow (10.0, (loudness + 0.691) / 10.0), 1.0, 1e-5) << k;
    }

    using juce::AudioChannelSet;
    EXPECT_FLOAT_EQ (zuvo::dsp::loudnessChannelWeights.at (AudioChannelSet::left), 1.0f);
    EXPECT_FLOAT_EQ (zuvo::dsp::loudnessChannelWeights.at (AudioChannelSet::rightSurround), 1.41f);
    EXPECT_FALSE (zuvo::dsp::loudnessChannelWeights.contains (AudioChannelSet::LFE));
    EXPECT_THROW (zuvo::dsp::loudnessChannelWeights.at (AudioChannelSet::LFE), std::range_error);
}

TEST (LoudnessAlgorithms, MisalignedCountsAreRefused)
{
    // Eight bytes past a 16-byte boundary: the histogram's own alignment holds, its counts' does not.
    void* storage = ::operator new (sizeof (LoudnessHistogram) + 16, std::align_val_t { 16 });
    auto* misaligned = new (static_cast<char*> (storage) + 8) LoudnessHistogram ({ -70.0f, 0.0f });
    misaligned->add (-23.0f, 1.0f);

    for (auto evaluate : { +[] (const LoudnessHistogram& h) { return Algorithms::meanPower (h, true); },
                           +[] (const LoudnessHistogram& h) { return Algorithms::evaluateLoudness (h); },
                           +[] (const LoudnessHistogram& h) { return Algorithms::loudnessRange (h); } })
    {
        try
        {
            evaluate (*misaligned);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "SIMD alignment requirements not satisfied");
        }
    }

    misaligned->~LoudnessHistogram();
    ::operator delete (storage, std::align_val_t { 16 });
}

TEST (SerializableHistogram, ValuesSpreadOverTheirBinsAndQuantilesReadThem)
{
    zuvo::SerializableHistogram h (1.0f, 2, 10.0f);
    ASSERT_EQ (h.getNumBins(), 40);
    EXPECT_FLOAT_EQ (h.getBinValues()[0], 0.5f);
    EXPECT_FLOAT_EQ (h.getBinValues()[39], 10.25f);

    h.addValue (1.1f);
    EXPECT_EQ (h.getCounts()[3], 1.0f);
    EXPECT_EQ (h.getCounts()[4], 1.0f);
    EXPECT_EQ (h.getTotal(), 2.0f);
    EXPECT_FLOAT_EQ (h.getQuantile (0.5f, false), 1.25f);
    EXPECT_FLOAT_EQ (h.getQuantile (0.5f, true), 1.5f);

    h.addValue (100.0f);
    h.addValue (-3.0f);
    EXPECT_EQ (h.getCounts()[39], 1.0f);
    EXPECT_EQ (h.getTotal(), 3.0f);

    // Two fractions met in the same bin: the second is answered by the next bin.
    const auto quantiles = h.getQuantiles ({ 0.1f, 0.2f, 0.99f }, false);
    EXPECT_FLOAT_EQ (quantiles[0], 1.25f);
    EXPECT_FLOAT_EQ (quantiles[1], 1.5f);
    EXPECT_FLOAT_EQ (quantiles[2], 10.25f);

    h.clearFrom (1.0f);
    EXPECT_EQ (h.getCounts()[3], 1.0f);
    EXPECT_EQ (h.getCounts()[4], 0.0f);
    EXPECT_EQ (h.getCounts()[39], 0.0f);
    EXPECT_EQ (h.getTotal(), 1.0f);

    h.setAllValues (nullptr, 0);
    EXPECT_EQ (h.getTotal(), 0.0f);
}

TEST (SerializableHistogram, RoundTripsThroughItsVar)
{
    zuvo::SerializableHistogram a (0.5f, 1, 4.0f);
    for (float x : { 0.3f, 1.7f, 1.8f, 3.9f })
        a.addValue (x);

    zuvo::SerializableHistogram b (0.5f, 1, 4.0f);
    b.restoreFromVar (a.toVar());
    EXPECT_EQ (b.getCounts(), a.getCounts());
    EXPECT_EQ (b.getTotal(), a.getTotal());
    EXPECT_FLOAT_EQ (b.getQuantile (0.5f, false), a.getQuantile (0.5f, false));

    zuvo::SerializableHistogram c (0.5f, 1, 4.0f);
    c = a;
    EXPECT_EQ (c.getCounts(), a.getCounts());
}

TEST (HistogramConcurrent, ClearsFromAnotherThreadNeverTearAnAdd)
{
    auto h = zuvo::createLoudnessHistogram();
    std::atomic<bool> done { false };
    std::thread clearer ([&] {
        while (! done.load())
        {
            h->clear();
            std::this_thread::yield();
        }
    });

    // A clear that loses its processor while it holds the histogram makes every add meanwhile
    // drop its value: on a busy machine that can be a whole round of adds. Go on until adds have
    // got through beside the clears (bounded by a count, never by time).
    int accepted = 0;
    for (int i = 0; i < 200000 || (accepted < 1000 && i < 200000000); ++i)
        accepted += h->add (-60.0f + static_cast<float> (i % 5000) * 0.01f, 1.0f) ? 1 : 0;
    done.store (true);
    clearer.join();

    // Counts and counter change together under the histogram's lock.
    double sum = 0.0;
    for (const auto c : h->counts)
        sum += c;
    EXPECT_EQ (static_cast<std::uint64_t> (sum), h->inRangeCount);
    EXPECT_GE (accepted, 1000);
}
