/*
 * Checks how frequency bands are laid out and how FFT bins are projected onto them. The generator
 * turns a transition frequency and an upper limit into band centres, linear below the transition
 * and logarithmic above it. The projection derives triangular weights from these centres for one
 * sample rate and FFT size, so the range is set before prepare(), and spectra are processed after
 * it. Many expected numbers belong to the layout from 500 Hz to 22 kHz with its 332 bands. The
 * last test compares the fast row projection with a direct weighted sum in double precision.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using Generator = zuvo::BandLimitedLinLogBandGenerator;
using Projection = zuvo::dsp::MagnitudeProjection<zuvo::BandProjection<Generator>>;

namespace
{
    // finaliseBands() has to follow setFrequencyRange(), because it fills in the last centre and
    // the guards that the range alone leaves open.
    Generator productLayout()
    {
        Generator generator;
        generator.setFrequencyRange (500.0f, 22000.0f);
        generator.finaliseBands();
        return generator;
    }
} // namespace

TEST (BandGenerator, TheProductLayout)
{
    Generator generator;
    generator.setFrequencyRange (500.0f, 22000.0f);
    EXPECT_EQ (generator.numBands, 332u);
    EXPECT_EQ (generator.numLinearBands, 69);
    EXPECT_EQ (generator.bandFrequencies.size(), 332u);
    EXPECT_EQ (generator.bandFrequencies.back(), 0.0f) << "the last band is set when finalising";

    generator.finaliseBands();
    // Finalising adds four guard entries at either end: 332 + 8 = 340. Band b then sits at index b
    // + 4, so band 0 is entry 4 and band 331 is entry 335. getBandFrequency() takes the band
    // number without this offset.
    ASSERT_EQ (generator.bandFrequencies.size(), 340u);
    EXPECT_EQ (generator.bandFrequencies[4], 0.0f);
    EXPECT_EQ (generator.bandFrequencies[335], 22000.0f);

    struct Centre { std::size_t band; float hz; };
    // Bands 0 to 69 are 500 / 69 = 7.246 Hz apart. From 500 Hz on, each centre is about 1.01455
    // times the one before, except the last, which is set to the upper limit: 21668.09 * 1.01455
    // would give about 21983 Hz instead of 22000.
    for (const auto& c : { Centre { 0, 0.0f }, Centre { 1, 7.246377f }, Centre { 68, 492.754f }, Centre { 69, 500.0f },
                           Centre { 70, 507.273f }, Centre { 200, 3315.36f }, Centre { 330, 21668.09f }, Centre { 331, 22000.0f } })
        EXPECT_NEAR (generator.getBandFrequency (c.band), c.hz, 0.01f) << "band " << c.band;

    // The guards carry on the spacing at their end: multiples of -7.246 Hz below band 0, and above
    // the last band steps of 22000 - 21668.09 = 331.9 Hz.
    const float lowerGuards[] = { -28.99f, -21.74f, -14.49f, -7.25f };
    const float upperGuards[] = { 22331.9f, 22663.8f, 22995.7f, 23327.6f };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (generator.bandFrequencies[i], lowerGuards[i], 0.01f);
        EXPECT_NEAR (generator.bandFrequencies[336 + i], upperGuards[i], 0.1f);
    }

    // Finalising again only rewrites the last band and the upper guards; other sizes are left.
    generator.bandFrequencies[335] = 1.0f;
    generator.finaliseBands();
    EXPECT_EQ (generator.bandFrequencies.size(), 340u);
    EXPECT_EQ (generator.bandFrequencies[335], 22000.0f);
    generator.bandFrequencies.push_back (0.0f);
    generator.finaliseBands();
    EXPECT_EQ (generator.bandFrequencies.size(), 341u);
}

TEST (BandGenerator, RangesWithoutBandsGiveAnEmptyLayout)
{
    // In order: a transition at 0, an upper limit below the transition, a negative transition and
    // an infinite limit.
    for (const auto& range : { std::pair { 0.0f, 22000.0f }, std::pair { 500.0f, 400.0f }, std::pair { -1.0f, 10.0f },
                               std::pair { 500.0f, INFINITY } })
    {
        Projection projection;
        projection.setFrequencyRange (range.first, range.second);
        EXPECT_EQ (projection.numBands, 0u);
        // An empty layout must still survive prepare() and processing. The spectrum has 1024 / 2 +
        // 1 = 513 bins, and the channel's band vector stays empty.
        projection.prepare (48000.0, 1024, 1, -100.0f);
        std::vector<std::complex<float>> spectrum (513, { 1.0f, 0.0f });
        projection.processChannel (spectrum, 0);
        EXPECT_TRUE (projection.getBandVectors()[0].empty());
    }
}

TEST (BandGenerator, PositionsAndFrequencies)
{
    const auto generator = productLayout();
    EXPECT_EQ (generator.frequencyToPosition (0.0f), 0.0f);
    // A position is the fractional band index divided by 331, the index of the last band, so 500
    // Hz, the centre of band 69, gives 69 / 331.
    EXPECT_FLOAT_EQ (generator.frequencyToPosition (500.0f), 69.0f / 331.0f);
    EXPECT_FLOAT_EQ (generator.frequencyToPosition (250.0f), 34.5f / 331.0f);
    // The result is slightly above 1. The logarithmic formula reaches 22 kHz at index 331.0527,
    // while the layout puts band 331 itself there.
    EXPECT_NEAR (generator.frequencyToPosition (22000.0f), 331.0527f / 331.0f, 1e-5f);

    EXPECT_FLOAT_EQ (generator.positionToFrequency (1.0f), 22000.0f);
    EXPECT_NEAR (generator.positionToFrequency (200.0f / 331.0f), 3315.36f, 0.05f);
    // Between two centres the frequency is interpolated linearly from the stored ones, so index
    // 330.5 gives their mean, about 21834 Hz. Near the top this is therefore not the exact inverse
    // of frequencyToPosition().
    EXPECT_NEAR (generator.positionToFrequency (330.5f / 331.0f), (21668.09f + 22000.0f) / 2.0f, 0.05f);
    EXPECT_NEAR (generator.positionToFrequency (34.5f / 331.0f), 250.0f, 1e-3f);
}

TEST (BandProjection, BinRangesAtTheProductsFftSize)
{
    Projection projection;
    projection.setFrequencyRange (500.0f, 22000.0f);
    projection.prepare (44100.0, 4096, 1, -100.0f);

    EXPECT_EQ (projection.getStartBins()[0], 0) << "band 0 starts at bin 0 although its lower edge is negative";
    // A band reaches from the centre four below it to the centre four above it. Band 0 ends at
    // 28.99 Hz, which is 2.69 bins of 10.77 Hz, rounded up to 3.
    EXPECT_EQ (projection.getEndBins()[0], 3);
    // Band 69 runs from 471.0 Hz (bin 43.75) to about 529.7 Hz (bin 49.2), and both edges are
    // rounded up.
    EXPECT_EQ (projection.getStartBins()[69], 44);
    EXPECT_EQ (projection.getEndBins()[69], 50);
    EXPECT_EQ (projection.getStartBins()[331], 1928);
    // The upper edge stops at 22 kHz (bin 2043.4) and does not extend into the guards, whose last
    // entry is 23327.6 Hz.
    EXPECT_EQ (projection.getEndBins()[331], 2044);

    // No bin lies at 22 kHz, so the last band has no weight at all; the band below it rises to
    // its centre and falls to the upper limit.
    const auto& last = projection.getWeights()[331];
    EXPECT_TRUE (std::all_of (last.begin(), last.end(), [] (float w) { return w == 0.0f; }));
    const auto& belowLast = projection.getWeights()[330];
    const auto peak = std::max_element (belowLast.begin(), belowLast.end());
    // The centre lies between two bins, so the tolerance is about one bin width, 10.77 Hz.
    EXPECT_NEAR (projection.getBinFrequencies()[static_cast<std::size_t> (peak - belowLast.begin())], 21668.09f, 11.0f);
    // Bin 2042 lies at about 21985 Hz, just below the limit, and must still have some weight.
    EXPECT_GT (belowLast[2042], 0.0f);
}

TEST (BandProjection, TrianglesSumToOneInsideTheLayout)
{
    Projection projection;
    projection.setFrequencyRange (500.0f, 22000.0f);
    projection.prepare (48000.0, 4096, 1, -100.0f);
    const auto& weights = projection.getWeights();

    // Wherever a full set of neighbouring triangles exists (from band 3's centre to band 327's),
    // every bin's weights over all bands add up to 1.
    for (std::size_t k = 0; k < projection.getNumBins(); ++k)
    {
        const auto frequency = projection.getBinFrequencies()[k];
        // The falling side of band b and the rising side of band b + 4 span the same interval and
        // together make up the peak height of 1/4. Four such pairs overlap at a bin, which gives
        // 1. Outside these limits a partner is missing or cut off.
        if (frequency < projection.getBandFrequency (3) || frequency > projection.getBandFrequency (327))
            continue;
        float sum = 0.0f;
        for (const auto& band : weights)
            sum += band[k];
        ASSERT_NEAR (sum, 1.0f, 1e-5f) << "bin " << k;
    }
}

TEST (BandProjection, ASinusoidAtABandCentre)
{
    // At this rate the bins lie exactly on the linear band centres (500 / 69 Hz apart).
    constexpr std::uint64_t n = 4096;
    Projection projection;
    projection.setFrequencyRange (500.0f, 22000.0f);
    projection.prepare (500.0 / 69.0 * n, n, 1, -100.0f);

    std::vector<std::complex<float>> spectrum (n / 2 + 1);
    // The value is purely imaginary, so only its magnitude of 2 may count.
    spectrum[30] = { 0.0f, -2.0f }; // a sinusoid exactly at band 30's centre
    zuvo::Vector<float> bands (projection.getNumBands());
    projection.process (spectrum, bands);

    EXPECT_FLOAT_EQ (bands[30], 2.0f / 4.0f);
    EXPECT_NEAR (bands[29], bands[31], 1e-6f);
    // The weight drops by 1/16 per band away from the centre: 4/16, 3/16, 2/16, 1/16 and then 0 at
    // bands 26 and 34. Over the seven bands this adds up to 1, hence the sum of 2.
    EXPECT_NEAR (bands[29], 2.0f * 3.0f / 16.0f, 1e-6f);
    EXPECT_FLOAT_EQ (bands.sum(), 2.0f) << "band 30 and its neighbours share the bin's whole magnitude";
    EXPECT_EQ (bands[26], 0.0f);
    EXPECT_EQ (bands[34], 0.0f);
}

TEST (BandProjection, BinInterpolationBetweenCentres)
{
    Projection projection;
    projection.setFrequencyRange (500.0f, 22000.0f);
    projection.prepare (48000.0, 4096, 1, 0.0f);
    const auto& below = projection.getBandBelow();
    const auto& lower = projection.getLowerInterpolationWeights();

    EXPECT_EQ (below[0], 0);
    EXPECT_EQ (lower[0], 1.0f) << "bin 0 (0 Hz) is band 0's own centre";
    // Bin 2048 is at 24 kHz. The lower index stops at 330, so the upper neighbour, index + 1, is
    // still the valid band 331.
    EXPECT_EQ (below[2048], 330) << "above the last centre everything comes from the last band";
    EXPECT_EQ (projection.getUpperInterpolationWeights()[2048], 1.0f);

    std::vector<float> ramp (projection.getNumBands());
    // Linear interpolation reproduces a ramp of the centre frequencies, so a wrong index or weight
    // shows up directly as an error in Hz. The bins tried below stay under 22 kHz (bin 1800 is
    // 21093.75 Hz), since higher ones would read as the last band.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = projection.getBandFrequency (i);
    // Interpolating the centre frequencies at a bin gives back the bin's frequency.
    for (std::uint64_t k : { 1u, 20u, 100u, 1000u, 1800u })
        EXPECT_NEAR (projection.interpolateAtBin (ramp, k), projection.getBinFrequencies()[k], 0.01f) << k;
}

TEST (BandProjection, HatsGiveEveryBandItsOwnWeightedSum)
{
    // Each set-up projects rows of very different spectra; every band must come out as its own
    // weighted sum of the bins (taken in double precision) to within 1e-5 of itself (1e-4 dB).
    struct Case
    {
        double sampleRate;
        std::uint64_t fftSize;
        float transition, upper;
        int normalisation;
        // At 44000 Hz with 4096 points, 22 kHz is exactly bin 2048.
        bool lastBandOnABin; // a bin lies exactly on 22 kHz: the last band is that one bin
    };
    using Layout = zuvo::BandProjection<Generator>;
    const Case cases[] = {
        { 48000.0, 4096, 500.0f, 22000.0f, Layout::noNormalisation, false },
        { 44100.0, 4096, 500.0f, 22000.0f, Layout::noNormalisation, false },
        { 96000.0, 8192, 500.0f, 22000.0f, Layout::noNormalisation, false },
        { 192000.0, 16384, 500.0f, 22000.0f, Layout::noNormalisation, false },
        { 22050.0, 1024, 500.0f, 22000.0f, Layout::noNormalisation, false },
        { 44000.0, 4096, 500.0f, 22000.0f, Layout::noNormalisation, true },
        { 48000.0, 4096, 500.0f, 22000.0f, Layout::divideByBandSum, false },
        { 48000.0, 4096, 500.0f, 22000.0f, Layout::multiplyByGuardCount, false },
        { 48000.0, 2048, 200.0f, 16000.0f, Layout::noNormalisation, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.fftSize << " points, mode " << c.normalisation);
        Layout layout;
        layout.setNormalisationMode (c.normalisation);
        layout.setFrequencyRange (c.transition, c.upper);
        layout.prepare (c.sampleRate, c.fftSize);
        // Without the knot method the comparison below would not test what it is meant to, so the
        // test stops here.
        ASSERT_TRUE (layout.projectsThroughKnots());
        const auto& outside = layout.getBandsOutsideKnots();
        if (c.lastBandOnABin)
        {
            EXPECT_NE (std::find (outside.begin(), outside.end(), layout.numBands - 1), outside.end());
        }
        EXPECT_LE (outside.size(), 1u) << "only the last band may need its own run";

        // Rows: noise, a 120 dB tilt, single bins (tones) every 37 bins, silence, and copies of them
        // past the eight rows a pass takes.
        const auto bins = layout.getNumBins();
        // Eleven rows make one pass of eight and a rest of three. Row 4 is not written below and
        // stays silent.
        constexpr std::size_t numRows = 11;
        // The rows have the length the layout asks for. Only the first getNumBins() entries are
        // filled, and any others stay 0.
        std::vector<std::vector<float>> rows (numRows, std::vector<float> (layout.getMagnitudeRowLength(), 0.0f));
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> noise (0.0f, 1.0f);
        for (std::size_t k = 0; k < bins; ++k)
        {
            rows[0][k] = noise (generator);
            rows[1][k] = std::pow (10.0f, -6.0f * (float) k / (float) bins) * (0.5f + noise (generator));
            rows[2][k] = k % 37 == 5 ? 1.0f : 0.0f;
            rows[3][k] = k % 37 == 23 ? 1.0e-3f : 0.0f;
        }
        for (std::size_t r = 5; r < numRows; ++r)
            rows[r] = rows[r % 5];

        // The start value of -1 exposes bands that were never written, since no expected value is
        // negative. The three extra columns check what happens past the layout.
        std::vector<std::vector<float>> bands (numRows, std::vector<float> (layout.numBands + 3, -1.0f));
        std::vector<const float*> in;
        std::vector<float*> out;
        for (std::size_t r = 0; r < numRows; ++r)
        {
            in.push_back (rows[r].data());
            out.push_back (bands[r].data());
        }
        layout.projectMagnitudeRows (in.data(), out.data(), numRows, layout.numBands + 3);

        for (std::size_t r = 0; r < numRows; ++r)
        {
            for (std::size_t b = 0; b < layout.numBands; ++b)
            {
                // The weights are rounded to a few units in the last place of the largest one (the
                // slopes end in 1 - x near 0), which bounds what a bin near an edge can differ by.
                const auto& w = layout.getWeights()[b];
                const double largest = *std::max_element (w.begin(), w.end());
                double expected = 0.0, near = 0.0;
                for (std::size_t k = 0; k < bins; ++k)
                {
                    // The reference uses getWeights(), so in the normalising modes these weights
                    // must already contain the factor.
                    expected += (double) w[k] * rows[r][k];
                    if ((int) k + 1 >= layout.getStartBins()[b] && (int) k <= layout.getEndBins()[b])
                        near += rows[r][k];
                }
                // The tolerance has no constant part. Where the bins around a band are all zero it
                // becomes 0, so the band must be exactly 0, and residue from loud bins elsewhere
                // in the row would fail.
                ASSERT_NEAR (bands[r][b], expected, 1.0e-5 * expected + 1.0e-7 * largest * near) << "row " << r << ", band " << b;
            }
            for (std::size_t b = layout.numBands; b < layout.numBands + 3; ++b)
                ASSERT_EQ (bands[r][b], 0.0f) << "bands past the layout read 0";
        }
    }
}
