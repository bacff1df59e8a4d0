// Partitioned convolution with queued, cross-faded impulse-response changes, against a direct
// convolution of the same signals.
#include <zuvo_dsp/zuvo_dsp.h>

#include "GeneratedSignals.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zuvo::dsp;

namespace
{
std::vector<float> noise (std::size_t n, unsigned seed) { return arvo::test::uniformNoise (n, seed); }

// Reference result, cut to the length of x. Input before the start counts as zero, which is why k
// stops at i, and summing in double keeps rounding well below the tolerance used in the
// comparison.
std::vector<float> direct (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<float> y (x.size(), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < h.size() && k <= i; ++k)
            sum += static_cast<double> (h[k]) * x[i - k];
        y[i] = static_cast<float> (sum);
    }
    return y;
}

/** Runs planar channels through in blocks of the given sizes (cycled). */
std::vector<std::vector<float>> run (PartitionedConvolver& convolver, std::vector<std::vector<float>> channels, std::vector<std::size_t> sizes,
                                     std::size_t outputs)
{
    const auto length = channels.front().size();
    std::vector<std::vector<float>> out (outputs, std::vector<float> (length, 0.0f));
    // These pointers refer to the by-value copy of the input and to the local output, neither of
    // which may be resized while blocks are running.
    std::vector<float*> in, o;
    for (auto& c : channels)
        in.push_back (c.data());
    for (auto& c : out)
        o.push_back (c.data());
    std::size_t start = 0;
    for (std::size_t k = 0; start < length; ++k)
    {
        // The last block is cut to what remains. With sizes 1, 100, 37 and 512 over 4000 samples,
        // six rounds reach 3900, then come 1 and a shortened 99. Sizes must not all be zero, or
        // start would never advance.
        const auto n = std::min (sizes[k % sizes.size()], length - start);
        convolver.process (ChannelBlock (in.data(), static_cast<std::uint32_t> (in.size()), start, n),
                           ChannelBlock (o.data(), static_cast<std::uint32_t> (o.size()), start, n));
        start += n;
    }
    return out;
}

// The assertion stops this helper at the first mismatch, but the calling test goes on.
void expectClose (const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0)
{
    for (std::size_t i = from; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 2e-4f) << i;
}
} // namespace

TEST (PartitionedConvolver, MatchesDirectConvolutionForAnyBlockSizes)
{
    // The cases place blocks below, at and above the partition size, and responses at different
    // distances from a partition edge. A response of 33 over partitions of 32 leaves a single tap
    // in the second one.
    const struct
    {
        std::uint64_t partition, responseLength;
        std::vector<std::size_t> blocks;
    } cases[] = {
        { 64, 1000, { 64 } },
        { 64, 1000, { 1, 100, 37, 512 } },
        { 128, 128, { 50 } }, // one partition: the head alone
        { 32, 33, { 31, 33 } },
    };
    for (const auto& c : cases)
    {
        // Different seeds for both signals and both responses make a swapped channel or response
        // show up as an error.
        const auto left = noise (4000, 1), right = noise (4000, 2);
        const auto h0 = noise (c.responseLength, 3), h1 = noise (c.responseLength, 4);
        PartitionedConvolver convolver;
        convolver.prepare (2, -1, c.responseLength, c.partition, { h0, h1 });
        const auto out = run (convolver, { left, right }, c.blocks, 2);
        // Comparing from sample 0 means the convolver may add no delay, even with blocks shorter
        // than a partition.
        expectClose (out[0], direct (left, h0));
        expectClose (out[1], direct (right, h1));
    }
}

TEST (PartitionedConvolver, EmptySlotIsSilentAndModeOneFeedsEveryOutputFromTheFirstInput)
{
    PartitionedConvolver silent;
    // No responses are given, and the output must then be exactly zero, not a pass-through.
    silent.prepare (1, -1, 256, 64);
    const auto quiet = run (silent, { noise (500, 5) }, { 77 }, 1);
    EXPECT_EQ (quiet[0], std::vector<float> (500, 0.0f));

    const auto first = noise (2000, 6), second = noise (2000, 7);
    const auto h0 = noise (300, 8), h1 = noise (200, 9);
    PartitionedConvolver shared;
    // Mode 1 reports one input although two channels are passed in. The second response has 200
    // taps, shorter than the 300 prepared for.
    shared.prepare (2, 1, 300, 64, { h0, h1 });
    EXPECT_EQ (shared.getNumInputs(), 1u);
    const auto out = run (shared, { first, second }, { 100 }, 2);
    expectClose (out[0], direct (first, h0));
    expectClose (out[1], direct (first, h1));
}

TEST (PartitionedConvolver, OnlyTheLastOfSeveralQueuedResponsesIsUsed)
{
    const auto x = noise (3000, 10);
    const auto last = noise (150, 13);
    PartitionedConvolver convolver;
    convolver.prepare (1, -1, 300, 64);
    ASSERT_TRUE (convolver.enqueueResponse ({ noise (300, 11) }));
    ASSERT_TRUE (convolver.enqueueResponse ({ noise (300, 12) }));
    ASSERT_TRUE (convolver.enqueueResponse ({ last }));
    // Nothing has been processed yet, so the three waiting responses still fill the queue and a
    // fourth is refused.
    EXPECT_FALSE (convolver.enqueueResponse ({ last })); // room for 3
    const auto out = run (convolver, { x }, { 64 }, 1);
    // The match starts at sample 0: the last response takes over from the empty slot without a
    // fade.
    expectClose (out[0], direct (x, last));
    // The two responses that were passed over become available for reuse. The one in use has 150
    // taps, which takes three partitions of 64.
    EXPECT_EQ (convolver.getNumReusable(), 2u);
    EXPECT_EQ (convolver.getCurrentPartitions(), 3u);
}

TEST (PartitionedConvolver, AChangeDuringACrossfadeWaitsItsTurn)
{
    const auto x = noise (4000, 20);
    const auto a = noise (100, 21), b = noise (100, 22), c = noise (100, 23);
    PartitionedConvolver convolver;
    convolver.prepare (1, -1, 100, 32, { a }, 256);

    // The fade from a to b begins with this call, so c, set while it is running, has to wait.
    convolver.setResponseDirect ({ b });
    EXPECT_TRUE (convolver.isCrossfading());
    convolver.setResponseDirect ({ c });
    EXPECT_TRUE (convolver.isQueuedWaiting());

    std::vector<float> input (x), output (x.size());
    float* in[] = { input.data() };
    float* out[] = { output.data() };
    // Exactly one fade length of 256 samples is processed, so the first fade ends with the block
    // and the waiting one starts.
    convolver.process (ChannelBlock (in, 1, 0, 256), ChannelBlock (out, 1, 0, 256));
    EXPECT_FALSE (convolver.isQueuedWaiting());
    EXPECT_TRUE (convolver.isCrossfading()); // b -> c began at once
    convolver.process (ChannelBlock (in, 1, 256, 256), ChannelBlock (out, 1, 256, 256));
    EXPECT_FALSE (convolver.isCrossfading());
    convolver.process (ChannelBlock (in, 1, 512, 3488), ChannelBlock (out, 1, 512, 3488));

    // Fades are equal-power: halfway through the first one, both responses at sin(pi/4).
    const auto ya = direct (x, a), yb = direct (x, b), yc = direct (x, c);
    // The fade runs from 0 at sample 0 to 1 at sample 255, so sample 128 is just past the middle:
    // h is about 0.709 and g about 0.705, and their squares add up to 1.
    const float h = std::sin (juce::MathConstants<float>::halfPi * 128.0f / 255.0f);
    const float g = std::sin (juce::MathConstants<float>::halfPi * (1.0f - 128.0f / 255.0f));
    EXPECT_NEAR (output[128], g * ya[128] + h * yb[128], 2e-4f);
    // Both fades end by sample 512. From there c must match at once, though its taps still reach
    // back to input that arrived during the fades.
    expectClose (output, yc, 512);
}
