#pragma once

#include "PlotDisplayData.h"

#include <zuvo_dsp/zuvo_dsp.h>

#include <atomic>
#include <cstdint>

/** Per-band smoothing of a displayed curve, one state per band starting at -99 dB (the display's
    silence). Mode 0 smooths, 1 averages, 2 holds peaks. Does nothing while rise or fall is 0 or
    below, so a smoother can be switched off by its coefficients. One thread. */
struct BandSmoother
{
    enum Mode : std::int32_t { smooth = 0, average = 1, peak = 2 };
    static constexpr float silence = -99.0f;

    BandSmoother (float riseCoefficient = 0.85f, float fallCoefficient = 0.1f, float silenceCoefficientToUse = 0.12f) noexcept
        : rise (riseCoefficient), fall (fallCoefficient), silenceCoefficient (silenceCoefficientToUse)
    {
        state.fill (silence);
    }

    /** Smooths v in place; with silent set every band moves toward silence whatever its input. */
    void process (DisplayCurve& v, bool silent) noexcept;

    float rise;
    float fall;
    float silenceCoefficient;
    std::int32_t mode = smooth;
    DisplayCurve state;
    std::uint32_t averageCount = 0;

private:
    void smoothStep (const DisplayCurve& v, bool silent) noexcept;
};

using SpectrumSmoother = BandSmoother;

/** The stereo figures' smoother; the frame step sets its coefficients every frame. */
class StereoPropertySmoothingModel : public zuvo::DataSmoother
{
public:
    StereoPropertySmoothingModel() : zuvo::DataSmoother (0.0f, 0.0f, 0.0f, 0.0f) { reset (12, 0.0f); }
    ~StereoPropertySmoothingModel() override = default;
};

/** The display smoothing applied to every frame before it is drawn. `inactive` (processing
    paused) is written on the message thread and read by the frame step: the curves and levels
    then glide toward silence and the stereo figures settle five times faster. */
class PlotSmoothingModels
{
public:
    PlotSmoothingModels();

    /** The drawing thread, once per frame, in place. Allocation-free after the first frame. */
    void process (DisplayFrame& frame);

    void setInactive (bool isInactive) noexcept { inactive.store (isInactive, std::memory_order_relaxed); }
    bool isInactive() const noexcept { return inactive.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> inactive { false };
    BandSmoother smootherA { 0.4f, 0.4f, 0.8f };    // curve 2: the average, never decays
    BandSmoother smootherB { 0.9f, 0.05f, 0.1f };   // curve 1: the current spectrum
    BandSmoother smootherC { 0.04f, 0.016f, 0.032f }; // curve 3: the mono difference
    zuvo::DataSmoother levelSmoother1 { 0.95f, 0.15f, -100.0f, 30.0f };
    zuvo::DataSmoother levelSmoother2 { 0.95f, 0.15f, -100.0f, 30.0f };
    zuvo::PeakHold levelPeakHold { 0.95f, 0.15f, -100.0f, 30.0f, 100 };
    StereoPropertySmoothingModel stereoSmoother;
};

using PlotSmoothingModel = PlotSmoothingModels;
