#pragma once

#include "SampleBlock.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zuvo::dsp
{
/** For 0 < n < length: the first n samples and the rest; otherwise the whole view and an empty
    one. */
template <typename T>
std::pair<SampleBlock<T>, SampleBlock<T>> splitAt (const SampleBlock<T>& view, std::uint64_t n) noexcept
{
    if (n > 0 && n < view.numSamples)
        return { view.getSubBlock (0, n), view.getSubBlock (n, view.numSamples - n) };
    return { view, SampleBlock<T> { view.channels, view.numChannels, view.startSample + view.numSamples, 0 } };
}

/** Copies between a block and a ring (a whole view of `capacity` samples per channel) from
    a ring offset on, in two parts where the block crosses the wrap. */
template <typename T>
void copyAtRingOffset (const SampleBlock<T>& ring, std::uint64_t offset, const SampleBlock<T>& block, bool intoRing) noexcept
{
    const auto capacity = ring.numSamples;
    if (capacity == 0)
        return;
    offset %= capacity;
    const auto [first, second] = splitAt (block.getSubBlock (0, std::min (block.numSamples, capacity)), capacity - offset);
    const auto channels = std::min (ring.numChannels, block.numChannels);
    for (std::uint32_t c = 0; c < channels; ++c)
    {
        T* r = ring.getChannelPointer (c);
        for (const auto& [part, at] : { std::pair { first, r + offset }, std::pair { second, r } })
        {
            T* b = part.getChannelPointer (c);
            if (intoRing)
                std::copy (b, b + part.numSamples, at);
            else
                std::copy (at, at + part.numSamples, b);
        }
    }
}

/** Copies a block out of a ring view, starting at a ring offset. */
template <typename T>
void readAt (const SampleBlock<T>& ring, std::uint64_t offset, const SampleBlock<T>& destination) noexcept
{
    copyAtRingOffset (ring, offset, destination, false);
}

/** Copies a block into a ring view, starting at a ring offset. */
template <typename T>
void writeAt (const SampleBlock<T>& ring, std::uint64_t offset, const SampleBlock<T>& source) noexcept
{
    copyAtRingOffset (ring, offset, source, true);
}

/** Copies min(lengths) samples of every common channel. */
template <typename T>
void copySamples (const SampleBlock<T>& source, const SampleBlock<T>& destination) noexcept
{
    const auto n = std::min (source.numSamples, destination.numSamples);
    const auto channels = std::min (source.numChannels, destination.numChannels);
    for (std::uint32_t c = 0; c < channels; ++c)
        std::copy (source.getChannelPointer (c), source.getChannelPointer (c) + n, destination.getChannelPointer (c));
}

inline void copyPacked (const PackedBlock& source, const PackedBlock& destination) noexcept { copySamples (source, destination); }

/** Multiplies every channel element by element by the window (over the shorter length); a packed
    sample is multiplied by the window value of its index in all four lanes. */
template <typename T>
void applyWindow (const SampleBlock<T>& block, const float* window, std::uint64_t windowLength) noexcept
{
    const auto n = std::min (block.numSamples, windowLength);
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
    {
        T* samples = block.getChannelPointer (c);
        for (std::uint64_t i = 0; i < n; ++i)
            samples[i] = samples[i] * window[i];
    }
}

template <typename T>
void applyWindow (const SampleBlock<T>& block, const std::vector<float>& window) noexcept
{
    applyWindow (block, window.data(), window.size());
}

/** values[i] *= factors[i] over the shorter length. */
inline void multiply (std::vector<float>& values, const std::vector<float>& factors) noexcept
{
    const auto n = std::min (values.size(), factors.size());
    for (std::size_t i = 0; i < n; ++i)
        values[i] *= factors[i];
}

/** Whether counter a lies before counter b, allowing for the counters wrapping around. */
constexpr bool isBefore (std::uint64_t a, std::uint64_t b) noexcept
{
    return a - b > (std::uint64_t { 1 } << 63);
}
} // namespace zuvo::dsp
