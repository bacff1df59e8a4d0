#pragma once

#include "../containers/ChannelBlock.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zuvo::dsp
{
/** Second-order section coefficients, normalised so that a0 = 1. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool operator== (const BiquadCoefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
    bool operator!= (const BiquadCoefficients& o) const noexcept { return ! (*this == o); }
};

/** One section in transposed direct form II. The state is kept in double: a float state of a
    low-frequency section loses the small differences the recursion lives on. */
struct BiquadSection
{
    double state1 = 0.0, state2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    BiquadSection() = default;
    explicit BiquadSection (const BiquadCoefficients& c) noexcept : b0 (c.b0), b1 (c.b1), b2 (c.b2), a1 (c.a1), a2 (c.a2) {}
    /** New coefficients, the states kept. */
    BiquadSection (const BiquadCoefficients& c, const BiquadSection& keepStateOf) noexcept
        : state1 (keepStateOf.state1), state2 (keepStateOf.state2), b0 (c.b0), b1 (c.b1), b2 (c.b2), a1 (c.a1), a2 (c.a2)
    {
    }

    void tick (double& x) noexcept
    {
        const double y = b0 * x + state1;
        state1 = b1 * x - a1 * y + state2;
        state2 = b2 * x - a2 * y;
        x = y;
    }

    void tick (float& x) noexcept
    {
        double v = x;
        tick (v);
        x = static_cast<float> (v);
    }

    void processInPlace (float* samples, int count) noexcept;

    /** True unless both states are zero (a subnormal state counts as zero). */
    bool hasState() const noexcept;

    void resetState() noexcept { state1 = state2 = 0.0; }
    BiquadCoefficients coefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }
};

/** The section that passes its input unchanged. */
extern const BiquadSection identityBiquadSection;

/** Design formulas; every frequency in Hz, G a linear amplitude gain. The peak and shelf forms
    never design below 2 Hz (their angular frequency is taken at max(f, 2)). */
namespace BiquadDesign
{
    double prewarp (double fs, double f) noexcept;
    double angularFrequency (double fs, double f) noexcept;
    BiquadCoefficients normaliseFirstOrder (double b0, double b1, double a0, double a1) noexcept;
    BiquadCoefficients normaliseSecondOrder (double b0, double b1, double b2, double a0, double a1, double a2) noexcept;
    BiquadCoefficients makeFirstOrderLowPass (double fs, double f) noexcept;
    BiquadCoefficients makeFirstOrderHighPass (double fs, double f) noexcept;
    BiquadCoefficients makeLowPass (double fs, double f, double q) noexcept;
    BiquadCoefficients makeHighPass (double fs, double f, double q) noexcept;
    BiquadCoefficients makePeak (double fs, double f, double q, double gain) noexcept;
    BiquadCoefficients makeLowShelf (double fs, double f, double q, double gain) noexcept;
    BiquadCoefficients makeHighShelf (double fs, double f, double q, double gain) noexcept;
} // namespace BiquadDesign

/** A multichannel cascade of sections whose coefficients any thread may replace while the audio
    thread runs. A replacement is cross-faded over crossfadeLength samples, old and new chains
    running side by side, so a change never jumps.

    Threads: setSections from any thread (it waits for the lock, which the audio thread holds at
    most one block); process on the audio thread only tries the lock and picks a replacement up
    a block later when it is busy. prepare allocates. */
class CrossfadingBiquadCascade
{
public:
    /** Same channel count as before: nothing changes (the section count neither). */
    void prepare (int numChannels, int numSections);

    void setSections (const std::vector<BiquadCoefficients>& sections);
    /** Appends to the pending list without the lock: only for the thread that owns the cascade
        before processing starts. */
    void addPendingSection (const BiquadCoefficients& section);
    /** The thread that runs process (or before processing starts). */
    void beginCrossfade (int length) noexcept;

    void process (const ChannelBlock& block) noexcept;

    std::int64_t getSectionCount() const noexcept { return sectionCount; }
    bool isCrossfading() const noexcept { return crossfading; }
    const std::vector<BiquadSection>& getCurrentCascade (int channel) const { return currentCascades[static_cast<std::size_t> (channel)]; }

private:
    std::int64_t sectionCount = 0;
    std::atomic<bool> pending { false };
    bool crossfading = false;
    std::int32_t position = 0;
    std::int32_t crossfadeLength = 0;
    std::int64_t pendingCount = 0;
    std::int32_t numChannels = 0;
    std::mutex lock;
    std::vector<BiquadSection> pendingSections;
    std::vector<std::vector<BiquadSection>> newCascades;
    std::vector<std::vector<BiquadSection>> currentCascades;
};

/** Second-order Butterworth high-pass then low-pass on JUCE's IIR filters. One thread: setters
    and process belong together (a redesign allocates the coefficient object). Every channel has
    its own filter states over the shared coefficients, so channels never leak into each other. */
class BandLimitFilter
{
public:
    explicit BandLimitFilter (float sampleRate, int numChannels = 2);

    /** Allocates: not on the audio thread. Channels beyond the count pass unfiltered. */
    void setNumChannels (int numChannels);

    void setSampleRate (float fs);
    /** Never below 30 Hz. */
    void setLowCut (float f);
    /** Never above 0.45 fs. */
    void setHighCut (float f);
    void setCutoffs (float low, float high);

    void process (const ChannelBlock& block) noexcept;
    void reset() noexcept;

    float getLowCut() const noexcept { return lowCut; }
    float getHighCut() const noexcept { return highCut; }
    const juce::dsp::IIR::Coefficients<float>& getHighPassCoefficients() const { return *highPassCoefficients; }
    const juce::dsp::IIR::Coefficients<float>& getLowPassCoefficients() const { return *lowPassCoefficients; }

private:
    void design();

    float sampleRate;
    float lowCut = 40.0f;
    float highCut;
    juce::dsp::IIR::Coefficients<float>::Ptr highPassCoefficients;
    juce::dsp::IIR::Coefficients<float>::Ptr lowPassCoefficients;
    std::vector<juce::dsp::IIR::Filter<float>> highPass;
    std::vector<juce::dsp::IIR::Filter<float>> lowPass;
};
} // namespace zuvo::dsp
