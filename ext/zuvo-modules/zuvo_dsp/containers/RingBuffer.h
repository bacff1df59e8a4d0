#pragma once

#include "ChannelBlock.h"

namespace zuvo::dsp
{
/** Keeps the most recent `capacity` samples of every channel of a stream.

    Not synchronised: one thread at a time, under the owner's lock. prepare allocates; push,
    writeSilence, copyIntoBuffer and addToLatest do not. */
class RingBuffer
{
public:
    /** Sizes the ring for `channels` x `capacity` samples of silence. Allocates. */
    void prepare (std::uint32_t channels, std::uint64_t capacity);

    /** Appends a block (at most `capacity` samples; longer blocks keep only their last `capacity`
        samples). Channels beyond the ring's count are ignored. */
    void push (const ChannelBlock& block) noexcept;

    /** Appends `count` samples of silence (at most `capacity`). */
    void writeSilence (std::uint64_t count) noexcept;

    /** Copies the last `capacity` samples, oldest first, into the destination (overlapping
        channels and samples only). */
    void copyIntoBuffer (const ChannelBlock& destination) const noexcept;

    /** One channel's last `capacity` samples in time order, as two contiguous parts: the older
        one first. Lets a reader process the history without copying it out first. */
    struct OrderedParts
    {
        const float* older;
        std::uint64_t olderCount;
        const float* newer;
        std::uint64_t newerCount;
    };

    OrderedParts getOrderedParts (std::uint32_t channel) const noexcept;

    /** Adds a block onto the most recent samples of the ring (overlap-add); the write position
        stays. */
    void addToLatest (const ChannelBlock& block) noexcept;

    std::uint64_t getCapacity() const noexcept { return capacity; }
    std::uint64_t getWritePosition() const noexcept { return writePosition; }
    std::uint32_t getNumChannels() const noexcept { return current().numChannels; }

private:
    const ChannelBlock& current() const noexcept { return views[currentIndex]; }
    const ChannelBlock& scratch() const noexcept { return views[1 - currentIndex]; }

    std::uint64_t capacity = 0;
    std::uint64_t writePosition = 0;
    ChannelStorage storages[2];
    ChannelBlock views[2];
    std::uint8_t currentIndex = 0;
};
} // namespace zuvo::dsp
