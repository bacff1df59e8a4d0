/*
 * Tests two real-input FFT wrappers for accuracy, scaling, buffer handling and edge sizes. Seeded
 * noise goes through a forward transform and is compared with a direct double-precision DFT or
 * with another transform, and the inverse must then return the original samples. Comparisons are
 * exact where two routes should give identical results and use a tolerance where rounding may
 * differ. Transforming two frames together is checked both with its extra preparation and without
 * it.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace zuvo::dsp;

namespace
{
    std::vector<float> randomSignal (std::size_t n, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
        std::vector<float> signal (n);
        for (auto& x : signal)
            x = distribution (generator);
        return signal;
    }

    std::vector<std::complex<double>> directDft (const std::vector<float>& x)
    {
        const auto n = x.size();
        std::vector<std::complex<double>> bins (n / 2 + 1);
        // A direct sum of about n * n / 2 terms, for modest sizes only. Taking k * i modulo n
        // keeps the angle within one turn, where the sine and cosine lose no precision to a large
        // argument.
        for (std::size_t k = 0; k < bins.size(); ++k)
            for (std::size_t i = 0; i < n; ++i)
                bins[k] += static_cast<double> (x[i]) * std::polar (1.0, -2.0 * M_PI * static_cast<double> (k * i % n) / static_cast<double> (n));
        return bins;
    }

    double relativeError (const std::vector<std::complex<float>>& actual, const std::vector<std::complex<double>>& expected)
    {
        // The error is measured against the energy of the whole spectrum, so small bins do not
        // dominate. An all-zero reference would divide by zero, so silent frames must be checked
        // in another way.
        double errorEnergy = 0.0, energy = 0.0;
        for (std::size_t k = 0; k < expected.size(); ++k)
        {
            errorEnergy += std::norm (std::complex<double> (actual[k]) - expected[k]);
            energy += std::norm (expected[k]);
        }
        return std::sqrt (errorEnergy / energy);
    }
} // namespace

TEST (RealFFT, MatchesADirectDftAndRoundTrips)
{
    // Size 2 is the smallest case here; its two bins are DC and Nyquist, with nothing in between.
    for (std::uint64_t n : { 2u, 8u, 64u, 512u, 4096u })
    {
        RealFFT fft (n);
        ASSERT_EQ (fft.getSize(), n);
        ASSERT_EQ (fft.getNumBins(), n / 2 + 1);

        const auto signal = randomSignal (n, static_cast<unsigned> (n));
        std::vector<std::complex<float>> spectrum (fft.getNumBins());
        fft.forward (signal.data(), spectrum.data());
        EXPECT_LT (relativeError (spectrum, directDft (signal)), 1e-5) << n;
        // The DC and Nyquist bins of a real signal have no imaginary part, and here it must be
        // exactly zero, not just small.
        EXPECT_EQ (spectrum.front().imag(), 0.0f);
        EXPECT_EQ (spectrum.back().imag(), 0.0f);

        // FFTW's complex-to-real transforms may overwrite their input, so a copy is kept to show
        // that the wrapper protects the caller's spectrum.
        const auto spectrumCopy = spectrum;
        std::vector<float> back (n);
        fft.inverse (spectrum.data(), back.data());
        EXPECT_EQ (spectrum, spectrumCopy) << "the inverse must not consume its input";
        // The samples come back at their original level, so the division by n must happen inside
        // the wrapper.
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR (back[i], signal[i], 1e-5f) << n << " sample " << i;
    }
}

TEST (RealFFT, BinCentredSineLandsInItsBin)
{
    constexpr std::uint64_t n = 1024;
    constexpr int bin = 37;
    std::vector<float> sine (n);
    for (std::size_t i = 0; i < n; ++i)
        sine[i] = std::sin (2.0f * static_cast<float> (M_PI) * bin * static_cast<float> (i) / n);

    RealFFT fft (n);
    std::vector<std::complex<float>> spectrum (fft.getNumBins());
    fft.forward (sine.data(), spectrum.data());
    // 37 whole cycles fit in the frame, so nothing leaks: a unit sine gives n/2 = 512 in its own
    // bin and zero elsewhere.
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        EXPECT_NEAR (std::abs (spectrum[k]), k == bin ? n / 2.0f : 0.0f, 2e-3f) << k;
}

TEST (RealFFT, UnalignedAndInPlaceBuffersGiveTheSameResult)
{
    constexpr std::uint64_t n = 256;
    RealFFT fft (n);
    const auto signal = randomSignal (n, 7);
    std::vector<std::complex<float>> reference (fft.getNumBins());
    fft.forward (signal.data(), reference.data());

    // Offset by one float: misaligned for FFTW's SIMD code.
    std::vector<float> shifted (n + 1);
    std::copy (signal.begin(), signal.end(), shifted.begin() + 1);
    // One spare complex value leaves room for moving the spectrum up by a single float, which is
    // half an element.
    std::vector<std::complex<float>> spectrumStorage (fft.getNumBins() + 1);
    auto* misalignedSpectrum = reinterpret_cast<std::complex<float>*> (reinterpret_cast<float*> (spectrumStorage.data()) + 1);
    fft.forward (shifted.data() + 1, misalignedSpectrum);
    // Alignment may change the speed but not the result, so the forward outputs are compared
    // exactly. The inverse further down is compared with the signal and needs a tolerance.
    for (std::size_t k = 0; k < reference.size(); ++k)
        EXPECT_EQ (misalignedSpectrum[k], reference[k]);

    // In place on a buffer of N/2 + 1 complex values.
    std::vector<std::complex<float>> inPlace (fft.getNumBins());
    std::copy (signal.begin(), signal.end(), reinterpret_cast<float*> (inPlace.data()));
    fft.forward (reinterpret_cast<float*> (inPlace.data()), inPlace.data());
    EXPECT_EQ (inPlace, reference);

    std::vector<float> back (n + 1);
    fft.inverse (reference.data(), back.data() + 1);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR (back[i + 1], signal[i], 1e-5f);
}

TEST (RealFFT, SizesAreTakenToTheNearestPowerOfTwo)
{
    // log2 of 4410 is about 12.1 and rounds down to 12. Callers must therefore read the size back
    // and not assume the one they asked for.
    EXPECT_EQ (RealFFT (4410).getSize(), 4096u);
    EXPECT_EQ (RealFFT (5700).getSize(), 4096u); // log2 rounded: the crossover is 2^12.5 = 5793
    EXPECT_EQ (RealFFT (5900).getSize(), 8192u);
    // Zero has no logarithm, so it is a case of its own and ends up as the smallest size.
    EXPECT_EQ (RealFFT (0).getSize(), 1u);
}

TEST (RealFFT, PairsGiveEachFrameItsOwnSpectrum)
{
    // Two frames through one complex transform, against each frame's exact DFT; where the pair
    // would cost a frame accuracy (levels far apart, silence, a broken sample) the two go
    // through forward one by one and come out bit for bit as forward gives them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float gainA, gainB;
        // The shared flag marks the cases expected to go through the common transform; the others
        // must equal two separate ones.
        bool nanInA, shared;
    };
    // The gains sit on both sides of the limit for sharing: 0.25 is an energy ratio of 16 and
    // still shares, 0.0316 is a ratio of about 1000 and does not.
    const Case cases[] = {
        { "equal levels", 1.0f, 1.0f, false, true },
        { "b 12 dB down (energies 16:1)", 1.0f, 0.25f, false, true },
        { "a 12 dB down", 0.25f, 1.0f, false, true },
        { "b 30 dB down", 1.0f, 0.0316f, false, false },
        { "b silent", 1.0f, 0.0f, false, false },
        { "a silent", 0.0f, 1.0f, false, false },
        { "a NaN", 1.0f, 1.0f, true, false },
    };

    for (std::uint64_t n : { 2u, 8u, 64u, 1024u })
    {
        RealFFT fft (n);
        // Pair support has to be asked for after construction, and the flag must report both
        // states.
        EXPECT_FALSE (fft.canTransformPairs());
        fft.preparePairs();
        EXPECT_TRUE (fft.canTransformPairs());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + ", N = " + std::to_string (n));
            // The frames use different seeds, so a leak from one spectrum into the other would
            // show up as an error.
            auto a = randomSignal (n, static_cast<unsigned> (n) + 1), b = randomSignal (n, static_cast<unsigned> (n) + 2);
            for (auto& x : a)
                x *= c.gainA;
            for (auto& x : b)
                x *= c.gainB;
            // A single NaN spreads through the whole transform it enters. Frame b must still come
            // out exact, which rules out sharing.
            if (c.nanInA)
                a[n / 2] = nan;

            std::vector<std::complex<float>> pairA (fft.getNumBins()), pairB (fft.getNumBins()), ownA (fft.getNumBins()),
                ownB (fft.getNumBins());
            fft.forwardPair (a.data(), b.data(), pairA.data(), pairB.data());
            fft.forward (a.data(), ownA.data());
            fft.forward (b.data(), ownB.data());

            if (c.shared)
            {
                EXPECT_LT (relativeError (pairA, directDft (a)), 1e-5);
                EXPECT_LT (relativeError (pairB, directDft (b)), 1e-5);
                EXPECT_EQ (pairA.front().imag(), 0.0f);
                EXPECT_EQ (pairB.back().imag(), 0.0f);

                // Each output in place over its own frame.
                std::vector<std::complex<float>> inPlaceA (fft.getNumBins()), inPlaceB (fft.getNumBins());
                std::copy (a.begin(), a.end(), reinterpret_cast<float*> (inPlaceA.data()));
                std::copy (b.begin(), b.end(), reinterpret_cast<float*> (inPlaceB.data()));
                fft.forwardPair (reinterpret_cast<float*> (inPlaceA.data()), reinterpret_cast<float*> (inPlaceB.data()), inPlaceA.data(),
                                 inPlaceB.data());
                EXPECT_EQ (inPlaceA, pairA);
                EXPECT_EQ (inPlaceB, pairB);
            }
            else
            {
                for (std::size_t k = 0; k < fft.getNumBins(); ++k)
                {
                    // NaN never equals itself, so a comparison with the separate result would
                    // fail. Either part may carry it, as the imaginary part of an end bin can be a
                    // plain zero.
                    if (c.nanInA)
                        EXPECT_TRUE (std::isnan (pairA[k].real()) || std::isnan (pairA[k].imag())) << k;
                    else
                        EXPECT_EQ (pairA[k], ownA[k]) << k;
                    EXPECT_EQ (pairB[k], ownB[k]) << k;
                }
                if (c.gainB == 0.0f)
                {
                    // Silence must give exact zeros, with no rounding residue from the louder
                    // frame.
                    EXPECT_TRUE (std::all_of (pairB.begin(), pairB.end(), [] (auto x) { return x == std::complex<float> {}; }));
                }
            }
        }
    }
}

TEST (RealFFT, PairsWithoutTheirPlanAreTwoTransforms)
{
    RealFFT fft (64);
    const auto a = randomSignal (64, 11), b = randomSignal (64, 12);
    std::vector<std::complex<float>> pairA (33), pairB (33), ownA (33), ownB (33);
    // preparePairs was not called, yet the call is valid: it falls back to one transform per
    // frame, so the match must be exact.
    fft.forwardPair (a.data(), b.data(), pairA.data(), pairB.data());
    fft.forward (a.data(), ownA.data());
    fft.forward (b.data(), ownB.data());
    EXPECT_EQ (pairA, ownA);
    EXPECT_EQ (pairB, ownB);
}

TEST (PffftRealFFT, BothFormsRoundTripAndTheOrderedFormMatchesRealFFT)
{
    constexpr std::uint64_t n = 64;
    const auto signal = randomSignal (n, 3);

    RealFFT reference (n);
    std::vector<std::complex<float>> expected (n / 2 + 1);
    reference.forward (signal.data(), expected.data());

    for (auto form : { PffftRealFFT::Form::ordered, PffftRealFFT::Form::unordered })
    {
        PffftRealFFT fft (form);
        fft.prepare (n);
        ASSERT_TRUE (fft.isPrepared());

        // The fill value of 99 is a marker that shows later which bins the transform left
        // unwritten.
        std::vector<std::complex<float>> spectrum (n / 2 + 1, { 99.0f, 99.0f });
        fft.forward (signal.data(), spectrum.data());

        const auto near = [] (std::complex<float> a, std::complex<float> b) { return std::abs (a - b) < 1e-5f; };
        if (form == PffftRealFFT::Form::ordered)
        {
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_TRUE (near (spectrum[k], expected[k])) << k;
        }
        else
        {
            // The unordered form packs two real values into bin 0, DC as the real part and Nyquist
            // as the imaginary part. That leaves the last bin unused, so it must still hold the
            // marker.
            EXPECT_TRUE (near (spectrum[0], { expected[0].real(), expected[n / 2].real() }));
            EXPECT_TRUE (near (spectrum[5], expected[5]));
            EXPECT_EQ (spectrum[n / 2], std::complex<float> (99.0f, 99.0f)) << "not part of the packed layout";
        }

        std::vector<float> back (n);
        // The inverse reads the layout its own form wrote, so a spectrum must go back through an
        // object of the same form.
        fft.inverse (spectrum.data(), back.data());
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR (back[i], signal[i], 1e-5f);
    }
}

TEST (PffftRealFFT, ConstantAndAlternatingSignals)
{
    constexpr std::uint64_t n = 32;
    constexpr float a = 0.5f;
    PffftRealFFT fft;
    fft.prepare (n);

    // A constant puts all its energy in bin 0 and an alternating sign puts it in the last bin,
    // each with n * a = 32 x 0.5 = 16.
    std::vector<float> constant (n, a), alternating (n);
    for (std::size_t i = 0; i < n; ++i)
        alternating[i] = i % 2 == 0 ? a : -a;

    std::vector<std::complex<float>> spectrum (n / 2 + 1);
    fft.forward (constant.data(), spectrum.data());
    EXPECT_EQ (spectrum[0], std::complex<float> (n * a, 0.0f));
    for (std::size_t k = 1; k < spectrum.size(); ++k)
        EXPECT_NEAR (std::abs (spectrum[k]), 0.0f, 1e-5f);

    fft.forward (alternating.data(), spectrum.data());
    EXPECT_EQ (spectrum[n / 2], std::complex<float> (n * a, 0.0f));

    PffftRealFFT odd;
    // An unsupported size is reported through isPrepared and not by an exception, so callers have
    // to check it after prepare.
    odd.prepare (31);
    EXPECT_FALSE (odd.isPrepared());
    odd.forward (constant.data(), spectrum.data()); // does nothing
}
