#pragma once

#include "../containers/Lanes.h"
#include "../containers/SampleBlock.h"
#include "UpsamplingChain.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** Filter settings of oversampling stage n (0 for the first), after the maximum-quality defaults
    of a half-band equiripple oversampler: the first stage is the steepest, later stages run at
    rates where the images lie further from the band and can be gentler. */
struct OversamplingStageParameters
{
    float transitionWidthUp, stopbandDbUp, transitionWidthDown, stopbandDbDown;

    static OversamplingStageParameters forStage (int n) noexcept
    {
        const auto k = static_cast<float> (n);
        return { n == 0 ? 0.05f : 0.1f, -90.0f + 10.0f * k, n == 0 ? 0.06f : 0.12f, -75.0f + 10.0f * k };
    }
};

/** One 2x stage of a resampler: its output buffer (twice the input block), the half-band
    equiripple up- and down-sampling filters, their states, per-channel positions and a short
    delay for latency compensation. T is float, or FloatLanes for channels packed four per
    register. Built off the audio thread; moved, never copied. */
template <typename T>
struct OversamplingStageRecord
{
    using Coefficients = juce::dsp::FIR::Coefficients<float>;

    OversamplingStageRecord() = default;
    OversamplingStageRecord (const OversamplingStageRecord&) = delete;
    OversamplingStageRecord& operator= (const OversamplingStageRecord&) = delete;
    OversamplingStageRecord (OversamplingStageRecord&&) noexcept = default;
    OversamplingStageRecord& operator= (OversamplingStageRecord&&) noexcept = default;

    /** Allocates and designs: not on the audio thread. */
    void build (std::uint32_t numChannels, std::uint64_t inputBlockLength, float transitionWidthUp, float stopbandDbUp,
                float transitionWidthDown, float stopbandDbDown)
    {
        buffer.setSize (numChannels, 2 * inputBlockLength);
        coefficientsUp = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthUp, stopbandDbUp);
        coefficientsDown = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidthDown, stopbandDbDown);
        const auto up = coefficientsUp->getFilterOrder() + 1;
        const auto down = coefficientsDown->getFilterOrder() + 1;
        stateUp.setSize (numChannels, up);
        stateDown.setSize (numChannels, down);
        stateDown2.setSize (numChannels, down / 4 + 1);
        position.assign (numChannels, 0);
        counters.fill (0);
        delay.setMaximumDelay (numChannels, 16);
    }

    void build (std::uint32_t numChannels, std::uint64_t inputBlockLength, const OversamplingStageParameters& p)
    {
        build (numChannels, inputBlockLength, p.transitionWidthUp, p.stopbandDbUp, p.transitionWidthDown, p.stopbandDbDown);
    }

    SampleBuffer<T> buffer;
    Coefficients::Ptr coefficientsUp, coefficientsDown;
    SampleBuffer<T> stateUp, stateDown, stateDown2;
    std::vector<std::int64_t> position;
    /** Running counters of the stage's processing; zero when built. */
    std::array<std::int64_t, 3> counters {};
    FractionalDelay<T> delay;
};

/** Builds a stage at the end of the list (the list grows when full). */
template <typename T, typename... Args>
OversamplingStageRecord<T>& appendOversamplingStage (std::vector<OversamplingStageRecord<T>>& stages, Args&&... args)
{
    stages.emplace_back();
    stages.back().build (std::forward<Args> (args)...);
    return stages.back();
}

/** Builds a stage into the given slot, replacing what was there. */
template <typename T, typename... Args>
OversamplingStageRecord<T>& buildOversamplingStageAt (std::vector<OversamplingStageRecord<T>>& stages, std::size_t slot, Args&&... args)
{
    OversamplingStageRecord<T> record;
    record.build (std::forward<Args> (args)...);
    stages[slot] = std::move (record);
    return stages[slot];
}

/** +0.1 dB: the margin added to the largest oversampled magnitude. */
constexpr float truePeakFactor = 1.01157f;

/** For every group of four packed channels, the largest |x| over the block times the factor. */
void truePeakOfPacked (const PackedBlock& block, FloatLanes* out) noexcept;
/** Replaces every channel's samples by their magnitudes and writes each channel's largest
    magnitude times the factor to out[channel]. */
void truePeakOfChannels (const ChannelBlock& block, float* out) noexcept;
/** out[i] = lane i mod 4 of packed[i / 4], for i < count. */
void unpackLanes (const FloatLanes* packed, float* out, std::size_t count) noexcept;
/** Scales the samples by ceiling / peak when peak exceeds the ceiling. */
void applyCeiling (float* channel, std::size_t count, float peak, float ceiling) noexcept;
/** The same lane by lane over packed channels; the block is untouched when no lane exceeds. */
void applyCeilingPacked (const PackedBlock& block, FloatLanes peaks, float ceiling) noexcept;
} // namespace zuvo::dsp
