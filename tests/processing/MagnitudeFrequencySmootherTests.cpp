/*
 * Checks a smoother that evens out a spectrum given in decibels, one value per band. The values
 * are raised to a floor of -100 dB, turned into linear magnitudes, run through a one-pole filter
 * upwards and then downwards over the bands, and turned back into decibels in place. The
 * coefficient depends on the resolution and the band, and bands above 325 take the value of band
 * 325 before filtering. The tests go from the coefficients to simple curves, and finally compare
 * rough curves with the same two passes written out in double precision.
 */
#include "analysis/MagnitudeFrequencySmootherModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using Smoother = MagnitudeFrequencySmootherModel;

TEST (MagnitudeFrequencySmoother, CoefficientsOfTheThreeResolutions)
{
    struct Case { int resolution; std::size_t band; float coefficient; };
    // Coefficients start at 0.5 in band 0 and rise towards 0.95 at resolution 0 and 0.8 at
    // resolution 1; resolution 2 stays at 0.5. Band 10: x = 0.5404, t = 0.4596, so 0.2702 + 0.95 *
    // 0.4596 = 0.7068. Any other resolution gives 0, which means no filtering.
    for (const auto& c : { Case { 0, 0, 0.5f }, Case { 0, 10, 0.7068f }, Case { 0, 50, 0.9293f }, Case { 0, 200, 0.95f },
                           Case { 1, 0, 0.5f }, Case { 1, 10, 0.6379f }, Case { 1, 50, 0.7862f }, Case { 1, 200, 0.8f },
                           Case { 2, 0, 0.5f }, Case { 2, 331, 0.5f }, Case { 3, 100, 0.0f }, Case { -1, 100, 0.0f } })
        EXPECT_NEAR (Smoother::coefficient (c.resolution, c.band), c.coefficient, 1e-4f) << c.resolution << " / " << c.band;

    // Built in float exactly as x = exp(-20 i / 325), t = 1 - x, 0.5 (1 - t) + limit t.
    const float x = std::exp (-20.0f * 10.0f / 325.0f);
    const float t = 1.0f - x;
    // Exact equality, so the order of the float operations matters here; an equivalent formula
    // could differ in the last bit.
    EXPECT_EQ (Smoother::heavyCoefficients[10], 0.5f * (1.0f - t) + 0.95f * t);
}

TEST (MagnitudeFrequencySmoother, AFlatCurveComesBackUnchanged)
{
    // Each step mixes c parts of the neighbour with 1 - c parts of the band, so equal values must
    // stay equal whatever c is.
    for (int resolution : { 0, 1, 2, 3 })
    {
        Smoother::Bands flat;
        flat.fill (-30.0f);
        Smoother::smooth (flat, resolution);
        for (std::size_t i = 0; i < flat.size(); ++i)
            ASSERT_NEAR (flat[i], -30.0f, 1e-3f) << "resolution " << resolution << " band " << i;
    }

    Smoother::Bands quiet;
    quiet.fill (-130.0f);
    Smoother::smooth (quiet, 0);
    EXPECT_FLOAT_EQ (quiet[100], -100.0f) << "values below the floor come back at the floor";
}

TEST (MagnitudeFrequencySmoother, NoFilteringOutsideTheResolutionsButTheTopBandsRepeatBand325)
{
    Smoother::Bands values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = -50.0f + static_cast<float> (i % 7);
    values[3] = -150.0f;
    const auto input = values;

    // With a coefficient of 0 each band keeps its own value, leaving only the floor, the
    // conversions and the repeated top bands to be seen.
    Smoother::smooth (values, 3);
    for (std::size_t i = 0; i <= 325; ++i)
    {
        if (i != 3)
        {
            EXPECT_NEAR (values[i], input[i], 1e-4f) << i;
        }
    }
    EXPECT_EQ (values[3], -100.0f);
    // Band 325 holds -47 and band 326 went in as -46, so the repetition shows.
    for (std::size_t i = 326; i < 332; ++i)
        EXPECT_NEAR (values[i], input[325], 1e-4f) << i;
}

TEST (MagnitudeFrequencySmoother, APeakSpreadsMoreAtCoarserResolutionsAndAlmostSymmetrically)
{
    auto spreadAt = [] (int resolution)
    {
        Smoother::Bands values;
        values.fill (-60.0f);
        values[200] = -40.0f;
        Smoother::smooth (values, resolution);
        return values;
    };

    const auto heavy = spreadAt (0);
    const auto detailed = spreadAt (2);
    // At band 200 the coefficient is about 0.95 against 0.5: the coarse setting takes more off the
    // peak and lifts the bands around it.
    EXPECT_LT (heavy[200], detailed[200]);
    EXPECT_GT (heavy[205], detailed[205]);
    // One pass alone would drag the peak to one side; the pass back evens that out. A small
    // difference remains because the coefficient varies with the band.
    EXPECT_NEAR (heavy[195] - heavy[205], 0.0f, 0.05f);
    EXPECT_NEAR (detailed[199], detailed[201], 0.05f);
}

TEST (MagnitudeFrequencySmoother, LongerVectorsAndConversions)
{
    std::vector<float> longer (340, -20.0f);
    Smoother::smooth (longer.data(), longer.size(), 0);
    EXPECT_NEAR (longer[339], -20.0f, 1e-3f);

    std::vector<float> tooShort (100, -300.0f);
    Smoother::smooth (tooShort.data(), tooShort.size(), 0);
    // Not even the floor is applied, or this would read -100.
    EXPECT_EQ (tooShort[0], -300.0f) << "fewer than 327 values are left alone";

    Smoother::Bands levels;
    levels.fill (-20.0f);
    Smoother::decibelsToLinear (levels);
    EXPECT_NEAR (levels[0], 0.1f, 1e-7f);
    // Zero has no finite logarithm, so it has to come back as the floor passed in.
    levels[1] = 0.0f;
    Smoother::linearToDecibels (levels, -100.0f);
    EXPECT_NEAR (levels[0], -20.0f, 1e-5f);
    EXPECT_NEAR (levels[1], -100.0f, 1e-4f);
}

TEST (MagnitudeFrequencySmoother, MatchesTheFilterRunBandByBand)
{
    // The forward and backward passes, one band after the other in double precision, against the
    // smoother on a rough curve, at every resolution and at the two vector lengths in use.
    std::mt19937 generator (17);
    std::uniform_real_distribution<float> level (-90.0f, -10.0f);
    for (const std::size_t count : { std::size_t { Smoother::numBands }, std::size_t { 400 } })
        for (int resolution : { 0, 1, 2 })
        {
            std::vector<float> values (count);
            for (auto& v : values)
                v = level (generator);
            std::vector<double> expected (count);
            // The random levels stay above -90 dB, so the floor needs no place in this reference.
            for (std::size_t i = 0; i < count; ++i)
                expected[i] = std::pow (10.0, (i <= 325 ? values[i] : values[325]) / 20.0);
            for (std::size_t i = 1; i < count; ++i)
            {
                const double c = Smoother::coefficient (resolution, i);
                expected[i] = c * expected[i - 1] + (1.0 - c) * expected[i];
            }
            // The test decrements i before the body runs, so the pass goes from count - 2 down to
            // 0 without the unsigned index wrapping. It works on the results of the forward pass,
            // and the last band is kept as it is.
            for (std::size_t i = count - 1; i-- > 0;)
            {
                const double c = Smoother::coefficient (resolution, i);
                expected[i] = c * expected[i + 1] + (1.0 - c) * expected[i];
            }

            // Overwrites values, so the reference has to be computed first.
            Smoother::smooth (values.data(), count, resolution);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_NEAR (values[i], 20.0 * std::log10 (expected[i]), 1e-4) << "resolution " << resolution << ", band " << i;
        }
}
