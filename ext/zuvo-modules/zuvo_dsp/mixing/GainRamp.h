#pragma once

#include "../containers/ChannelBlock.h"
#include "Mixer.h"

#include <atomic>
#include <cstdint>

namespace zuvo
{
/** A ramp time in milliseconds turned into samples (at least 1), published atomically so that
    the audio thread can read it while another thread changes the time. */
class RampTime
{
public:
    RampTime (float sampleRate = 0.0f, float milliseconds = 0.0f) noexcept;
    void setSampleRate (float rate) noexcept;
    void setRampTime (float milliseconds) noexcept;
    std::int32_t getRampSamples() const noexcept { return rampSamples.load(); }

private:
    void recompute() noexcept;
    float sampleRate, rampTimeMs;
    std::atomic<std::int32_t> rampSamples { 1 };
};

/** A gain that moves linearly to every new value over a fixed number of samples. Audio thread;
    setGain may be called between blocks by the same thread. */
class GainRamp
{
public:
    explicit GainRamp (std::int32_t rampLengthSamples = 1, float initialGain = 1.0f) noexcept
        : rampLength (rampLengthSamples), requestedGain (initialGain), targetGain (initialGain), currentGain (initialGain)
    {
    }

    void setGain (float g) noexcept { requestedGain = g; }
    void setRampLength (std::int32_t samples) noexcept { rampLength = samples; }
    float getCurrentGain() const noexcept { return currentGain; }

    void process (const dsp::ChannelBlock& source, const dsp::ChannelBlock& destination) noexcept;
    /** `isClear` marks a buffer known to be silent: nothing is multiplied, the ramp advances. */
    void processInPlace (const dsp::ChannelBlock& buffer, bool isClear = false) noexcept;

private:
    std::int32_t rampLength;
    float requestedGain, targetGain, currentGain;
    std::int32_t remainingSteps = 0;
};

/** A mixer that starts all wet with a 20 ms ramp and keeps its own undelayed dry copy. */
class DryWetMixer : public BypassMixer
{
public:
    DryWetMixer() : BypassMixer (1, 20.0f)
    {
        setWet (1.0f);
        targetWet = startWet = 1.0f;
    }
};
} // namespace zuvo
