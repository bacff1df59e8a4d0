// Overlap-add analysis/resynthesis and minimum-phase conversion.
#include <zuvo_dsp/zuvo_dsp.h>

#include "GeneratedSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace zuvo::dsp;

namespace
{
std::vector<float> noise (std::size_t n) { return arvo::test::uniformNoise (n, 3); }

/** The delay at which output best equals input, and the largest error there. */
std::pair<std::size_t, float> bestDelay (const std::vector<float>& in, const std::vector<float>& out, std::size_t maximum)
{
    std::pair<std::size_t, float> best { 0, 1e9f };
    for (std::size_t d = 0; d <= maximum; ++d)
    {
        float error = 0.0f;
        // Starting at 2 * maximum keeps i - d inside the input and leaves out the start-up
        // stretch. The output must be longer than that, since otherwise nothing is compared and
        // the error stays 0.
        for (std::size_t i = 2 * maximum; i < out.size(); ++i)
            error = std::max (error, std::abs (out[i] - in[i - d]));
        // The strict comparison keeps the smallest delay when several are equally good.
        if (error < best.second)
            best = { d, error };
    }
    return best;
}
} // namespace

TEST (OverlapAddProcessor, LayoutTable)
{
    // The frame is fftSize / zeroPadding and the hop is a fraction of the frame, not of the
    // transform: 1024 / 2 = 512, and 512 * 0.25 = 128. Alignment 0, 1 and 2 put the frame at the
    // start, middle and end of the transform, so the offset is 0, (1024 - 512) / 2 = 256 or 512.
    // Overlapped Hann windows add up to 1 at half a frame and to 2 at a quarter, hence the
    // normalisation of 0.5.
    const struct
    {
        std::uint64_t fftSize;
        float zeroPadding, hop;
        int alignment;
        std::int32_t frame;
        std::uint64_t hopSize, offset;
        float normalisation;
    } cases[] = {
        { 1024, 1.0f, 0.5f, 0, 1024, 512, 0, 1.0f },
        { 1024, 2.0f, 0.5f, 1, 512, 256, 256, 1.0f },
        { 1024, 2.0f, 0.25f, 2, 512, 128, 512, 0.5f },
    };
    for (const auto& c : cases)
    {
        OverlapAddProcessor p (c.fftSize, c.zeroPadding, c.hop, hann, rectangular, c.alignment);
        EXPECT_EQ (p.getFrameLength(), c.frame);
        EXPECT_EQ (p.getHopSize(), c.hopSize);
        EXPECT_EQ (p.getFrameOffset(), c.offset);
        EXPECT_NEAR (p.getNormalisation(), c.normalisation, 1e-5f);
        EXPECT_EQ (p.getNumBins(), c.fftSize / 2 + 1);
    }
}

TEST (OverlapAddProcessor, UnityGainsReconstructTheInputDelayed)
{
    // A single Hann window adds up to a constant at a hop of half a frame. Hann on both sides
    // multiplies to a squared Hann, which needs the quarter hop for a constant sum.
    for (const auto& [hopFraction, synthesis] : { std::pair { 0.5f, rectangular }, { 0.25f, hann } })
    {
        OverlapAddProcessor p (512, 1.0f, hopFraction, hann, synthesis);
        const auto input = noise (8192);
        std::vector<float> output;
        std::vector<float> gains (p.getNumBins(), 1.0f);
        int ready = 0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            // True is returned on the sample that completes a hop. The gains are applied before
            // that sample's pop, so the new frame is in place when output is read.
            if (p.pushSample (input[i]))
            {
                ++ready;
                ASSERT_EQ ((i + 1) % p.getHopSize(), 0u);
                p.applyGains (gains.data());
            }
            output.push_back (p.popSample());
        }
        // 8192 samples give 32 frames at a hop of 256 and 64 at a hop of 128.
        EXPECT_EQ (ready, static_cast<int> (input.size() / p.getHopSize()));
        // The delay is searched for, up to two frames, and not asserted, so the test fixes the
        // reconstruction but not the latency.
        const auto [delay, error] = bestDelay (input, output, 1024);
        EXPECT_LT (error, 1e-4f) << hopFraction;

        // The block entries give the same reconstruction.
        OverlapAddProcessor blocks (512, 1.0f, hopFraction, hann, synthesis);
        std::vector<float> blockOutput (input.size());
        // Each call takes exactly one hop, and 8192 is a multiple of both hops, so the output is
        // filled to its end.
        for (std::size_t start = 0; start + p.getHopSize() <= input.size(); start += p.getHopSize())
        {
            blocks.analyseBlock (input.data() + start);
            blocks.synthesiseBlock (blockOutput.data() + start);
        }
        EXPECT_LT (bestDelay (input, blockOutput, 1024).second, 1e-4f) << hopFraction;
    }
}

TEST (OverlapAddProcessor, ZeroGainsSilence)
{
    OverlapAddProcessor p (256, 1.0f, 0.5f, hann, rectangular);
    std::vector<float> zeros (p.getNumBins(), 0.0f);
    float largest = 0.0f;
    for (const auto x : noise (2048))
    {
        if (p.pushSample (x))
            p.applyGains (zeros.data());
        largest = std::max (largest, std::abs (p.popSample()));
    }
    // Exact equality holds because bins multiplied by zero leave nothing to round.
    EXPECT_EQ (largest, 0.0f);
}

TEST (MinimumPhase, ImpulseStaysAndReversedDecayComesForward)
{
    // A lone impulse at sample 0 is already minimum phase, so the conversion must give it back.
    std::vector<float> impulse (16, 0.0f);
    impulse[0] = 1.0f;
    makeMinimumPhase (impulse);
    EXPECT_NEAR (impulse[0], 1.0f, 1e-4f);
    for (std::size_t i = 1; i < impulse.size(); ++i)
        EXPECT_NEAR (impulse[i], 0.0f, 1e-4f) << i;

    std::vector<float> reversed (64);
    // The response rises from 0.8^63, nearly 0, to 1 at the last sample, so its energy sits at the
    // end.
    for (std::size_t i = 0; i < reversed.size(); ++i)
        reversed[i] = std::pow (0.8f, static_cast<float> (63 - i));
    const auto energy = [] (const std::vector<float>& h, std::size_t from, std::size_t to) {
        return std::accumulate (h.begin() + static_cast<std::ptrdiff_t> (from), h.begin() + static_cast<std::ptrdiff_t> (to), 0.0f,
                                [] (float a, float v) { return a + v * v; });
    };
    // The total is taken first because the conversion replaces the samples in place.
    const float total = energy (reversed, 0, 64);
    makeMinimumPhase (reversed);
    // The minimum-phase form is the forward decay 0.8^n, whose first 8 samples hold 1 - 0.8^16,
    // about 0.97 of the energy.
    EXPECT_GT (energy (reversed, 0, 8) / total, 0.9f);
    EXPECT_NEAR (energy (reversed, 0, 64) / total, 1.0f, 0.02f); // same magnitude response
}
