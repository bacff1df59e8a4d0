/*
 * Narrows, copies and clears views of multichannel float data, and allocates the memory behind
 * such a view. Narrowing only changes the sample range and shares the channel pointers, so the
 * storage must outlive every view derived from it.
 */
#include "ChannelBlock.h"

#include <algorithm>
#include <cstring>

namespace zuvo::dsp
{
ChannelBlock ChannelBlock::getSubBlock (std::uint64_t offset, std::uint64_t length) const noexcept
{
    // Clamping the offset first keeps the unsigned subtraction from wrapping: of 10 samples,
    // offset 8 with length 5 gives 2, and offset 12 gives an empty view at the end.
    const auto start = std::min (offset, numSamples);
    return { channels, numChannels, startSample + start, std::min (length, numSamples - start) };
}

std::pair<ChannelBlock, ChannelBlock> ChannelBlock::split (std::uint64_t k) const noexcept
{
    if (k == 0 || k >= numSamples)
        return { *this, ChannelBlock { channels, numChannels, startSample + numSamples, 0 } };

    return { ChannelBlock { channels, numChannels, startSample, k },
             ChannelBlock { channels, numChannels, startSample + k, numSamples - k } };
}

void ChannelBlock::copyFrom (const ChannelBlock& source) const noexcept
{
    const auto channelCount = std::min (numChannels, source.numChannels);
    const auto sampleCount = std::min (numSamples, source.numSamples);

    if (sampleCount == 0)
        return;

    // memmove allows a channel's source and target ranges to overlap.
    for (std::uint32_t c = 0; c < channelCount; ++c)
        std::memmove (getChannelPointer (c), source.getChannelPointer (c), sampleCount * sizeof (float));
}

void ChannelBlock::clear() const noexcept
{
    if (numSamples == 0)
        return;

    for (std::uint32_t c = 0; c < numChannels; ++c)
        std::memset (getChannelPointer (c), 0, numSamples * sizeof (float));
}

ChannelBlock allocateChannelBlock (ChannelStorage& storage, std::uint32_t channels, std::uint64_t samples)
{
    // Freeing first avoids holding both blocks at once; views of the old storage dangle from here
    // on.
    storage.reset();

    const auto tableBytes = static_cast<std::size_t> (channels) * sizeof (float*);
    const auto dataBytes = static_cast<std::size_t> (channels) * static_cast<std::size_t> (samples) * sizeof (float);
    storage.reset (new char[tableBytes + dataBytes + 15]());

    auto* table = reinterpret_cast<float**> (storage.get());
    // Rounds up to a multiple of 16, which the 15 spare bytes cover: a table ending at address
    // 1016 puts the data at 1024.
    const auto firstData = (reinterpret_cast<std::uintptr_t> (storage.get()) + tableBytes + 15) & ~std::uintptr_t { 15 };
    auto* data = reinterpret_cast<float*> (firstData);

    for (std::uint32_t c = 0; c < channels; ++c)
        table[c] = data + static_cast<std::size_t> (c) * samples;

    return { table, channels, 0, samples };
}
} // namespace zuvo::dsp
