#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace zuvo::dsp
{
/** A non-owning view of a multichannel block: one data pointer per channel, and the range of
    samples [startSample, startSample + numSamples) inside every channel array. */
struct ChannelBlock
{
    float* const* channels = nullptr;
    std::uint32_t numChannels = 0;
    std::uint64_t startSample = 0;
    std::uint64_t numSamples = 0;

    ChannelBlock() = default;
    ChannelBlock (float* const* channelPointers, std::uint32_t channelCount,
                  std::uint64_t start, std::uint64_t length) noexcept
        : channels (channelPointers), numChannels (channelCount), startSample (start), numSamples (length)
    {
    }

    /** A view of the whole buffer (taking write access marks the buffer as not clear). */
    explicit ChannelBlock (juce::AudioBuffer<float>& buffer) noexcept
        : ChannelBlock (buffer.getArrayOfWritePointers(), static_cast<std::uint32_t> (buffer.getNumChannels()),
                        0, static_cast<std::uint64_t> (buffer.getNumSamples()))
    {
    }

    float* getChannelPointer (std::uint32_t channel) const noexcept { return channels[channel] + startSample; }

    bool isEmpty() const noexcept { return numChannels == 0 || numSamples == 0; }

    /** The samples [offset, offset + length) of this view, clipped to the view. */
    ChannelBlock getSubBlock (std::uint64_t offset, std::uint64_t length) const noexcept;

    /** Splits at k: the first k samples and the rest. k = 0 or k >= numSamples gives the whole
        view and an empty one. */
    std::pair<ChannelBlock, ChannelBlock> split (std::uint64_t k) const noexcept;

    /** Copies the overlapping channels and samples of the source into this view's samples. */
    void copyFrom (const ChannelBlock& source) const noexcept;

    /** Zeroes every sample of the view. */
    void clear() const noexcept;
};

/** Storage behind a block made by allocateChannelBlock: the channel pointer table followed by
    the channel data, in one heap block. */
using ChannelStorage = std::unique_ptr<char[]>;

/** Frees what `storage` held, then allocates channels x samples floats (the first channel 16-byte
    aligned, each next channel `samples` floats after the previous one, all zero) and returns the
    view over them. Allocates: never call on the audio thread. */
ChannelBlock allocateChannelBlock (ChannelStorage& storage, std::uint32_t channels, std::uint64_t samples);

/** A block handed to a processing unit together with its bypass flag; the unit reads it only. */
template <typename SampleType>
struct ProcessContextReadOnly
{
    static_assert (std::is_same_v<SampleType, float>, "Only float blocks are analysed");

    explicit ProcessContextReadOnly (const ChannelBlock& input, bool bypassed = false) noexcept
        : isBypassed (bypassed), block (input)
    {
    }

    /** A context over read-only channel data (such as the host's input). Nothing that takes a
        read-only context writes into its block. */
    ProcessContextReadOnly (const SampleType* const* channels, std::uint32_t numChannels, std::uint64_t numSamples,
                            bool bypassed = false) noexcept
        : isBypassed (bypassed), block (const_cast<SampleType* const*> (channels), numChannels, 0, numSamples)
    {
    }

    const ChannelBlock& getInputBlock() const noexcept { return block; }

    bool isBypassed = false;

private:
    ChannelBlock block;
};
} // namespace zuvo::dsp
