/*
 * Compares block conversions between amplitude and decibels with double-precision library maths,
 * then feeds them extreme values. The first test sends its decibel output back through the
 * inverse, so the second half of the check rests on the clamped levels of the first.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

using zuvo::dsp::DecibelMaths::amplitudeToDecibels;
using zuvo::dsp::DecibelMaths::decibelsToAmplitude;

TEST (DecibelMaths, MatchesTheLibraryAcrossTheRange)
{
    std::mt19937 generator (4);
    // Exponents from -7 to 3 cover -140 dB to +60 dB, so part of the input lies below the -100 dB
    // floor.
    std::uniform_real_distribution<float> exponent (-7.0f, 3.0f);
    std::vector<float> amplitudes (4096), decibels (4096), back (4096);
    for (auto& a : amplitudes)
        a = std::pow (10.0f, exponent (generator));

    amplitudeToDecibels (amplitudes.data(), decibels.data(), (int) amplitudes.size(), -100.0f);
    for (size_t i = 0; i < amplitudes.size(); ++i)
        ASSERT_NEAR (decibels[i], 20.0 * std::log10 (std::max (1.0e-5, (double) amplitudes[i])), 2.0e-5) << amplitudes[i];

    decibelsToAmplitude (decibels.data(), back.data(), (int) decibels.size());
    for (size_t i = 0; i < decibels.size(); ++i)
    {
        // The reference starts from the decibel value, since clamping loses the original: 1e-7
        // becomes -100 dB and returns as 1e-5. A ratio suits gains that span eight decades.
        const double expected = std::pow (10.0, decibels[i] / 20.0);
        ASSERT_NEAR (back[i] / expected, 1.0, 3.0e-6) << decibels[i];
    }
}

TEST (DecibelMaths, ExactPointsAndHostileValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float in[] = { 1.0f, 0.0f, -1.0f, 1.0e-12f, nan, inf, 1.0e-5f };
    float out[std::size (in)];
    amplitudeToDecibels (in, out, (int) std::size (in), -100.0f);
    EXPECT_EQ (out[0], 0.0f);
    for (int i : { 1, 2, 3, 4, 6 })
        EXPECT_EQ (out[i], -100.0f) << i; // silence, negatives and NaN read as the exact floor
    EXPECT_TRUE (std::isfinite (out[5]));

    // -2000 dB and 2000 dB are gains of 1e-100 and 1e100, both outside the range of float, yet the
    // results must stay above zero and finite.
    const float levels[] = { 0.0f, -100.0f, -2000.0f, 2000.0f };
    float gains[4];
    decibelsToAmplitude (levels, gains, 4);
    EXPECT_FLOAT_EQ (gains[0], 1.0f);
    EXPECT_NEAR (gains[1], 1.0e-5f, 1.0e-10f);
    EXPECT_GT (gains[2], 0.0f);
    EXPECT_TRUE (std::isfinite (gains[3]));
}
