#pragma once

#include "../containers/ChannelBlock.h"
#include "../processing/ProcessSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zuvo::dsp
{
/** Changes the level of the mid part against the side part of a stereo signal (a width
    control): left and right are encoded into mid = L + R and side = L - R, each gets its own
    smoothed gain (ramping over 50 ms), and they are decoded back with a factor of 0.5.

    prepare, reset and the gain setters on the message thread while no block runs (the gains
    ramp on the audio thread); process allocates nothing. */
class MidSideGain
{
public:
    static constexpr double defaultRampSeconds = 0.05;

    MidSideGain();

    /** Allocates when the maximum block size changes. */
    void prepare (const ProcessSpec& spec);
    void reset();

    void setMidGain (float gain) noexcept { midGain.setGainLinear (gain); }
    void setSideGain (float gain) noexcept { sideGain.setGainLinear (gain); }
    void setGains (float mid, float side) noexcept
    {
        setMidGain (mid);
        setSideGain (side);
    }

    /** Two-channel blocks only; any other channel count is left untouched. */
    void process (const ChannelBlock& input, const ChannelBlock& output) noexcept;
    /** Assumes two channels in both blocks. */
    void processUnguarded (const ChannelBlock& input, const ChannelBlock& output) noexcept;

    float getMidGain() const noexcept { return midGain.getGainLinear(); }
    float getSideGain() const noexcept { return sideGain.getGainLinear(); }
    bool isRamping() const noexcept { return midGain.isSmoothing() || sideGain.isSmoothing(); }
    const ProcessSpec& getSpec() const noexcept { return spec; }

private:
    ProcessSpec spec;
    juce::dsp::Gain<float> midGain;
    juce::dsp::Gain<float> sideGain;
    juce::AudioBuffer<float> midBuffer;
    juce::AudioBuffer<float> sideBuffer;
};

/** The mid/side gain with the two entry points of a library processor: a context whose audio is
    replaced in place, and one with separate input and output blocks. */
class MidSideGainProcessor
{
public:
    void prepare (const ProcessSpec& spec) { core.prepare (spec); }
    void reset() { core.reset(); }
    void setGains (float mid, float side) noexcept { core.setGains (mid, side); }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    MidSideGain& getCore() noexcept { return core; }

private:
    MidSideGain core;
};
} // namespace zuvo::dsp
