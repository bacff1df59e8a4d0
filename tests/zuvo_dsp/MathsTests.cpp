/*
 * Checks the library's own logarithm, power, exponential and rounding functions, the rule that
 * turns CPU feature words into a level, and the spectrum kernels. The kernel tests compute their
 * references in double or straight from the definition, and use plain equality where two kernels
 * must agree bit for bit. They share one piece of state, the forceBaseline switch: each runs the
 * same input with it off and on, and sets it back to false at the end so that later tests use the
 * best kernels again. Random input comes from fixed seeds, so a failure repeats.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zuvo::detail;

// The logarithmic part is 48 x log2(22000 / 500) = 262.05, counted as 262 bands. With the 69
// linear ones that makes 331 bands, and one more edge than bands gives 332.
TEST (ConstexprMaths, BandCountsOfTheProductLayout)
{
    // Checked at compile time, so a change in the maths that moves a band count stops the build.
    static_assert (linearBandCount (500.0f, 48.0f) == 69);
    static_assert (logarithmicBandCount (500.0f, 22000.0f, 48.0f) == 262);
    EXPECT_EQ (bandEdgeCount (500.0f, 22000.0f, 48.0f), 332);
}

TEST (ConstexprMaths, LogarithmFollowsItsRangeRules)
{
    EXPECT_EQ (constexprLog (0.99999994f), 0.0f); // within FLT_EPSILON of 1
    EXPECT_EQ (constexprLog (1.0f), 0.0f);
    // The true value is about -18.4, but an argument this close to zero is treated as zero.
    EXPECT_EQ (constexprLog (1e-8f), -INFINITY);
    EXPECT_TRUE (std::isnan (constexprLog (-1.0f)));
    EXPECT_TRUE (std::isnan (constexprLog (NAN)));
    EXPECT_EQ (constexprLog (INFINITY), INFINITY);

    // The decade path: 44 = 4.4 x 10, ln 4.4 = ln(4.4 / 4) + ln 4.
    const float expected = 1.0f * 2.3025851f + (logNearOne (1.1f) + static_cast<float> (logOfSmallInteger (4)));
    // Compared bit for bit, so the grouping of the float additions in expected is part of what is
    // tested: adding the same three terms in another order could round differently.
    EXPECT_EQ (constexprLog (44.0f), expected);

    // The bound is absolute while the logarithm is below 1 in size and relative above: 4e-6 for
    // 1.2, but about 6.9e-5 for 3.0e7, whose logarithm is 17.2.
    for (float x : { 0.001f, 0.3f, 0.75f, 1.2f, 2.0f, 9.99f, 44.0f, 12345.0f, 3.0e7f })
        EXPECT_NEAR (constexprLog (x), std::log (x), 4e-6f * std::max (1.0f, std::abs (std::log (x)))) << x;

    // A double argument has to be computed in double throughout, since a float result could not
    // meet this bound.
    EXPECT_NEAR (constexprLog (44.0), std::log (44.0), 1e-13);
    EXPECT_NEAR (constexprLog2 (44.0f), std::log2 (44.0f), 2e-6f);
    EXPECT_EQ (constexprLog2 (1.0f), 0.0f);
}

TEST (ConstexprMaths, PowerAndExponential)
{
    // This is the 48th root of 2, the ratio between neighbouring edges at 48 bands per octave. The
    // bound of three epsilons is about 3.6e-7.
    const float twelfthRoot = constexprPow (2.0f, 1.0f / 48.0f);
    EXPECT_NEAR (twelfthRoot, std::pow (2.0f, 1.0f / 48.0f), 3.0f * std::numeric_limits<float>::epsilon());

    EXPECT_EQ (constexprPow (0.0f, 2.0f), 0.0f);
    EXPECT_EQ (constexprPow (0.0f, -1.0f), INFINITY);
    EXPECT_EQ (constexprPow (3.0f, 0.0f), 1.0f);
    // These two differ from std::pow, which gives 1 for 0 to the power 0 and 4 for -2 squared.
    // Here a negative base is NaN even when the exponent is a whole number.
    EXPECT_TRUE (std::isnan (constexprPow (0.0f, 0.0f)));
    EXPECT_TRUE (std::isnan (constexprPow (-2.0f, 2.0f)));

    // The ratio is tested because the results run from about 2e-9 to 1e13, where no single
    // absolute bound would fit.
    for (float t : { -20.0f, -5.7f, -2.5f, -1.0f, 0.3f, 1.99f, 2.0f, 5.3f, 30.0f })
        EXPECT_NEAR (constexprExp (t) / std::exp (t), 1.0f, 2e-6f) << t;
    EXPECT_EQ (constexprExp (-INFINITY), 0.0f);
    EXPECT_EQ (constexprExp (1e-9f), 1.0f);

    // The split's whole part: halves round away from zero for positive arguments, and for
    // negative ones the fraction may lie between 1.5 and 2.
    EXPECT_EQ (constexprRound (2.5f), 3);
    EXPECT_EQ (constexprRound (2.4f), 2);
    // -2.5 splits into -4 and a fraction of 1.5, while constexprRoundFloat gives -3 for the same
    // argument. The two are therefore not interchangeable for negative halves.
    EXPECT_EQ (constexprRound (-2.5f), -4);
    EXPECT_EQ (constexprRoundFloat (-2.5f), -3.0f);
}

TEST (ConstexprMaths, FloorCeilAndIntegerPower)
{
    struct Case { float x, floor, ceil; };
    // 1e-8 comes back unchanged from both functions, where std::floor gives 0 and std::ceil gives
    // 1. 1e20 is beyond the range of a 64-bit integer, so it can't be rounded by way of one and
    // has to be returned as it is.
    for (const auto& c : { Case { 1.5f, 1.0f, 2.0f }, Case { -1.5f, -2.0f, -1.0f }, Case { 3.0f, 3.0f, 3.0f },
                           Case { -3.0f, -3.0f, -3.0f }, Case { 1e-8f, 1e-8f, 1e-8f }, Case { 1e20f, 1e20f, 1e20f } })
    {
        EXPECT_EQ (constexprFloor (c.x), c.floor) << c.x;
        EXPECT_EQ (constexprCeil (c.x), c.ceil) << c.x;
    }
    EXPECT_TRUE (std::isnan (constexprFloor (NAN)));

    EXPECT_EQ (constexprIntegerPower (3.0, -2), 1.0 / 9.0);
    EXPECT_EQ (constexprIntegerPower (2.0, 10), 1024.0);
    EXPECT_EQ (constexprIntegerPower (1.5, 0), 1.0);
    // An exponent this large can't be worked off one multiplication at a time. The smallest 64-bit
    // value in the next line has no positive counterpart, so merely negating it in the same type
    // would overflow.
    EXPECT_EQ (constexprIntegerPower (2.0, std::numeric_limits<std::int64_t>::max()), INFINITY);
    EXPECT_EQ (constexprIntegerPower (2.0, std::numeric_limits<std::int64_t>::min()), 0.0);
}

TEST (CpuFeatures, LevelRuleFromTheFeatureBits)
{
    using namespace zuvo::dsp;
    // In the cases below the first two bits sit in the first word and the avx2 bit in the third.
    constexpr std::uint32_t sse41 = 1u << 19, avx = 1u << 28, avx2 = 1u << 5;

    // The levels are not a ranking: 2 is AVX2, 1 is AVX, 0 is SSE4.1 alone and 4 is none of them.
    // A comparison such as level >= 1 would take a machine with none of these for one with AVX,
    // hence the tests for exact values.
    struct Case { CpuFeatureWords words; int level; bool avxFlag, avx2Flag; };
    for (const auto& c : { Case { { sse41 | avx, 0, avx2, 0, 0, 0 }, 2, true, true },
                           Case { { sse41 | avx, 0, 0, 0, 0, 0 }, 1, true, false },
                           Case { { sse41, 0, 0, 0, 0, 0 }, 0, false, false },
                           Case { { 0, 0, 0, 0, 0, 0 }, 4, false, false } })
    {
        const int level = computeSimdLevel (c.words);
        EXPECT_EQ (level, c.level);
        EXPECT_EQ (level == 1 || level == 2, c.avxFlag);
        EXPECT_EQ (level == 2, c.avx2Flag);
    }

    // The load-time values agree with the rule and with the words read again now.
    EXPECT_EQ (*detectSimdLevel(), cpuFeatureWords);
    EXPECT_EQ (simdLevel, computeSimdLevel (cpuFeatureWords));
    EXPECT_EQ (hasAvx2, hasAvx2Bit (cpuFeatureWords));
    // The flag is tied to the level, not to the AVX bit alone.
    EXPECT_EQ (hasAvx, simdLevel == 1 || simdLevel == 2);
}

TEST (SpectrumKernels, MagnitudesOnEveryKernelSet)
{
    namespace K = zuvo::dsp::SpectrumKernels;

    // Bins over the whole range whose squares a float holds, among them exact zeros, a square
    // below the normal range, infinite and NaN parts, on every kernel set.
    std::mt19937 generator (5);
    // Parts reach 1e18 in size, so a part of the sum reaches 2e18 and its squared magnitude at
    // most 8e36, still below the largest float of about 3.4e38.
    std::uniform_real_distribution<float> exponent (-18.0f, 18.0f), sign (-1.0f, 1.0f);
    // 203 is not a multiple of 4, 8 or 16, so a kernel working in vector steps is left with a
    // remainder to handle.
    constexpr std::size_t n = 203;
    std::vector<std::complex<float>> a (n), b (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        a[k] = { sign (generator) * std::pow (10.0f, exponent (generator)), sign (generator) * std::pow (10.0f, exponent (generator)) };
        b[k] = { sign (generator) * std::pow (10.0f, exponent (generator)), sign (generator) * std::pow (10.0f, exponent (generator)) };
    }
    // Both inputs are zero here, so the sum is zero too and all three outputs have to read exactly
    // 0 in these bins.
    for (std::size_t k = 0; k < 24; ++k)
        a[k] = b[k] = 0.0f;
    // 3.0e-20 squared is 9e-40, below the smallest normal float of about 1.18e-38.
    a[40] = { 3.0e-20f, 0.0f }; // squared: subnormal
    b[41] = { 0.0f, 3.0e-20f };
    a[90] = { std::numeric_limits<float>::infinity(), 1.0f };
    b[120] = { std::numeric_limits<float>::quiet_NaN(), 0.0f };

    // The reference magnitude is taken in double, where none of these squares leaves the normal
    // range. NaN and infinity are sorted out first because a difference with either can't be held
    // against a tolerance. An expected 0 falls into the subnormal case with a tolerance of 0, so
    // it has to match exactly.
    const auto check = [] (const std::vector<float>& got, const std::vector<std::complex<double>>& exact, const char* what) {
        for (std::size_t k = 0; k < exact.size(); ++k)
        {
            const double expected = std::abs (exact[k]);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (got[k])) << what << " bin " << k;
            else if (std::isinf (expected))
                EXPECT_EQ (got[k], std::numeric_limits<float>::infinity()) << what << " bin " << k;
            else if (expected * expected < std::numeric_limits<float>::min())
                EXPECT_NEAR (got[k], expected, 1.0e-3 * expected) << what << " bin " << k << ": a subnormal square keeps fewer digits";
            else
                EXPECT_NEAR (got[k], expected, 5.0e-7 * expected) << what << " bin " << k;
        }
    };

    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline kernels" : "best kernels");
        K::forceBaseline (baseline);
        std::vector<std::complex<double>> exactA (n), exactB (n), exactSum (n);
        for (std::size_t k = 0; k < n; ++k)
        {
            exactA[k] = std::complex<double> (a[k]);
            exactB[k] = std::complex<double> (b[k]);
            // The sum as the kernels form it: in single precision, then exact from there.
            exactSum[k] = std::complex<double> (a[k] + b[k]);
        }

        std::vector<float> ma (n), mb (n), ms (n);
        K::magnitudes (a.data(), ma.data(), n);
        check (ma, exactA, "magnitudes");
        K::magnitudesOfSum (a.data(), b.data(), ms.data(), n);
        check (ms, exactSum, "magnitudes of the sum");
        // No magnitude is -1, so a bin that the stereo kernel fails to write can't pass on the
        // value left by the single kernels.
        std::fill (ma.begin(), ma.end(), -1.0f);
        std::fill (ms.begin(), ms.end(), -1.0f);
        K::stereoMagnitudes (a.data(), b.data(), ma.data(), mb.data(), ms.data(), n);
        check (ma, exactA, "stereo left");
        check (mb, exactB, "stereo right");
        check (ms, exactSum, "stereo sum");
        for (std::size_t k = 0; k < 24; ++k)
            EXPECT_EQ (ma[k], 0.0f) << "silent bins read exactly 0";
    }
    K::forceBaseline (false);
}

TEST (SpectrumKernels, PairsInterleaveWindowMeasureAndSplitOnEveryKernelSet)
{
    namespace K = zuvo::dsp::SpectrumKernels;
    std::mt19937 generator (13);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    // The shortest lengths are below a vector step and the longer ones fill several. At length 1
    // the spectrum is a single bin that is its own mirror.
    for (const std::size_t n : { 1u, 2u, 4u, 8u, 16u, 64u, 256u })
    {
        std::vector<float> a (n), b (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            a[i] = value (generator);
            b[i] = value (generator);
        }

        // The exact transforms of a, b and a + i b; z rounded to floats as a transform gives it.
        std::vector<std::complex<double>> exactA (n / 2 + 1), exactB (n / 2 + 1);
        std::vector<std::complex<float>> z (n);
        for (std::size_t k = 0; k < n; ++k)
        {
            std::complex<double> sa, sb;
            for (std::size_t i = 0; i < n; ++i)
            {
                // Reducing k * i modulo n keeps the angle within one turn, where it loses less to
                // rounding. For n = 256 and k = i = 255 the product 65025 becomes 1.
                const auto twiddle = std::polar (1.0, -2.0 * M_PI * (double) (k * i % n) / (double) n);
                sa += (double) a[i] * twiddle;
                sb += (double) b[i] * twiddle;
            }
            z[k] = std::complex<float> (sa + std::complex<double> (0.0, 1.0) * sb);
            // The inputs are real, so the bins above n / 2 only mirror the lower ones as
            // conjugates and need no reference of their own. z is a complex signal's transform and
            // needs all n bins.
            if (k <= n / 2)
            {
                exactA[k] = sa;
                exactB[k] = sb;
            }
        }

        // Index 0 keeps the best kernels' result and index 1 the baseline's. They live outside the
        // loop so that both can be compared after it.
        std::vector<std::complex<float>> splitA[2], splitB[2];
        for (const bool baseline : { false, true })
        {
            SCOPED_TRACE ((baseline ? "baseline kernels, N = " : "best kernels, N = ") + std::to_string (n));
            K::forceBaseline (baseline);

            std::vector<std::complex<float>> interleaved (n);
            const auto energies = K::interleavePair (a.data(), b.data(), interleaved.data(), n);
            double energyA = 0.0, energyB = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (interleaved[i], std::complex<float> (a[i], b[i])) << i;
                energyA += (double) a[i] * a[i];
                energyB += (double) b[i] * b[i];
            }
            EXPECT_NEAR (energies.a, energyA, 1e-6 * energyA);
            EXPECT_NEAR (energies.b, energyB, 1e-6 * energyB);

            // Windowed on the way: each product rounded once, as multiply gives it.
            std::vector<float> window (n);
            // The window values lie between 0.25 and 0.75. They are drawn anew for each kernel
            // set, so windowed results are only compared within one pass.
            for (std::size_t i = 0; i < n; ++i)
                window[i] = 0.5f + 0.25f * value (generator);
            const auto windowedEnergies = K::windowPair (a.data(), b.data(), window.data(), interleaved.data(), n);
            double windowedA = 0.0, windowedB = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (interleaved[i], std::complex<float> (a[i] * window[i], b[i] * window[i])) << i;
                // The reference energy is summed from the products already rounded to float, the
                // samples actually written, and not from the exact products.
                windowedA += (double) interleaved[i].real() * interleaved[i].real();
                windowedB += (double) interleaved[i].imag() * interleaved[i].imag();
            }
            EXPECT_NEAR (windowedEnergies.a, windowedA, 1e-6 * windowedA);
            EXPECT_NEAR (windowedEnergies.b, windowedB, 1e-6 * windowedB);

            // With the frames' own figures from the same pass: as frameStatistics gives them.
            std::vector<std::complex<float>> measured (n);
            K::FrameStatistics figuresA, figuresB;
            const auto measuredEnergies = K::windowAndMeasurePair (a.data(), b.data(), window.data(), measured.data(), n, figuresA, figuresB);
            // interleaved still holds the output of windowPair here, so the combined kernel has to
            // give the same samples and the same energies to the last bit.
            EXPECT_EQ (measured, interleaved);
            EXPECT_EQ (measuredEnergies.a, windowedEnergies.a);
            EXPECT_EQ (measuredEnergies.b, windowedEnergies.b);
            // The figures are compared with those of the raw frames a and b, so they describe the
            // input before the window is applied.
            for (const auto& [figures, frame] : { std::pair { figuresA, &a }, std::pair { figuresB, &b } })
            {
                const auto own = K::frameStatistics (frame->data(), n);
                EXPECT_EQ (figures.allFinite, own.allFinite);
                EXPECT_EQ (figures.sumOfSquares, own.sumOfSquares);
                EXPECT_EQ (figures.peak, own.peak);
            }

            auto& sa = splitA[baseline ? 1 : 0];
            auto& sb = splitB[baseline ? 1 : 0];
            sa.assign (n / 2 + 1, {});
            sb.assign (n / 2 + 1, {});
            // With z = A + iB and both signals real, A[k] is half of z[k] plus the conjugate of
            // z[n - k], and B[k] is half of their difference divided by i.
            K::splitPairSpectra (z.data(), sa.data(), sb.data(), n);
            for (std::size_t k = 0; k <= n / 2; ++k)
            {
                // One rounding of z and one of the sum: a few units in the last place of the larger bin.
                const double scale = std::abs (z[k]) + std::abs (z[(n - k) % n]) + 1e-30;
                // The mirror index wraps, so bin 0 pairs with itself: (n - 0) % n = 0. The tiny
                // term in scale keeps the bound above zero if both bins are zero, since the
                // comparison is strict.
                EXPECT_LT (std::abs (std::complex<double> (sa[k]) - exactA[k]), 2e-7 * scale) << k;
                EXPECT_LT (std::abs (std::complex<double> (sb[k]) - exactB[k]), 2e-7 * scale) << k;
            }
            // Bins 0 and n / 2 are their own mirrors, so the imaginary parts cancel exactly and no
            // rounding residue is accepted.
            EXPECT_EQ (sa.front().imag(), 0.0f);
            EXPECT_EQ (sb.back().imag(), 0.0f);
        }
        EXPECT_EQ (splitA[0], splitA[1]) << "every kernel set gives the same bits, N = " << n;
        EXPECT_EQ (splitB[0], splitB[1]) << "every kernel set gives the same bits, N = " << n;
    }

    // A sample that is not finite shows in its frame's energy only.
    std::vector<float> a (16, 0.5f), b (16, 0.25f);
    a[5] = std::numeric_limits<float>::infinity();
    b[9] = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::complex<float>> interleaved (16);
    for (const bool baseline : { false, true })
    {
        K::forceBaseline (baseline);
        const auto energies = K::interleavePair (a.data(), b.data(), interleaved.data(), 16);
        // An infinite sample squares to infinity and a NaN stays NaN. Neither may reach the other
        // frame's energy, although both frames share one interleaved buffer.
        EXPECT_EQ (energies.a, std::numeric_limits<float>::infinity());
        EXPECT_TRUE (std::isnan (energies.b));
        K::FrameStatistics figuresA, figuresB;
        const std::vector<float> window (16, 0.5f);
        K::windowAndMeasurePair (a.data(), b.data(), window.data(), interleaved.data(), 16, figuresA, figuresB);
        EXPECT_FALSE (figuresA.allFinite);
        EXPECT_FALSE (figuresB.allFinite);
        // Exchanging the frames puts the NaN in the real parts and the infinity in the imaginary
        // ones, so the separation is tested both ways round. The swap back gives the next kernel
        // set the same input.
        a.swap (b);
        const auto swapped = K::interleavePair (a.data(), b.data(), interleaved.data(), 16);
        EXPECT_TRUE (std::isnan (swapped.a));
        EXPECT_EQ (swapped.b, std::numeric_limits<float>::infinity());
        a.swap (b);
    }
    K::forceBaseline (false);
}

TEST (SpectrumKernels, StereoMagnitudesWithCrossSumsGiveTheSeparateKernelsFigures)
{
    // The same bits as stereoMagnitudes and crossSums per piece, whatever the pieces: empty ones,
    // ones shorter than a vector step, ones beyond the bins, none at all.
    namespace K = zuvo::dsp::SpectrumKernels;
    std::mt19937 generator (21);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);
    constexpr std::size_t n = 203;
    std::vector<std::complex<float>> l (n), r (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        l[k] = { value (generator), value (generator) };
        r[k] = { value (generator), value (generator) };
    }

    // Piece c runs from cut c to the next one. { 0, 0, 8, 8, 203 } has two empty pieces, and the
    // last piece of { 3, 4, 11, 190, 250 } ends at bin 203 instead of 250. No cuts or a single cut
    // make no piece, yet the magnitudes still have to be complete.
    const std::vector<std::vector<std::size_t>> cutSets { {}, { 40 }, { 0, 203 }, { 5, 17, 100, 150 }, { 0, 0, 8, 8, 203 },
                                                          { 3, 4, 11, 190, 250 } };
    for (const bool baseline : { false, true })
    {
        K::forceBaseline (baseline);
        std::vector<float> ml (n), mr (n), ms (n), el (n), er (n), es (n);
        // The reference comes from the same kernel set as the result, which is what makes exact
        // equality a fair test. It doesn't depend on the cuts, so once per set is enough.
        K::stereoMagnitudes (l.data(), r.data(), el.data(), er.data(), es.data(), n);
        for (const auto& cuts : cutSets)
        {
            SCOPED_TRACE ((baseline ? "baseline, " : "best, ") + std::to_string (cuts.size()) + " cuts");
            std::vector<K::CrossSums> sums (cuts.size() + 1);
            K::stereoMagnitudesAndCrossSums (l.data(), r.data(), ml.data(), mr.data(), ms.data(), n, cuts.data(), cuts.size(), sums.data());
            EXPECT_EQ (ml, el);
            EXPECT_EQ (mr, er);
            EXPECT_EQ (ms, es);
            // Written as c + 1 < size because size - 1 would wrap round to a huge number for the
            // empty cut set.
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
            {
                // Both ends are held to n because the separate kernel takes plain bin limits,
                // while the combined one is given the cuts as they are.
                const auto expected = K::crossSums (l.data(), r.data(), std::min (cuts[c], n), std::min (cuts[c + 1], n));
                EXPECT_EQ (sums[c].xyRe, expected.xyRe) << c;
                EXPECT_EQ (sums[c].xyIm, expected.xyIm) << c;
                EXPECT_EQ (sums[c].xx, expected.xx) << c;
                EXPECT_EQ (sums[c].yy, expected.yy) << c;
            }
        }
    }
    K::forceBaseline (false);
}

TEST (SpectrumKernels, SlidingDotMatchesItsDefinition)
{
    namespace K = zuvo::dsp::SpectrumKernels;
    // The stride is larger than n, so each tap's row of 48 coefficients ends in 8 that must not be
    // used. The last output reads values[39 + 6], which is why values needs n + taps - 1 = 46
    // entries.
    constexpr std::size_t n = 40, taps = 7, stride = 48;
    std::vector<float> coefficients (taps * stride), values (n + taps - 1), out (n);
    std::mt19937 generator (9);
    // Coefficients and values are not negative, so nothing cancels in the sums and a bound
    // relative to the result is fair.
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    for (auto& c : coefficients)
        c = value (generator);
    for (auto& v : values)
        v = value (generator);

    for (const bool baseline : { false, true })
    {
        K::forceBaseline (baseline);
        K::slidingDot (coefficients.data(), stride, taps, values.data(), out.data(), n);
        for (std::size_t i = 0; i < n; ++i)
        {
            // Output i takes coefficient i of every row and a run of 7 values that starts at i, so
            // both the coefficients and the values move on with each output.
            double expected = 0.0;
            for (std::size_t p = 0; p < taps; ++p)
                expected += (double) coefficients[p * stride + i] * values[i + p];
            EXPECT_NEAR (out[i], expected, 1.0e-6 * expected) << (baseline ? "baseline " : "best ") << i;
        }
    }
    K::forceBaseline (false);
}
