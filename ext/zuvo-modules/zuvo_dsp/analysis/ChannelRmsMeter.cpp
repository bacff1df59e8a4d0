/*
 * Measures the RMS of each channel of a block with rms from LevelUtilities, averages the results
 * and then notifies the listeners.
 */
#include "ChannelRmsMeter.h"

#include "../containers/Listeners.h"
#include "LevelUtilities.h"

namespace zuvo::dsp
{
void ChannelRmsMeter::prepare (const ProcessSpec& spec)
{
    levels.assign (spec.numChannels, 0.0f);
    meanLevel = 0.0f;
}

void ChannelRmsMeter::reset() noexcept
{
    std::fill (levels.begin(), levels.end(), 0.0f);
    meanLevel = 0.0f;
}

void ChannelRmsMeter::process (const ChannelBlock& block) noexcept
{
    const auto channels = std::min<std::size_t> (levels.size(), block.numChannels);
    float sum = 0.0f;
    for (std::size_t c = 0; c < channels; ++c)
    {
        levels[c] = rms (block.getChannelPointer (static_cast<std::uint32_t> (c)), block.numSamples);
        sum += levels[c];
    }
    // The divisor is the prepared channel count, so two channels at 0.5 in a meter prepared for
    // four give 0.25.
    meanLevel = levels.empty() ? 0.0f : sum / static_cast<float> (levels.size());
    callListenersBackwards (listeners, [this] (Listener& l) { l.rmsMeasured (*this); });
}
} // namespace zuvo::dsp
