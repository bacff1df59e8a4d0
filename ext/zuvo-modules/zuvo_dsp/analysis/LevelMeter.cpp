#include "LevelMeter.h"

#include "../containers/Listeners.h"
#include "../containers/Vector.h"

namespace zuvo::dsp
{
void LevelMeter::prepare (const ProcessSpec& spec)
{
    if (spec.hasExtraValue (SIMDProcessSpecIds::scalarNumChannels))
    {
        packedChannels = spec.numChannels;
        numChannels = static_cast<std::size_t> (std::max (0, spec.getExtraInt (SIMDProcessSpecIds::scalarNumChannels)));
        packedBuffer1.resize (packedChannels * 4);
        packedBuffer2.resize (packedChannels * 4);
    }
    else
    {
        numChannels = spec.numChannels;
    }

    rms.assign (numChannels, 0.0f);
    peak.assign (numChannels, 0.0f);
}

void LevelMeter::reset() noexcept
{
    std::fill (rms.begin(), rms.end(), 0.0f);
    std::fill (peak.begin(), peak.end(), 0.0f);
}

void LevelMeter::process (const ProcessContextReadOnly<float>& context) noexcept
{
    // A block without samples has no level; measuring it would only produce 0/0.
    if (context.isBypassed || context.getInputBlock().numSamples == 0)
        return;

    measure (context.getInputBlock());
    notify();
}

namespace
{
    /** The mean of the squared samples, summed four at a time in float (four running sums
        combined at the end), so the sum vectorises and is not bound by one addition chain. */
    float meanSquareFourAtATime (const float* x, std::uint64_t n) noexcept
    {
        float lanes[4] = {};
        std::uint64_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (std::uint64_t lane = 0; lane < 4; ++lane)
                lanes[lane] += x[i + lane] * x[i + lane];
        for (; i < n; ++i)
            lanes[0] += x[i] * x[i];
        return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) / static_cast<float> (n);
    }
} // namespace

void LevelMeter::measure (const ChannelBlock& block) noexcept
{
    const auto channels = std::min<std::size_t> (block.numChannels, numChannels);
    const auto length = static_cast<int> (std::min<std::uint64_t> (block.numSamples, static_cast<std::uint64_t> (std::numeric_limits<int>::max())));
    const auto n = static_cast<std::uint64_t> (length);
    const auto channel = [&block] (std::size_t c) { return block.getChannelPointer (static_cast<std::uint32_t> (c)); };

    for (std::size_t c = 0; c < channels; ++c)
        rms[c] = std::sqrt (meanSquareFourAtATime (channel (c), n));

    for (std::size_t c = 0; c < channels; ++c)
        peak[c] = VectorMaths::absolutePeak (channel (c), length);
}

void LevelMeter::notify()
{
    callListenersBackwards (listeners, [this] (Listener& l) { l.levelsMeasured (*this); });

    if (onLevelsMeasured)
        onLevelsMeasured();
}

void LevelMeter::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void LevelMeter::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}
} // namespace zuvo::dsp
