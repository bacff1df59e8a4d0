#pragma once

#include "ChannelBlock.h"
#include "Lanes.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zuvo::dsp
{
/** A non-owning multichannel view like ChannelBlock over samples of type T: float, or FloatLanes
    for four channels packed into one register (then numChannels counts the groups of four). */
template <typename T>
struct SampleBlock
{
    T* const* channels = nullptr;
    std::uint32_t numChannels = 0;
    std::uint64_t startSample = 0;
    std::uint64_t numSamples = 0;

    SampleBlock() = default;
    SampleBlock (T* const* channelPointers, std::uint32_t channelCount, std::uint64_t start, std::uint64_t length) noexcept
        : channels (channelPointers), numChannels (channelCount), startSample (start), numSamples (length)
    {
    }

    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, float>>>
    SampleBlock (const ChannelBlock& block) noexcept // NOLINT: a ChannelBlock is a float block
        : SampleBlock (block.channels, block.numChannels, block.startSample, block.numSamples)
    {
    }

    T* getChannelPointer (std::uint32_t channel) const noexcept { return channels[channel] + startSample; }
    bool isEmpty() const noexcept { return numChannels == 0 || numSamples == 0; }

    /** The samples [offset, offset + length) of this view, clipped to the view. */
    SampleBlock getSubBlock (std::uint64_t offset, std::uint64_t length) const noexcept
    {
        offset = std::min (offset, numSamples);
        return { channels, numChannels, startSample + offset, std::min (length, numSamples - offset) };
    }
};

using PackedBlock = SampleBlock<FloatLanes>;

/** Owned storage for channels x samples of T (zeroed), with its view. Allocates in setSize only. */
template <typename T>
class SampleBuffer
{
public:
    void setSize (std::uint32_t channels, std::uint64_t samples)
    {
        storage.assign (channels, std::vector<T> (samples, T {}));
        pointers.resize (channels);
        for (std::uint32_t c = 0; c < channels; ++c)
            pointers[c] = storage[c].data();
        length = samples;
    }

    void clear() noexcept
    {
        for (auto& channel : storage)
            std::fill (channel.begin(), channel.end(), T {});
    }

    SampleBlock<T> block() noexcept { return { pointers.data(), static_cast<std::uint32_t> (pointers.size()), 0, length }; }
    SampleBlock<T> block (std::uint64_t samples) noexcept { return block().getSubBlock (0, samples); }
    T* channel (std::uint32_t c) noexcept { return pointers[c]; }
    std::uint32_t getNumChannels() const noexcept { return static_cast<std::uint32_t> (pointers.size()); }
    std::uint64_t getNumSamples() const noexcept { return length; }

private:
    std::vector<std::vector<T>> storage;
    std::vector<T*> pointers;
    std::uint64_t length = 0;
};
} // namespace zuvo::dsp
