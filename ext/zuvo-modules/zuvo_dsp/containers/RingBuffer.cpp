/*
 * Keeps a stream's latest samples in a circular buffer per channel. The write position is both the
 * next slot to fill and the oldest sample, so reading in time order starts there and wraps to the
 * front. A second buffer of the same shape supplies the zeros when silence is appended through the
 * normal push path. Call prepare first; until then the capacity is zero.
 */
#include "RingBuffer.h"
#include "../maths/SpectrumKernels.h"

#include <algorithm>
#include <cstring>

namespace zuvo::dsp
{
void RingBuffer::prepare (std::uint32_t channels, std::uint64_t newCapacity)
{
    capacity = newCapacity;
    writePosition = 0;
    currentIndex = 0;
    // Both buffers get the full size, so the scratch one can hold the longest silence, a whole
    // capacity.
    views[0] = allocateChannelBlock (storages[0], channels, newCapacity);
    views[1] = allocateChannelBlock (storages[1], channels, newCapacity);
}

void RingBuffer::push (const ChannelBlock& input) noexcept
{
    if (capacity == 0 || input.numSamples == 0)
        return;

    // Callers cut their input at hop boundaries, so a block never exceeds the capacity; should one
    // do so anyway, only its newest samples can be kept.
    auto block = input;
    if (block.numSamples > capacity)
        block = block.getSubBlock (block.numSamples - capacity, capacity);

    const auto& ring = current();
    const auto channels = std::min (ring.numChannels, block.numChannels);
    const auto b = block.numSamples;
    const auto a = writePosition;
    // With capacity 8, position 6 and 5 samples, two go to the end and three to the front, leaving
    // the position at 3.
    const auto firstPart = std::min (b, capacity - a);

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const auto* source = block.getChannelPointer (c);
        auto* destination = ring.getChannelPointer (c);
        SpectrumKernels::copy (source, destination + a, static_cast<std::size_t> (firstPart));
        if (firstPart < b)
            SpectrumKernels::copy (source + firstPart, destination, static_cast<std::size_t> (b - firstPart));
    }

    writePosition = (a + b) % capacity;
}

void RingBuffer::writeSilence (std::uint64_t count) noexcept
{
    count = std::min (count, capacity);
    if (count == 0)
        return;

    // The zeros are built outside the ring, so push copies between separate buffers and wraps as
    // usual.
    const auto silence = scratch().getSubBlock (0, count);
    silence.clear();
    push (silence);
}

void RingBuffer::copyIntoBuffer (const ChannelBlock& destination) const noexcept
{
    const auto& ring = current();
    const auto channels = std::min (ring.numChannels, destination.numChannels);
    // A destination shorter than the capacity receives the oldest samples, because copying starts
    // at the write position.
    const auto samples = std::min (capacity, destination.numSamples);
    const auto a = writePosition;
    const auto olderPart = std::min (samples, capacity - a);

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const auto* source = ring.getChannelPointer (c);
        auto* target = destination.getChannelPointer (c);
        std::memcpy (target, source + a, olderPart * sizeof (float));
        if (olderPart < samples)
            std::memcpy (target + olderPart, source, (samples - olderPart) * sizeof (float));
    }
}

RingBuffer::OrderedParts RingBuffer::getOrderedParts (std::uint32_t channel) const noexcept
{
    // These pointers lead into the ring itself, so a later push changes what they show. At write
    // position 0 the newer part is empty.
    const auto* data = current().getChannelPointer (channel);
    return { data + writePosition, capacity - writePosition, data, writePosition };
}

void RingBuffer::addToLatest (const ChannelBlock& block) noexcept
{
    const auto n = std::min (block.numSamples, capacity);
    if (n == 0)
        return;

    const auto& ring = current();
    const auto channels = std::min (ring.numChannels, block.numChannels);
    // Adding capacity before subtracting keeps the unsigned value from wrapping: with capacity 8,
    // position 3 and n 5, start is 6 and the slots are 6, 7, 0, 1, 2.
    const auto start = (writePosition + capacity - n) % capacity;

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        // A block longer than the ring contributes only its last n samples.
        const auto* source = block.getChannelPointer (c) + (block.numSamples - n);
        auto* target = ring.getChannelPointer (c);
        for (std::uint64_t i = 0; i < n; ++i)
            target[(start + i) % capacity] += source[i];
    }
}
} // namespace zuvo::dsp
