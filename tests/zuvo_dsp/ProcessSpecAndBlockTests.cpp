/*
 * Checks the processing spec with its extra named values, the channel block view and its
 * allocation, and the ring buffer. Samples live in a ChannelStorage, a ChannelBlock points into
 * it, and TestBlock keeps the two together and fills them with a ramp that identifies channel and
 * sample. The ring tests push such blocks and copy the content back out in time order. Their steps
 * build on one another, so changing one shifts the expected values after it.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <numeric>

using namespace zuvo::dsp;

TEST (ProcessSpec, ExtraValuesReadBackAndMissingOnesReadAsZero)
{
    ProcessSpec spec (48000.0, 512, 2);
    EXPECT_EQ (spec.getFftSize(), 0);
    EXPECT_TRUE (spec.getExtraValue (ProcessSpecIds::zeroPaddingFactor()).isVoid());

    spec.setFftSize (4096);
    // The general setter reaches the same entry as setFftSize, so one value remains and the later
    // one wins.
    spec.setExtraValue (ProcessSpecIds::fftSize(), 2048); // replaces, never duplicates
    EXPECT_EQ (spec.getFftSize(), 2048);
    EXPECT_EQ (spec.namedValues.size(), 1);
    EXPECT_EQ (ProcessSpecIds::fftSize().toString(), "ProcessSpecIds_fftSize_SpecId");
    EXPECT_EQ (ProcessSpecIds::zeroPaddingFactor().toString(), "ProcessSpecIds_zeroPaddingFactor_SpecId");
    EXPECT_EQ (SIMDProcessSpecIds::scalarNumChannels.toString(), "zuvo_dsp_SIMDProcessSpecIds_scalarNumChannels");
    EXPECT_EQ (ResampleProcessSpecIds::resamplingFactor.toString(), "ResampleResamplingFactorProcessSpecID");
}

TEST (ProcessSpec, AssignmentCopiesEverythingAndSelfAssignmentKeepsIt)
{
    ProcessSpec source (44100.0, 64, 6);
    source.setFftSize (4096);

    ProcessSpec target (96000.0, 8, 1);
    // The source lacks this entry, so finding it gone afterwards shows that assignment replaces
    // the set of values instead of merging it.
    target.setExtraValue (SIMDProcessSpecIds::scalarNumChannels, 3);
    target = source;
    EXPECT_EQ (target.sampleRate, 44100.0);
    EXPECT_EQ (target.maximumBlockSize, 64u);
    EXPECT_EQ (target.numChannels, 6u);
    EXPECT_EQ (target.getFftSize(), 4096);
    EXPECT_FALSE (target.hasExtraValue (SIMDProcessSpecIds::scalarNumChannels));

    auto& alias = target;
    // Source and target are the same object here. An assignment that cleared the named values
    // before copying them would lose the 4096.
    target = alias;
    EXPECT_EQ (target.numChannels, 6u);
    EXPECT_EQ (target.getFftSize(), 4096);
}

namespace
{
    /** A small owned multichannel buffer with a view. */
    struct TestBlock
    {
        TestBlock (std::uint32_t channels, std::uint64_t samples, float start = 0.0f)
        {
            block = allocateChannelBlock (storage, channels, samples);
            // Sample i of channel c is start + 1000 * c + i, so 1004 can only be channel 1, sample
            // 4 when start is 0.
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint64_t i = 0; i < samples; ++i)
                    block.getChannelPointer (c)[i] = start + static_cast<float> (c * 1000 + i);
        }

        std::vector<float> channel (std::uint32_t c) const
        {
            return { block.getChannelPointer (c), block.getChannelPointer (c) + block.numSamples };
        }

        ChannelStorage storage;
        ChannelBlock block;
    };
} // namespace

TEST (ChannelBlock, AllocationAlignsTheFirstChannelAndPlacesTheRestContiguously)
{
    ChannelStorage storage;
    for (std::uint64_t samples : { 1u, 3u, 4u, 100u })
    {
        const auto block = allocateChannelBlock (storage, 3, samples);
        // Alignment is checked for the first channel alone. With 3 samples, channel 1 starts 12
        // bytes later and cannot be 16-byte aligned as well.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block.channels[0]) % 16, 0u);
        EXPECT_EQ (block.channels[1], block.channels[0] + samples);
        EXPECT_EQ (block.channels[2], block.channels[1] + samples);
        EXPECT_EQ (block.startSample, 0u);
        EXPECT_EQ (block.numSamples, samples);
        for (std::uint32_t c = 0; c < 3; ++c)
            for (std::uint64_t i = 0; i < samples; ++i)
                EXPECT_EQ (block.channels[c][i], 0.0f);
    }
}

TEST (ChannelBlock, SplitAndCopyWorkOnTheOverlapOnly)
{
    TestBlock a (2, 10);
    const auto [head, tail] = a.block.split (4);
    EXPECT_EQ (head.numSamples, 4u);
    // The tail shares the memory of the whole block and differs in its start sample, which
    // getChannelPointer adds in.
    EXPECT_EQ (tail.startSample, 4u);
    EXPECT_EQ (tail.numSamples, 6u);
    EXPECT_EQ (tail.getChannelPointer (1)[0], 1004.0f);

    // Splitting at 0 or at the full length both give the whole block first and an empty one
    // second.
    for (std::uint64_t k : { std::uint64_t { 0 }, std::uint64_t { 10 } })
    {
        const auto [whole, empty] = a.block.split (k);
        EXPECT_EQ (whole.numSamples, 10u);
        EXPECT_EQ (empty.numSamples, 0u);
    }

    TestBlock small (1, 3, 0.5f);
    tail.copyFrom (small.block); // one channel, three samples
    // The copy went through the tail into a itself, at samples 4 to 6, and left channel 1 alone.
    EXPECT_EQ (a.channel (0), (std::vector<float> { 0, 1, 2, 3, 0.5f, 1.5f, 2.5f, 7, 8, 9 }));
    EXPECT_EQ (a.channel (1)[4], 1004.0f);
}

TEST (RingBuffer, PushingTheCapacityFromZeroReturnsTheBlockUnchanged)
{
    RingBuffer ring;
    ring.prepare (2, 4);
    TestBlock input (2, 4, 1.0f);
    ring.push (input.block);
    // Four samples into a capacity of 4 bring the write position round to 0.
    EXPECT_EQ (ring.getWritePosition(), 0u);

    TestBlock out (2, 4);
    ring.copyIntoBuffer (out.block);
    EXPECT_EQ (out.channel (0), input.channel (0));
    EXPECT_EQ (out.channel (1), input.channel (1));
}

TEST (RingBuffer, WrappingPushAndTimeOrderedCopy)
{
    RingBuffer ring;
    ring.prepare (1, 4);
    TestBlock first (1, 2, 1.0f); // 1, 2
    ring.push (first.block);
    EXPECT_EQ (ring.getWritePosition(), 2u);

    TestBlock second (1, 3, 10.0f); // 10, 11, 12 -> indices 2, 3, 0
    ring.push (second.block);
    // (2 + 3) % 4 = 1, and the slots now hold 12, 2, 10, 11. Reading starts at the write position,
    // the oldest sample, which gives 2, 10, 11, 12.
    EXPECT_EQ (ring.getWritePosition(), 1u);

    TestBlock out (1, 4);
    ring.copyIntoBuffer (out.block);
    EXPECT_EQ (out.channel (0), (std::vector<float> { 2, 10, 11, 12 }));

    // Silence counts as a push: it overwrites the two oldest samples, 2 and 10, and moves the
    // write position to 3.
    ring.writeSilence (2);
    ring.copyIntoBuffer (out.block);
    EXPECT_EQ (out.channel (0), (std::vector<float> { 11, 12, 0, 0 }));

    TestBlock ones (1, 3, 1.0f); // 1, 2, 3 added to the three newest samples
    ring.addToLatest (ones.block);
    ring.copyIntoBuffer (out.block);
    // The three newest samples 12, 0, 0 become 13, 2, 3. Adding changes stored samples without
    // moving the write position.
    EXPECT_EQ (out.channel (0), (std::vector<float> { 11, 13, 2, 3 }));
    EXPECT_EQ (ring.getWritePosition(), 3u);

    ring.writeSilence (4);
    ring.copyIntoBuffer (out.block);
    EXPECT_EQ (out.channel (0), (std::vector<float> (4, 0.0f)));
}
