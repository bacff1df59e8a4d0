/*
 * Measures RMS and peak for four channels at a time, one per register lane, then unpacks the lanes
 * into the ordinary per-channel vectors.
 */
#include "LevelMeter.h"

#include <cmath>

namespace zuvo::dsp
{
void LevelMeter::processPacked (const PackedBlock& block) noexcept
{
    const auto groups = std::min<std::size_t> (block.numChannels, packedChannels);
    const auto n = block.numSamples;
    if (n == 0 || groups == 0)
        return;

    for (std::size_t g = 0; g < groups; ++g)
    {
        const FloatLanes* x = block.getChannelPointer (static_cast<std::uint32_t> (g));
        FloatLanes sums[4] {}, peaks[4] {};
        std::uint64_t i = 0;
        // Four running sums and peaks take turns over the samples; leftovers go to the first, and
        // all are merged below.
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k)
            {
                sums[k] = sums[k] + x[i + k] * x[i + k];
                peaks[k] = laneMax (peaks[k], laneAbs (x[i + k]));
            }
        for (; i < n; ++i)
        {
            sums[0] = sums[0] + x[i] * x[i];
            peaks[0] = laneMax (peaks[0], laneAbs (x[i]));
        }

        const auto groupSum = (sums[0] + sums[2]) + (sums[1] + sums[3]);
        const auto groupPeak = laneMax (laneMax (peaks[0], peaks[1]), laneMax (peaks[2], peaks[3]));
        const float scale = 1.0f / static_cast<float> (n);
        for (std::size_t lane = 0; lane < laneCount; ++lane)
        {
            packedBuffer1.data()[g * laneCount + lane] = groupPeak.get (lane);
            packedBuffer2.data()[g * laneCount + lane] = std::sqrt (groupSum.get (lane) * scale);
        }
    }

    // prepare already gave both vectors this size, so the resize does not allocate.
    rms.resize (numChannels);
    peak.resize (numChannels);
    // Six channels in two groups fill eight lanes; the last two are not copied.
    for (std::size_t c = 0; c < numChannels && c < groups * laneCount; ++c)
    {
        rms[c] = packedBuffer2.data()[c];
        peak[c] = packedBuffer1.data()[c];
    }
}
} // namespace zuvo::dsp
