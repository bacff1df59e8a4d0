/*
 * Checks how BlockFramer cuts a stream of arbitrary block sizes into overlapping frames, using a
 * counting signal so that a sample's value reveals its position. The helper framesOf installs the
 * step callback, pushes the input piece by piece and returns copies of the frames, which the tests
 * compare with computed ones. The other tests cover reset requests, window normalisation, packed
 * SIMD samples and the start values of BlockValueHistory. Each framer is prepared before its first
 * push.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using zuvo::dsp::BlockFramer;
using zuvo::dsp::SampleBlock;

namespace
{
/** Pushes 0, 1, 2, ... in blocks of the given sizes and returns every frame the step saw. */
std::vector<std::vector<float>> framesOf (BlockFramer<float>& framer, std::size_t total, const std::vector<std::size_t>& blocks,
                                          std::size_t resetAfter = 0)
{
    std::vector<std::vector<float>> frames;
    // The lambda keeps a reference to the local vector, so a framer used here must get a new step
    // before it is pushed again elsewhere.
    framer.step = [&frames] (const SampleBlock<float>& frame) {
        frames.emplace_back (frame.getChannelPointer (0), frame.getChannelPointer (0) + frame.numSamples);
    };

    std::vector<float> input (total);
    // Sample p holds p + 1, so a 0 in an unwindowed frame can only be the silence before the
    // stream.
    std::iota (input.begin(), input.end(), 1.0f);
    float* channels[] = { input.data() };
    for (std::size_t i = 0, position = 0; position < total; ++i)
    {
        // The sizes repeat in a cycle and the last block is cut to what is left: 40 samples with {
        // 13, 2 } arrive as 13, 2, 13, 2, 10. The list must not be empty and needs a size above 0,
        // or the loop would not advance.
        const auto n = std::min (blocks[i % blocks.size()], total - position);
        // The request is made only if a block boundary falls exactly on resetAfter; 0 means no
        // reset.
        if (resetAfter != 0 && position == resetAfter)
            framer.requestReset();
        framer.push (SampleBlock<float> (channels, 1, position, n));
        position += n;
    }
    return frames;
}
} // namespace

TEST (BlockFramer, FramesDoNotDependOnBlockBoundaries)
{
    struct Case { std::uint64_t frame, hop; std::vector<std::size_t> blocks; };
    const Case cases[] = { { 8, 8, { 3, 5, 9, 1, 14 } }, { 8, 8, { 8 } }, { 8, 4, { 1 } }, { 8, 4, { 13, 2 } } };

    for (const auto& c : cases)
    {
        BlockFramer<float> framer;
        framer.prepare (1, { c.frame, c.hop, {}, {}, false });
        const auto frames = framesOf (framer, 40, c.blocks);
        ASSERT_EQ (frames.size(), 40 / c.hop) << c.hop << "/" << c.blocks[0];

        // Frame k ends with sample (k + 1) hop; the first frame is preceded by silence.
        for (std::size_t k = 0; k < frames.size(); ++k)
            for (std::size_t i = 0; i < c.frame; ++i)
            {
                // Signed arithmetic is needed because early frames begin before sample 0: with
                // frame 8 and hop 4, k = 0 and i = 0 give 4 - 8 + 0 = -4, which is silence, while
                // i = 4 gives sample 0 with the value 1.
                const auto sample = static_cast<std::int64_t> ((k + 1) * c.hop) - static_cast<std::int64_t> (c.frame) + static_cast<std::int64_t> (i);
                EXPECT_EQ (frames[k][i], sample < 0 ? 0.0f : static_cast<float> (sample + 1)) << "frame " << k << " sample " << i;
            }
    }
}

TEST (BlockFramer, ResetRequestMakesTheNextFrameStartFromSilence)
{
    BlockFramer<float> framer;
    framer.prepare (1, { 8, 8, {}, {}, false });
    // The request arrives after five samples. They are replaced by zeros, but the frame still ends
    // at sample 8, so a reset clears the content without moving the frame grid.
    const auto frames = framesOf (framer, 16, { 5, 3, 8 }, 5);
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[0], (std::vector<float> { 0, 0, 0, 0, 0, 6, 7, 8 }));
    EXPECT_EQ (frames[1], (std::vector<float> { 9, 10, 11, 12, 13, 14, 15, 16 }));
    EXPECT_FALSE (framer.isResetPending());
}

TEST (BlockFramer, WindowsAndTheirNormalisation)
{
    struct Case { const char* what; std::uint32_t analysis, synthesis; std::uint64_t hop; bool nonUnity; };
    // Two rectangles at half overlap add up to 2, so normalisation must scale them away from 1; at
    // hop 16 a single rectangle already sums to 1 and stays as it is.
    const Case cases[] = {
        { "Hann, half overlap", zuvo::dsp::hann, zuvo::dsp::rectangular, 8, true },
        { "rectangular, half overlap", zuvo::dsp::rectangular, zuvo::dsp::rectangular, 8, true },
        { "rectangular, no overlap", zuvo::dsp::rectangular, zuvo::dsp::rectangular, 16, false },
        { "Hann x Hann, quarter hop", zuvo::dsp::hann, zuvo::dsp::hann, 4, true },
    };
    for (const auto& c : cases)
    {
        BlockFramer<float> framer;
        framer.prepare (1, { 16, c.hop, c.analysis, c.synthesis, true });
        EXPECT_EQ (framer.hasNonUnityWindow(), c.nonUnity) << c.what;

        std::vector<float> synthesis (16, 1.0f);
        zuvo::dsp::fillWindow (synthesis.data(), 16, c.synthesis);
        for (const auto x : zuvo::dsp::overlapAddedWindowSum (framer.getWindow(), synthesis, c.hop))
            EXPECT_NEAR (x, 1.0f, 1e-5f) << c.what;
    }

    // Without normalisation a rectangular window leaves the samples raw; a Hann window is applied.
    for (const std::uint32_t type : { zuvo::dsp::rectangular, zuvo::dsp::hann })
    {
        BlockFramer<float> framer;
        framer.prepare (1, { 8, 8, type, {}, false });
        const auto frames = framesOf (framer, 8, { 8 });
        std::vector<float> window (8, 1.0f);
        zuvo::dsp::fillWindow (window.data(), 8, type);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ (frames[0][i], static_cast<float> (i + 1) * window[i]) << type;
    }
}

TEST (BlockFramer, PackedFramesWindowEveryLane)
{
    BlockFramer<zuvo::dsp::FloatLanes> framer;
    framer.prepare (1, { 4, 4, zuvo::dsp::hann, {}, false });
    std::vector<zuvo::dsp::FloatLanes> seen;
    framer.step = [&seen] (const SampleBlock<zuvo::dsp::FloatLanes>& frame) {
        seen.assign (frame.getChannelPointer (0), frame.getChannelPointer (0) + frame.numSamples);
    };

    // All four lanes carry 2, so each lane of element i must come out as 2 times window value i:
    // the window is indexed by sample, not by lane.
    std::vector<zuvo::dsp::FloatLanes> input (4, zuvo::dsp::FloatLanes::expand (2.0f));
    zuvo::dsp::FloatLanes* channels[] = { input.data() };
    framer.push (SampleBlock<zuvo::dsp::FloatLanes> (channels, 1, 0, 4));
    ASSERT_EQ (seen.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t lane = 0; lane < 4; ++lane)
            EXPECT_FLOAT_EQ (seen[i].get (lane), 2.0f * framer.getWindow()[i]);
}

TEST (BlockFramer, ValueHistoriesStartFromTheirInitialValue)
{
    for (const float initial : { -200.0f, 0.0f })
    {
        zuvo::dsp::BlockValueHistory values (initial);
        // 4800 / 1920 = 2.5, which has to be rounded up to 3.
        values.prepare (4800, 1920); // at most three frames per block
        EXPECT_EQ (values.recent.getCapacity(), 3u + 2u + 1u);
        EXPECT_EQ (values.history.max(), initial);

        // Both members are dirtied first. With an initial value of -200, a reset that merely
        // zeroed the history would show up as a maximum of 0.
        values.history.values[3] = 5.0f;
        values.recent.push (1.0f);
        values.reset();
        EXPECT_EQ (values.history.max(), initial);
        EXPECT_EQ (values.history.mean(), initial);
        EXPECT_EQ (values.recent.distance(), 0u);
    }
}
