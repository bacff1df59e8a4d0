/*
 * Measures the RMS and peak of each channel of a block and reports them. process runs measure and
 * then notify, so listeners read figures that belong to the block just given. prepare fixes how
 * many levels are kept, and both forms of measure stop at that count; the second form takes
 * statistics gathered elsewhere instead of reading samples.
 */
#include "LevelMeter.h"

#include "../containers/Listeners.h"
#include "../containers/Vector.h"
#include "../maths/SpectrumKernels.h"

namespace zuvo::dsp
{
void LevelMeter::prepare (const ProcessSpec& spec)
{
    if (spec.hasExtraValue (SIMDProcessSpecIds::scalarNumChannels))
    {
        // Here the spec counts registers of four channels: six real channels in two registers give
        // eight buffer slots but six levels.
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

bool LevelMeter::measure (const ChannelBlock& block) noexcept
{
    const auto channels = std::min<std::size_t> (block.numChannels, numChannels);
    // The same clamped length goes to the kernel and into the divisor, so the mean covers exactly
    // the samples summed.
    const auto length = static_cast<std::size_t> (std::min<std::uint64_t> (block.numSamples, static_cast<std::uint64_t> (std::numeric_limits<int>::max())));

    // One pass per channel gives the sum of squares, the peak and whether the samples were finite.
    bool allFinite = true;
    for (std::size_t c = 0; c < channels; ++c)
    {
        const auto figures = SpectrumKernels::frameStatistics (block.getChannelPointer (static_cast<std::uint32_t> (c)), length);
        // Samples 3 and 4 sum to 25 when squared, so the RMS is sqrt(12.5), about 3.54, and the
        // peak is 4.
        rms[c] = std::sqrt (figures.sumOfSquares / static_cast<float> (length));
        peak[c] = figures.peak;
        allFinite = allFinite && figures.allFinite;
    }
    return allFinite;
}

// length divides the sums, so it must be above 0 and equal the sample count behind the figures.
bool LevelMeter::measure (const std::vector<SpectrumKernels::FrameStatistics>& figures, std::uint64_t length) noexcept
{
    const auto channels = std::min (figures.size(), numChannels);
    bool allFinite = true;
    for (std::size_t c = 0; c < channels; ++c)
    {
        rms[c] = std::sqrt (figures[c].sumOfSquares / static_cast<float> (length));
        peak[c] = figures[c].peak;
        allFinite = allFinite && figures[c].allFinite;
    }
    return allFinite;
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
