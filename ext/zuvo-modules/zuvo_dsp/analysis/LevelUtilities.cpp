/*
 * Small helpers for audio blocks: views of part of a buffer, shifting samples within a block,
 * comparing blocks, and turning samples or power values into levels and decibels. The level
 * functions share rms and levelToDb, so silence gives a finite value and the caller's floor
 * applies in the same way to peaks and RMS. The shifting functions write through the block they
 * are given.
 */
#include "LevelUtilities.h"

#include "../maths/VectorMaths.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace zuvo::dsp
{
ChannelBlock firstSamples (juce::AudioBuffer<float>& buffer, std::uint64_t count) noexcept
{
    return ChannelBlock (buffer).getSubBlock (0, count);
}

ChannelBlock lastSamples (juce::AudioBuffer<float>& buffer, std::uint64_t count) noexcept
{
    const auto length = static_cast<std::uint64_t> (buffer.getNumSamples());
    count = std::min (count, length);
    return ChannelBlock (buffer).getSubBlock (length - count, count);
}

ChannelBlock samplesEndingAt (juce::AudioBuffer<float>& buffer, std::uint64_t count, std::uint64_t end) noexcept
{
    // end is limited first and count second, so the start cannot fall below 0: with 100 samples,
    // count 30 and end 20 the view covers samples 0 to 19.
    end = std::min (end, static_cast<std::uint64_t> (buffer.getNumSamples()));
    count = std::min (count, end);
    return ChannelBlock (buffer).getSubBlock (end - count, count);
}

void shiftLeft (const ChannelBlock& block, std::uint64_t a) noexcept
{
    if (a == 0 || a > block.numSamples)
        return;
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        // Source and destination overlap, hence memmove. The last a samples keep their old values:
        // 1 2 3 4 shifted by 1 becomes 2 3 4 4.
        std::memmove (samples, samples + a, (block.numSamples - a) * sizeof (float));
    }
}

void shiftLeftAndAppend (const ChannelBlock& block, const ChannelBlock& source, std::uint64_t a) noexcept
{
    // Limiting a to the block length matters because shiftLeft ignores larger shifts and the start
    // of the tail below would wrap below 0.
    a = std::min (a, block.numSamples);
    shiftLeft (block, a);
    block.getSubBlock (block.numSamples - a, a).copyFrom (source);
}

bool blocksEqual (const ChannelBlock& a, const ChannelBlock& b) noexcept
{
    if (a.numChannels != b.numChannels || a.numSamples != b.numSamples)
        return false;
    // The comparison is of bytes, not values: 0.0 and -0.0 count as different, while NaNs with the
    // same bits count as equal.
    for (std::uint32_t c = 0; c < a.numChannels; ++c)
        if (a.numSamples > 0 && std::memcmp (a.getChannelPointer (c), b.getChannelPointer (c), a.numSamples * sizeof (float)) != 0)
            return false;
    return true;
}

namespace
{
    float levelToDb (float level, float floorDecibels) noexcept
    {
        // Adding FLT_MIN keeps the logarithm finite: a level of 0 gives about -759 dB, which is
        // then raised to the floor when that is higher. A level of 1 gives 0 dB.
        return std::max (floorDecibels, 20.0f * std::log10 (level + FLT_MIN));
    }

    int clampedLength (std::uint64_t count) noexcept
    {
        return static_cast<int> (std::min<std::uint64_t> (count, static_cast<std::uint64_t> (std::numeric_limits<int>::max())));
    }
} // namespace

void peakLevelsDb (const float* const* channels, std::uint32_t numChannels, std::uint64_t numSamples, float* output, float floorDecibels) noexcept
{
    for (std::uint32_t c = 0; c < numChannels; ++c)
        output[c] = levelToDb (VectorMaths::absolutePeak (channels[c], clampedLength (numSamples)), floorDecibels);
}

void rmsLevelsDb (const float* const* channels, std::uint32_t numChannels, std::uint64_t numSamples, float* output, float floorDecibels) noexcept
{
    for (std::uint32_t c = 0; c < numChannels; ++c)
        output[c] = levelToDb (rms (channels[c], numSamples), floorDecibels);
}

void peakLevelsDb (const ChannelBlock& block, float floorDecibels, float* output) noexcept
{
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
        output[c] = levelToDb (VectorMaths::absolutePeak (block.getChannelPointer (c), clampedLength (block.numSamples)), floorDecibels);
}

void rmsLevelsDb (const ChannelBlock& block, float floorDecibels, float* output) noexcept
{
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
        output[c] = levelToDb (rms (block.getChannelPointer (c), block.numSamples), floorDecibels);
}

float rms (const float* samples, std::uint64_t count) noexcept
{
    if (samples == nullptr || count == 0)
        return 0.0f;

    // Float sums depend on the order of addition, so changing the four lanes or the way they are
    // merged can alter the last digits of the result.
    float partial[4] = {};
    std::uint64_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            partial[lane] += samples[i + static_cast<std::uint64_t> (lane)] * samples[i + static_cast<std::uint64_t> (lane)];
    for (; i < count; ++i)
        partial[0] += samples[i] * samples[i];

    const float sumOfSquares = (partial[0] + partial[2]) + (partial[1] + partial[3]);
    return std::sqrt (sumOfSquares / static_cast<float> (count));
}

float averageRms (const ChannelBlock& block) noexcept
{
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < block.numChannels; ++c)
        sum += rms (block.getChannelPointer (c), block.numSamples);
    return sum / static_cast<float> (block.numChannels);
}

float averageRmsDb (const ChannelBlock& block, float floorDecibels) noexcept
{
    const auto level = averageRms (block);
    // The comparison is also false for NaN, so a block without channels, whose average is 0/0,
    // yields the floor.
    return level > 0.0f ? std::max (floorDecibels, 20.0f * std::log10 (level)) : floorDecibels;
}

float powerToDb (float power) noexcept
{
    // No floor is applied here: a power of 0 comes out at about -379 dB.
    return 10.0f * std::log10 (power + FLT_MIN);
}

void powerToDb (float* values, std::uint64_t count) noexcept
{
    // Working in place is fine because each element is read before the same element is written.
    powerToDb (values, values, count);
}

void powerToDb (const float* source, float* destination, std::uint64_t count) noexcept
{
    for (std::uint64_t i = 0; i < count; ++i)
        destination[i] = powerToDb (source[i]);
}

void dbToPower (float* values, std::uint64_t count) noexcept
{
    dbToPower (values, values, count);
}

void dbToPower (const float* source, float* destination, std::uint64_t count) noexcept
{
    // -20 dB becomes 10^-2 = 0.01. The offset of FLT_MIN added by powerToDb is not taken off
    // again.
    for (std::uint64_t i = 0; i < count; ++i)
        destination[i] = std::pow (10.0f, 0.1f * source[i]);
}
} // namespace zuvo::dsp
