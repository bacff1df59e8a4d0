/*
 * Smooths one display frame in place, with state carried from frame to frame in a smoother per
 * curve or level group. The curves go through one-pole steps, a running average or a peak hold,
 * chosen by mode; levels and stereo figures go through the library's smoothers. Each frame must
 * pass exactly once, in order, since every pass advances the state.
 */
#include "PlotSmoothingModels.h"

#include <algorithm>
#include <limits>

void BandSmoother::smoothStep (const DisplayCurve& v, bool silent) noexcept
{
    for (std::size_t i = 0; i < state.size(); ++i)
    {
        float target = silence, c = silenceCoefficient;
        if (! silent)
        {
            const auto x = v[i];
            target = std::max (x, silence);
            // With rise 0.9 a band at -99 and input -20 moves to 0.1 * -99 + 0.9 * -20 = -27.9.
            c = x <= silence ? silenceCoefficient : (x >= state[i] ? rise : fall);
        }
        state[i] = (1.0f - c) * state[i] + c * target;
    }
}

void BandSmoother::process (DisplayCurve& v, bool silent) noexcept
{
    if (rise <= 0.0f || fall <= 0.0f)
        return;

    switch (mode)
    {
        case average:
        {
            const bool anySound = std::any_of (v.begin(), v.end(), [] (float x) { return x >= silence; });
            if (! silent && anySound)
            {
                // The count stops at its maximum instead of wrapping to 0, which would restart the
                // average; from then on the curve is frozen.
                if (averageCount != std::numeric_limits<std::uint32_t>::max())
                {
                    const auto n = (float) averageCount;
                    for (std::size_t i = 0; i < state.size(); ++i)
                        state[i] = (n * state[i] + v[i]) / (n + 1.0f);
                    ++averageCount;
                }
            }
            else
            {
                smoothStep (v, silent);
                // After a silent stretch, whatever is left of the curve counts as one frame of the
                // next average; once fully decayed, the next sound replaces it outright.
                averageCount = std::any_of (state.begin(), state.end(), [] (float y) { return y > silence; }) ? 1u : 0u;
            }
            break;
        }
        case peak:
            for (std::size_t i = 0; i < state.size(); ++i)
            {
                float target = silence, c = fall;
                if (! silent)
                {
                    target = std::max (v[i], silence);
                    // Coefficient 0 holds the peak; only the silent flag lets it fall.
                    c = state[i] < target ? rise : 0.0f;
                }
                state[i] = (1.0f - c) * state[i] + c * target;
            }
            break;
        case smooth:
        default:
            smoothStep (v, silent);
            break;
    }

    v = state;
}

PlotSmoothingModels::PlotSmoothingModels() = default;

void PlotSmoothingModels::process (DisplayFrame& frame)
{
    const bool s = isInactive();

    smootherB.process (frame.spectrum.curve1, s);
    smootherA.process (frame.spectrum.curve2, false);

    auto smoothGroup = [s] (zuvo::DataSmoother& smoother, const MeterLevels::Group& in, MeterLevels::Group& out)
    {
        smoother.process (in, s);
        std::copy_n (smoother.getOutputs().begin(), out.size(), out.begin());
    };
    smoothGroup (levelSmoother1, frame.levels.rms, frame.levels.rms);
    smoothGroup (levelSmoother2, frame.levels.peak, frame.levels.peak);
    // Reads the peaks already smoothed by the line above, so the order of these calls matters.
    smoothGroup (levelPeakHold, frame.levels.peak, frame.levels.peakHold);

    const float coefficient = s ? 0.125f : 0.025f;
    stereoSmoother.setRiseCoefficient (coefficient);
    stereoSmoother.setFallCoefficient (coefficient);
    stereoSmoother.process (frame.stereo, false);
    std::copy_n (stereoSmoother.getOutputs().begin(), frame.stereo.size(), frame.stereo.begin());
    orderWidthRanges (frame.stereo);

    // The sign flips only in the frame; the smoother's state keeps the input's sign for the next
    // pass.
    smootherC.process (frame.spectrum.curve3, s);
    for (auto& value : frame.spectrum.curve3)
        value *= -1.0f;
}
