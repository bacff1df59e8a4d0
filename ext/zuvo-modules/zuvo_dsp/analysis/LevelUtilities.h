#pragma once

#include "../containers/ChannelBlock.h"

#include <cstdint>

namespace zuvo::dsp
{
/** Block views of a buffer. Each takes write access, which marks the buffer as not clear. */
ChannelBlock firstSamples (juce::AudioBuffer<float>& buffer, std::uint64_t count) noexcept;
ChannelBlock lastSamples (juce::AudioBuffer<float>& buffer, std::uint64_t count) noexcept;
ChannelBlock samplesEndingAt (juce::AudioBuffer<float>& buffer, std::uint64_t count, std::uint64_t end) noexcept;

/** Moves samples a ... count - 1 of every channel to the front. */
void shiftLeft (const ChannelBlock& block, std::uint64_t a) noexcept;

/** shiftLeft by a, then the source block into the last a samples of every channel (over the
    smaller channel count and length). */
void shiftLeftAndAppend (const ChannelBlock& block, const ChannelBlock& source, std::uint64_t a) noexcept;

/** Same channel and sample counts and byte-identical samples. */
bool blocksEqual (const ChannelBlock& a, const ChannelBlock& b) noexcept;

/** Per channel 20 log10(level + FLT_MIN), at least the floor; `output` holds one value per
    channel of the block. */
void peakLevelsDb (const ChannelBlock& block, float floorDecibels, float* output) noexcept;
void rmsLevelsDb (const ChannelBlock& block, float floorDecibels, float* output) noexcept;
void peakLevelsDb (const float* const* channels, std::uint32_t numChannels, std::uint64_t numSamples, float* output, float floorDecibels) noexcept;
void rmsLevelsDb (const float* const* channels, std::uint32_t numChannels, std::uint64_t numSamples, float* output, float floorDecibels) noexcept;

/** sqrt(sum x^2 / count), summed four at a time in float; 0 for an empty array. */
float rms (const float* samples, std::uint64_t count) noexcept;

/** The mean over channels of the channel RMS values (0/0 for a block without channels). */
float averageRms (const ChannelBlock& block) noexcept;
/** 20 log10 of averageRms when it is above 0, else the floor; at least the floor. */
float averageRmsDb (const ChannelBlock& block, float floorDecibels) noexcept;

/** Power values to and from decibels: 10 log10(x + FLT_MIN) and 10^(0.1 x). */
float powerToDb (float power) noexcept;
void powerToDb (float* values, std::uint64_t count) noexcept;
void powerToDb (const float* source, float* destination, std::uint64_t count) noexcept;
void dbToPower (float* values, std::uint64_t count) noexcept;
void dbToPower (const float* source, float* destination, std::uint64_t count) noexcept;
} // namespace zuvo::dsp
