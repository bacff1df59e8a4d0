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
    /** Mean squares of two channels at once. Each channel keeps its own single sequential sum,
        so the results are exactly those of Vector::meanSquare; running the two chains side by
        side only halves the time spent waiting on float additions. */
    void meanSquarePair (const float* a, const float* b, std::uint64_t n, float& meanSquareA, float& meanSquareB) noexcept
    {
        float sumA = 0.0f, sumB = 0.0f;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            sumA += a[i] * a[i];
            sumB += b[i] * b[i];
        }
        meanSquareA = sumA / static_cast<float> (n);
        meanSquareB = sumB / static_cast<float> (n);
    }
} // namespace

void LevelMeter::measure (const ChannelBlock& block) noexcept
{
    const auto channels = std::min<std::size_t> (block.numChannels, numChannels);
    const auto length = static_cast<int> (std::min<std::uint64_t> (block.numSamples, static_cast<std::uint64_t> (std::numeric_limits<int>::max())));
    const auto n = static_cast<std::uint64_t> (length);
    const auto channel = [&block] (std::size_t c) { return block.getChannelPointer (static_cast<std::uint32_t> (c)); };

    std::size_t c = 0;
    for (; c + 2 <= channels; c += 2)
    {
        float first = 0.0f, second = 0.0f;
        meanSquarePair (channel (c), channel (c + 1), n, first, second);
        rms[c] = std::sqrt (first);
        rms[c + 1] = std::sqrt (second);
    }
    for (; c < channels; ++c)
    {
        const Vector<const float, VectorViewBase<const float>> view (VectorViewBase<const float> (channel (c), n));
        rms[c] = std::sqrt (view.meanSquare());
    }

    for (c = 0; c < channels; ++c)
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
