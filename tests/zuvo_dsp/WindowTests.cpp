/*
 * Checks the window tables from createWindow() and fillWindow() against values worked out by hand,
 * against JUCE's raw table, and for the rule that the JUCE types have a mean of one. Sizes of 1
 * and 2 get special attention because the formulas break down or lose their middle there.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace zuvo::dsp;

namespace
{
    double meanOf (const std::vector<float>& v)
    {
        // The 0.0 makes the sum run in double, which keeps the rounding of 4096 additions well
        // below the tolerance.
        return std::accumulate (v.begin(), v.end(), 0.0) / static_cast<double> (v.size());
    }
} // namespace

TEST (Windows, SmallTablesOfTheOwnTypes)
{
    struct Case { std::uint32_t type; std::vector<float> expected; };
    const Case cases[] = {
        { hann, { 0.0f, 0.5f, 1.0f, 0.5f } },
        { sqrtHann, { 0.0f, std::sqrt (0.5f), 1.0f, std::sqrt (0.5f) } },
        { hannShifted, { 0.1464f, 0.8536f, 0.8536f, 0.1464f } },
        { rectangular, { 1.0f, 1.0f, 1.0f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto window = createWindow (4, c.type);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (window[i], c.expected[i], 1e-4f) << "type " << c.type << " sample " << i;
    }

    // Twos fill indices 1 to n / 2, a single 1 follows, and the rest is zero. For size 2 that
    // closing 1 would fall on index 2, past the end, and is left out.
    EXPECT_EQ (createWindow (8, doubledHalfSpectrum), (std::vector<float> { 1, 2, 2, 2, 2, 1, 0, 0 }));
    EXPECT_EQ (createWindow (2, doubledHalfSpectrum), (std::vector<float> { 1, 2 }));
    EXPECT_EQ (createWindow (1, doubledHalfSpectrum), (std::vector<float> { 1 }));
}

TEST (Windows, JuceTypesAreNormalisedToAMeanOfOne)
{
    for (std::uint64_t n : { 2u, 7u, 64u, 4096u })
    {
        for (std::uint32_t type : { hamming, blackmanHarris, flatTop })
        {
            const auto window = createWindow (n, type);
            // Normalising divides by the table's sum, which is tiny at size 2, where both samples
            // are end samples.
            ASSERT_TRUE (std::all_of (window.begin(), window.end(), [] (float x) { return std::isfinite (x); }));
            EXPECT_NEAR (meanOf (window), 1.0, 1e-5) << "type " << type << " size " << n;
        }

        // The square-root types are the square roots of their normalised parents.
        const auto parent = createWindow (n, blackmanHarris);
        const auto root = createWindow (n, sqrtBlackmanHarris);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ (root[i], std::sqrt (parent[i]));
    }

    // The end samples of Blackman-Harris are 0.00006 x N / (sum of the raw table).
    std::vector<float> raw (4096);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (raw.data(), raw.size(),
                                                              juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    const auto rawSum = std::accumulate (raw.begin(), raw.end(), 0.0f);
    const auto blackman = createWindow (4096, blackmanHarris);
    EXPECT_NEAR (blackman.front(), 0.00006f * 4096.0f / rawSum, 1e-8f);
    // The JUCE tables are symmetric, unlike the periodic Hann.
    EXPECT_FLOAT_EQ (blackman.front(), blackman.back());

    // One sample cannot be described by JUCE's formulas: it gets the mean-1 window.
    for (std::uint32_t type : { hamming, sqrtHamming, blackmanHarris, flatTop })
        EXPECT_EQ (createWindow (1, type), std::vector<float> { 1.0f }) << type;
}

TEST (Windows, BadArgumentsLeaveTheBufferUntouched)
{
    std::vector<float> buffer (4, 7.0f);
    // Unknown type, zero length and null pointer are each ignored, so one check at the end covers
    // the three calls.
    fillWindow (buffer.data(), 4, 10);
    fillWindow (buffer.data(), 0, hann);
    fillWindow (nullptr, 4, hann);
    EXPECT_EQ (buffer, std::vector<float> (4, 7.0f));
}
