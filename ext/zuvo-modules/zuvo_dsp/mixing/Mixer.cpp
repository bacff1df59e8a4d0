/*
 * Blends dry and wet audio sample by sample while the wet share moves linearly from a start to a
 * target value. A requested share is taken over at the end of a block in which the current fade is
 * complete, so it is heard from the next block on. The bypass variant stores and delays the dry
 * input first, then feeds that copy to the same blend, which needs a push before each mix.
 */
#include "Mixer.h"

#include <algorithm>

namespace zuvo
{
Mixer::Mixer (float rampLengthMilliseconds) : rampLengthMs (rampLengthMilliseconds)
{
    // The sample rate is still 0 here, so the fade length is 1 sample until a rate is set.
    updateRampLength();
}

void Mixer::updateRampLength() noexcept
{
    rampLengthSamples = static_cast<std::uint64_t> (std::max (1.0f, rampLengthMs / 1000.0f * sampleRate));
    // The position must not exceed the length, or the wet share would overshoot its target.
    rampPosition = std::min (rampPosition, rampLengthSamples);
}

void Mixer::prepare (const dsp::ProcessSpec& spec)
{
    sampleRate = static_cast<float> (spec.sampleRate);
    updateRampLength();
}

float Mixer::getCurrentWet() const noexcept
{
    return startWet + static_cast<float> (rampPosition) / static_cast<float> (rampLengthSamples) * (targetWet - startWet);
}

void Mixer::mix (const dsp::ChannelBlock& dry, const dsp::ChannelBlock& wet) noexcept
{
    const auto channels = std::min (dry.numChannels, wet.numChannels);
    const auto n = std::min (dry.numSamples, wet.numSamples);
    const auto startPosition = rampPosition;

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const float* d = dry.getChannelPointer (c);
        float* w = wet.getChannelPointer (c);
        // Each channel restarts from the same position, so the channels fade together.
        auto position = startPosition;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            // From 0 to 1 over 100 samples, position 25 gives g = 0.25: 0.75 of dry plus 0.25 of
            // wet.
            const float g = startWet + static_cast<float> (position) / static_cast<float> (rampLengthSamples) * (targetWet - startWet);
            w[i] = (1.0f - g) * d[i] + g * w[i];
            if (position < rampLengthSamples)
                ++position;
        }
    }

    rampPosition = std::min (rampLengthSamples, startPosition + n);

    if (rampPosition == rampLengthSamples)
    {
        const float requested = requestedWet.load();
        if (requested != targetWet)
        {
            // Starting from the value just reached keeps the wet share continuous when the new
            // fade begins.
            startWet = targetWet;
            targetWet = requested;
            rampPosition = 0;
        }
    }
}

//==================================================================================================
BypassMixer::BypassMixer (int maximumDelayInSamples, float rampLengthMilliseconds)
    : Mixer (rampLengthMilliseconds), dryDelay (std::max (1, maximumDelayInSamples))
{
    dryDelay.setDelay (0.0f);
}

BypassMixer::~BypassMixer() = default;

void BypassMixer::prepare (const dsp::ProcessSpec& spec)
{
    Mixer::prepare (spec);
    maximumBlockSize = spec.maximumBlockSize;
    dryBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
    dryBuffer.clear();
    // Until the next push there is no dry audio, so a mix changes no samples.
    drySamples = 0;
    dryDelay.prepare ({ spec.sampleRate, std::max<std::uint32_t> (1, spec.maximumBlockSize), std::max<std::uint32_t> (1, spec.numChannels) });
}

void BypassMixer::reset()
{
    // The fade position and the stored dry block are kept.
    dryDelay.reset();
}

void BypassMixer::setDryDelay (float samples)
{
    dryDelay.setDelay (std::max (0.0f, samples));
}

void BypassMixer::pushDrySamples (const dsp::ChannelBlock& input) noexcept
{
    const auto channels = std::min<std::uint32_t> (input.numChannels, static_cast<std::uint32_t> (dryBuffer.getNumChannels()));
    drySamples = std::min<std::uint64_t> (input.numSamples, static_cast<std::uint64_t> (dryBuffer.getNumSamples()));

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const float* source = input.getChannelPointer (c);
        float* destination = dryBuffer.getWritePointer (static_cast<int> (c));
        std::copy (source, source + drySamples, destination);

        if (dryDelay.getDelay() > 0.0f)
            for (std::uint64_t i = 0; i < drySamples; ++i)
            {
                // Pushing before popping makes a delay of 3 return the sample pushed three calls
                // earlier; after a reset the first three results are 0.
                dryDelay.pushSample (static_cast<int> (c), destination[i]);
                destination[i] = dryDelay.popSample (static_cast<int> (c));
            }
    }
}

void BypassMixer::mixWetSamples (const dsp::ChannelBlock& wet) noexcept
{
    // Wet samples beyond the stored dry length stay as they are.
    dsp::ChannelBlock dry (dryBuffer.getArrayOfWritePointers(), static_cast<std::uint32_t> (dryBuffer.getNumChannels()), 0, drySamples);
    mix (dry, wet);
}
} // namespace zuvo
