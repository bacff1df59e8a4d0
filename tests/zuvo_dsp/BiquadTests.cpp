// Biquad designs checked by their frequency response, the cross-fading cascade and the
// band-limit pair.
#include <zuvo_dsp/zuvo_dsp.h>

#include "GeneratedSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace zuvo::dsp;
namespace design = zuvo::dsp::BiquadDesign;

namespace
{
constexpr double fs = 48000.0;

// Evaluates the transfer function on the unit circle, with z standing for the delay z^-1. Feedback
// coefficients are added in the denominator and its leading term is 1. The frequency is taken
// relative to fs, so the coefficients must have been designed for 48 kHz.
double magnitudeDb (const BiquadCoefficients& c, double f)
{
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / fs);
    const auto h = (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

std::vector<float> noise (std::size_t n, unsigned seed = 5) { return arvo::test::uniformNoise (n, seed); }
} // namespace

TEST (Biquad, DesignsHaveTheirResponse)
{
    // Peaks and shelves take their gain as a linear factor, here about 1.995.
    const double g6 = std::pow (10.0, 6.0 / 20.0); // +6 dB
    // For the second-order low-pass and high-pass the gain at the corner equals Q: 0.7071 gives
    // -3.01 dB and 2.0 gives +6.02 dB. The high-pass near DC is measured at 0.2 Hz because its
    // response at 0 Hz is zero and has no finite level. Far below the corner it is close to the
    // ratio of the two warped frequencies, about -80 dB.
    const struct
    {
        const char* name;
        BiquadCoefficients c;
        double f, expectedDb;
    } cases[] = {
        { "low-pass DC", design::makeLowPass (fs, 1000, 0.7071), 0.0, 0.0 },
        { "low-pass corner", design::makeLowPass (fs, 1000, 0.70710678), 1000.0, -3.0103 },
        { "low-pass Q 2 at corner", design::makeLowPass (fs, 1000, 2.0), 1000.0, 20.0 * std::log10 (2.0) },
        { "high-pass Nyquist", design::makeHighPass (fs, 1000, 0.7071), 24000.0, 0.0 },
        { "high-pass corner", design::makeHighPass (fs, 1000, 0.70710678), 1000.0, -3.0103 },
        { "first-order low-pass corner", design::makeFirstOrderLowPass (fs, 2000), 2000.0, -3.0103 },
        { "first-order high-pass corner", design::makeFirstOrderHighPass (fs, 2000), 2000.0, -3.0103 },
        { "first-order high-pass near DC", design::makeFirstOrderHighPass (fs, 2000), 0.2, 20.0 * std::log10 (std::tan (juce::MathConstants<double>::pi * 0.2 / fs) / std::tan (juce::MathConstants<double>::pi * 2000.0 / fs)) },
        { "peak centre", design::makePeak (fs, 1000, 1.0, g6), 1000.0, 6.0 },
        { "peak far away", design::makePeak (fs, 1000, 4.0, g6), 20.0, 0.0 },
        { "low shelf DC", design::makeLowShelf (fs, 200, 0.7071, g6), 0.0, 6.0 },
        { "low shelf Nyquist", design::makeLowShelf (fs, 200, 0.7071, g6), 24000.0, 0.0 },
        { "high shelf Nyquist", design::makeHighShelf (fs, 5000, 0.7071, g6), 24000.0, 6.0 },
        { "high shelf DC", design::makeHighShelf (fs, 5000, 0.7071, g6), 0.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (magnitudeDb (c.c, c.f), c.expectedDb, 0.01) << c.name;
}

TEST (Biquad, KWeightingEqualsTheGeneralShelfAndHighPass)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The shelf gain of 1.58489 is +4 dB. The bound of 1e-14 requires both sides to be
        // computed in double precision.
        const std::pair<BiquadCoefficients, BiquadCoefficients> pairs[] = {
            { KWeightingFilter::shelfCoefficients (rate), design::makeHighShelf (rate, 1500, 0.7071067690849304, 1.5848932266235352) },
            { KWeightingFilter::highPassCoefficients (rate), design::makeHighPass (rate, 38, 0.5) },
        };
        for (const auto& [k, general] : pairs)
            for (const auto& [a, b] : { std::pair { k.b0, general.b0 }, { k.b1, general.b1 }, { k.b2, general.b2 }, { k.a1, general.a1 }, { k.a2, general.a2 } })
                EXPECT_NEAR (a, b, 1e-14) << rate;
    }
}

TEST (Biquad, LowestDesignFrequencies)
{
    // Peak and shelf forms design at 2 Hz at least; the others take the frequency as given.
    EXPECT_EQ (design::makePeak (fs, 0.5, 1.0, 2.0), design::makePeak (fs, 2.0, 1.0, 2.0));
    // Exact equality is possible because both calls end up designing at the same 2 Hz.
    EXPECT_EQ (design::makeLowShelf (fs, 0.5, 1.0, 2.0), design::makeLowShelf (fs, 2.0, 1.0, 2.0));
    EXPECT_NE (design::makeHighPass (fs, 0.5, 0.7), design::makeHighPass (fs, 2.0, 0.7));
}

TEST (Biquad, SectionStateAndIdentity)
{
    BiquadSection s (design::makeLowPass (fs, 1000, 0.7));
    EXPECT_FALSE (s.hasState());
    float x = 1.0f;
    s.tick (x);
    EXPECT_TRUE (s.hasState());
    s.state1 = 1e-310; // subnormal counts as zero
    s.state2 = 0.0;
    EXPECT_FALSE (s.hasState());

    auto identity = identityBiquadSection;
    auto samples = noise (37);
    const auto original = samples;
    // Processing works in place, so the input is copied first for the comparison.
    identity.processInPlace (samples.data(), 37);
    EXPECT_EQ (samples, original);
}

TEST (CrossfadingBiquadCascade, ReplacingThreeSectionsByOneFadesThenRunsOne)
{
    const std::vector<BiquadCoefficients> three { design::makeLowPass (fs, 500, 0.7), design::makePeak (fs, 2000, 1, 2),
                                                  design::makeHighPass (fs, 50, 0.7) };
    const std::vector<BiquadCoefficients> one { design::makeHighShelf (fs, 3000, 0.7, 0.5) };

    CrossfadingBiquadCascade cascade;
    cascade.prepare (1, 3);
    // setSections() only supplies the new sections, and beginCrossfade() starts the change towards
    // them.
    cascade.setSections (three);
    cascade.beginCrossfade (0);
    auto x = noise (256);
    float* p[] = { x.data() };
    cascade.process (ChannelBlock (p, 1, 0, 256)); // length 0: adopted at the end of the block
    EXPECT_FALSE (cascade.isCrossfading());
    EXPECT_EQ (cascade.getSectionCount(), 3);

    // A second prepare with the same channel count keeps the cascade.
    cascade.prepare (1, 5);
    EXPECT_EQ (cascade.getCurrentCascade (0).size(), 3u);

    cascade.setSections (one);
    cascade.beginCrossfade (100);
    auto y = noise (512, 9);
    p[0] = y.data();
    // Half of the 100-sample fade: both cascades are still in use. The next 50 samples finish it
    // and the section count drops from 3 to 1.
    cascade.process (ChannelBlock (p, 1, 0, 50));
    EXPECT_TRUE (cascade.isCrossfading());
    cascade.process (ChannelBlock (p, 1, 50, 50));
    EXPECT_FALSE (cascade.isCrossfading());
    EXPECT_EQ (cascade.getSectionCount(), 1);

    // After the fade the output is the one new section, continuing its state.
    BiquadSection reference = cascade.getCurrentCascade (0)[0];
    // Both copies must be taken before the next process() call. The section copy carries the
    // filter state at sample 100, and the samples from 100 on are still unfiltered, while
    // process() overwrites y in place.
    auto expected = std::vector<float> (y.begin() + 100, y.end());
    reference.processInPlace (expected.data(), static_cast<int> (expected.size()));
    cascade.process (ChannelBlock (p, 1, 100, 412));
    // Compared without tolerance: any remainder of the old cascade or a restarted state would
    // show.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (y[100 + i], expected[i]) << i;
}

TEST (BandLimitFilter, LimitsAndSilentStates)
{
    BandLimitFilter filter (48000.0f, 2);
    EXPECT_EQ (filter.getLowCut(), 40.0f);
    EXPECT_FLOAT_EQ (filter.getHighCut(), 0.35f * 48000.0f);
    filter.setLowCut (10.0f);
    // Cut-offs outside the limits are moved to the nearest limit: 10 Hz becomes 30 Hz, and 28800
    // Hz becomes 0.45 * 48000 = 21600 Hz.
    EXPECT_EQ (filter.getLowCut(), 30.0f);
    filter.setHighCut (0.6f * 48000.0f);
    EXPECT_FLOAT_EQ (filter.getHighCut(), 0.45f * 48000.0f);

    // Noise, then silence: the output reaches exact zeros (no denormals left ringing).
    auto a = noise (4800), b = noise (4800, 3);
    float* p[] = { a.data(), b.data() };
    filter.process (ChannelBlock (p, 2, 0, 4800));
    // Twenty blocks of 4800 samples are two seconds of silence at 48 kHz. The buffers are cleared
    // each time because process() writes its output, the decaying tail, back into them.
    for (int k = 0; k < 20; ++k)
    {
        std::fill (a.begin(), a.end(), 0.0f);
        std::fill (b.begin(), b.end(), 0.0f);
        filter.process (ChannelBlock (p, 2, 0, 4800));
    }
    // Compared with exactly 0, so a tail that only becomes very small does not pass.
    EXPECT_EQ (a.back(), 0.0f);
    EXPECT_EQ (b.back(), 0.0f);

    // The channels do not share states: a silent channel stays silent beside a loud one.
    BandLimitFilter split (48000.0f, 2);
    auto loud = noise (1000), quiet = std::vector<float> (1000, 0.0f);
    float* q[] = { loud.data(), quiet.data() };
    // Both channels go through one call, so a state shared between them would leak the noise into
    // the quiet channel.
    split.process (ChannelBlock (q, 2, 0, 1000));
    EXPECT_EQ (*std::max_element (quiet.begin(), quiet.end()), 0.0f);
}
