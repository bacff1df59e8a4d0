// Frequency-response FIR filtering with cross-faded response changes, and the phase designer.
#include <zuvo_dsp/zuvo_dsp.h>

#include "GeneratedSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace zuvo::dsp;

namespace
{
std::vector<float> noise (std::size_t n, unsigned seed = 11) { return arvo::test::uniformNoise (n, seed); }

// The FFT size travels as an extra value of the spec. A response for size N has N/2 + 1 bins, so
// 256 goes with 129.
ProcessSpec firSpec (int fftSize, std::uint32_t maximumBlock = 512)
{
    ProcessSpec spec (48000.0, maximumBlock, 1);
    spec.setExtraValue (FIRProcessorSpecIds::fftSize, fftSize);
    return spec;
}

/** Bins of a delay of d samples on an n-point FFT. */
std::vector<std::complex<float>> delayResponse (std::size_t n, double d)
{
    // Bin k turns by -2 pi k d / n. With d = 3 the last bin, k = n/2, turns by -3 pi and becomes
    // -1.
    std::vector<std::complex<float>> r (n / 2 + 1);
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = std::polar (1.0f, static_cast<float> (-juce::MathConstants<double>::twoPi * static_cast<double> (k) * d / static_cast<double> (n)));
    return r;
}

void run (FIRProcessor& fir, std::vector<float>& x, std::initializer_list<std::size_t> blockSizes)
{
    float* p[] = { x.data() };
    std::size_t start = 0;
    // The sizes repeat until the signal is used up. The list must hold at least one size and no
    // zero, because a zero would never move start forward.
    for (auto it = blockSizes.begin(); start < x.size(); ++it)
    {
        // The step of the loop can leave the iterator at the end, so it wraps here before it is
        // read.
        if (it == blockSizes.end())
            it = blockSizes.begin();
        const auto n = std::min (*it, x.size() - start);
        fir.process (ChannelBlock (p, 1, start, n));
        start += n;
    }
}
} // namespace

TEST (FIRProcessor, IdentityAfterPrepareAndAfterAnFftSizeChange)
{
    FIRProcessor fir;
    fir.prepare (firSpec (256));
    auto x = noise (2000);
    const auto original = x;
    run (fir, x, { 128 }); // 128 = N/2: two segments of 127 and 1
    // Output and input are compared at the same index, so the flat response must not add latency.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (x[i], original[i], 1e-5f) << i;

    fir.setResponse (delayResponse (256, 3));
    fir.setCrossfadeLength (0);
    // Takes the new response over without running audio, so the second prepare has a current
    // response to replace, one whose 129 bins do not fit the new size.
    fir.applyPendingResponse();
    fir.prepare (firSpec (512));
    EXPECT_FALSE (fir.isTransitioning());
    EXPECT_EQ (fir.getCurrentResponse(), std::vector<std::complex<float>> (257, { 1.0f, 0.0f }));
}

TEST (FIRProcessor, ResponseFiltersIndependentlyOfBlockSizes)
{
    // The blocks include single samples and sizes of 500 and 512, which exceed the FFT size of 256
    // and have to be split inside the processor.
    for (const auto sizes : { std::initializer_list<std::size_t> { 128 }, { 1, 500, 77 }, { 512 } })
    {
        FIRProcessor fir;
        fir.prepare (firSpec (256));
        fir.setCrossfadeLength (0);
        fir.setResponse (delayResponse (256, 5));
        auto x = noise (3000);
        const auto original = x;
        run (fir, x, sizes);
        // The comparison starts after 600 samples, past the longest block, which also keeps the
        // unsigned i - 5 from wrapping.
        for (std::size_t i = 600; i < x.size(); ++i)
            ASSERT_NEAR (x[i], original[i - 5], 1e-4f) << i;
    }
}

TEST (FIRProcessor, CrossfadeWaitsForItsDelayThenRamps)
{
    FIRProcessor fir;
    fir.prepare (firSpec (256, 1000));
    fir.setCrossfadeDelay (100);
    fir.setCrossfadeLength (200);
    fir.setResponse (std::vector<std::complex<float>> (129, { 0.0f, 0.0f })); // silence
    std::vector<float> x (1000, 1.0f);
    float* p[] = { x.data() };
    // Everything happens in one call of 1000 samples, so the wait, the ramp and its end must be
    // placed to the sample within a block. With a constant input of 1 and a silent target, the
    // output is the weight of the old response.
    fir.process (ChannelBlock (p, 1, 0, 1000));
    EXPECT_NEAR (x[50], 1.0f, 1e-5f);  // still the old response
    // The ramp runs from sample 100 to 300, so sample 200 has a weight of (200 - 100) / 200 = 0.5.
    EXPECT_NEAR (x[200], 0.5f, 0.01f); // halfway
    EXPECT_NEAR (x[400], 0.0f, 1e-5f);
    EXPECT_FALSE (fir.isTransitioning());
}

TEST (FrequencyResponseDesigner, FlatMagnitudesTable)
{
    const std::vector<float> ones (129, 1.0f);
    // 129 magnitudes are designed into the same, a smaller and a larger number of bins, so
    // resampling is covered both ways.
    for (const std::size_t bins : { 129u, 65u, 257u })
    {
        const auto minimum = FrequencyResponseDesigner::design (ones, bins, FrequencyResponseDesigner::minimumPhase);
        ASSERT_EQ (minimum.size(), bins);
        for (const auto& b : minimum)
        {
            EXPECT_NEAR (b.real(), 1.0f, 1e-4f);
            EXPECT_NEAR (b.imag(), 0.0f, 1e-4f);
        }

        FrequencyResponseDesigner designer;
        designer.setPhaseMode (FrequencyResponseDesigner::linearPhase);
        designer.prepare (ones.size(), bins);
        const auto latency = designer.getLatency();
        // The latency is limited by the shorter side: 65 bins give 64 samples, while 129 and 257
        // both give 128. A flat linear-phase response is then a pure delay of that length.
        EXPECT_EQ (latency, std::min<std::size_t> (128, bins - 1));
        const auto linear = designer.compute (ones.data());
        const auto expected = delayResponse (FrequencyResponseDesigner::fftSizeForBins (bins), static_cast<double> (latency));
        for (std::size_t k = 0; k < bins; ++k)
            EXPECT_LT (std::abs (linear[k] - expected[k]), 1e-3f) << bins << " " << k;
    }
    FrequencyResponseDesigner bad;
    // 100 magnitudes are not a power of two plus one, as the other sizes here are, and they are
    // refused with an exception.
    EXPECT_THROW (bad.prepare (100, 129), std::invalid_argument);
}

TEST (FrequencyResponseDesigner, MinimumPhaseKeepsTheMagnitude)
{
    std::vector<float> magnitudes (129);
    // The magnitude falls to 0.5 at bin 16 and to 1/9 at bin 128. Its phase is not checked, just
    // that the design keeps these values.
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = 1.0f / (1.0f + static_cast<float> (k) / 16.0f); // a gentle low-pass
    const auto response = FrequencyResponseDesigner::design (magnitudes, 129, FrequencyResponseDesigner::minimumPhase);
    for (std::size_t k = 0; k < 129; k += 8)
        EXPECT_NEAR (std::abs (response[k]), magnitudes[k], 0.02f) << k;
}
