#pragma once

#include "../containers/ChannelBlock.h"
#include "../processing/ProcessSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>

namespace zuvo
{
/** Cross-fades a dry and a wet signal with a linear ramp of a length given in milliseconds.

    The wet amount is asked for from any thread (setWet, setBypassed); the audio thread starts a
    new fade toward it at the end of a block whose fade has finished. prepare and the destructor
    run off the audio thread; mix allocates nothing. */
class Mixer
{
public:
    explicit Mixer (float rampLengthMilliseconds);
    virtual ~Mixer() = default;

    virtual void prepare (const dsp::ProcessSpec& spec);
    virtual void reset() {}

    /** Any thread. */
    void setWet (float wet) noexcept { requestedWet.exchange (wet); }
    void setBypassed (bool bypassed) noexcept { setWet (bypassed ? 0.0f : 1.0f); }
    /** The same as setWet: 0 all dry, 1 all wet. */
    void setMix (float mix) noexcept { setWet (mix); }

    /** Builds a process spec from the three values and prepares with it. */
    void prepare (double rate, std::uint32_t maximumBlockSize, std::uint32_t numChannels) { prepare (dsp::ProcessSpec (rate, maximumBlockSize, numChannels)); }
    void setRampTime (float milliseconds) noexcept
    {
        rampLengthMs = milliseconds;
        updateRampLength();
    }
    void setSampleRate (float rate) noexcept
    {
        sampleRate = rate;
        updateRampLength();
    }

    /** One channel with a ramp position the caller keeps: wet = (1 - g) dry + g wet. */
    void mixChannel (const float* dry, float* wet, std::uint64_t count, std::uint64_t& position) const noexcept
    {
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const float g = startWet + static_cast<float> (position) / static_cast<float> (rampLengthSamples) * (targetWet - startWet);
            wet[i] = (1.0f - g) * dry[i] + g * wet[i];
            if (position < rampLengthSamples)
                ++position;
        }
    }

    /** wet = (1 - g) dry + g wet over the overlapping channels and samples, g following the
        ramp. Audio thread. */
    void mix (const dsp::ChannelBlock& dry, const dsp::ChannelBlock& wet) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    std::uint64_t getRampLengthSamples() const noexcept { return rampLengthSamples; }
    std::uint64_t getRampPosition() const noexcept { return rampPosition; }
    float getTargetWet() const noexcept { return targetWet; }
    float getStartWet() const noexcept { return startWet; }
    /** The wet amount of the next sample. */
    float getCurrentWet() const noexcept;

protected:
    void updateRampLength() noexcept;

    float sampleRate = 0.0f;
    float rampLengthMs;
    std::uint64_t rampPosition = 0;
    std::uint64_t rampLengthSamples = 1;
    std::atomic<float> requestedWet { 0.0f };
    float targetWet = 0.0f;
    float startWet = 0.0f;
};

/** A Mixer that keeps its own copy of the dry input, delayed to match the latency of the wet
    path. pushDrySamples before the wet path runs, mixWetSamples after it. */
class BypassMixer : public Mixer
{
public:
    BypassMixer (int maximumDelayInSamples, float rampLengthMilliseconds);
    ~BypassMixer() override;

    using Mixer::prepare;
    /** Sizes the dry buffer (channels x maximum block size) and prepares the delay line. */
    void prepare (const dsp::ProcessSpec& spec) override;
    /** Clears the delay line. */
    void reset() override;

    /** Message thread, before prepare or between blocks. */
    void setDryDelay (float samples);

    /** Audio thread: copies the block (at most the prepared size) and delays it. */
    void pushDrySamples (const dsp::ChannelBlock& input) noexcept;
    /** Audio thread: mixes the stored dry samples into the wet block. */
    void mixWetSamples (const dsp::ChannelBlock& wet) noexcept;

private:
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> dryDelay;
    std::uint64_t drySamples = 0;
    std::uint32_t maximumBlockSize = 0;
};
} // namespace zuvo
