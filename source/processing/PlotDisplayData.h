#pragma once

#include "QualityCheckController.h"

#include <algorithm>
#include <array>
#include <cstdint>

/** The per-frame display records: plain values, copied by value, levels in dB. A curve holds one
    value per analysis band. */
inline constexpr std::size_t numDisplayBands = 332;
inline constexpr std::size_t numMeterChannels = 6;
inline constexpr std::size_t numReferenceTracks = 8;

using DisplayCurve = std::array<float, numDisplayBands>;

inline DisplayCurve makeDisplayCurve (float value) noexcept
{
    DisplayCurve curve;
    curve.fill (value);
    return curve;
}

/** Curve 1 is drawn filled, curve 2 as outline, curve 3 as the mono-check curve. */
struct SpectrumFrame
{
    DisplayCurve curve1 = makeDisplayCurve (-60.0f);
    DisplayCurve curve2 = makeDisplayCurve (-60.0f);
    DisplayCurve curve3 = makeDisplayCurve (0.0f);
};

/** Channel order C, L, R, Ls, Rs, LFE. The stream fills rms and peak; the display smoothing
    produces peakHold. */
struct MeterLevels
{
    using Group = std::array<float, numMeterChannels>;
    static Group makeGroup (float value) noexcept
    {
        Group group;
        group.fill (value);
        return group;
    }

    Group rms = makeGroup (-100.0f);
    Group peak = makeGroup (-100.0f);
    Group peakHold = makeGroup (-100.0f);
};

/** One frequency region: the measured level against target level +- tolerance. */
struct BandQuality
{
    float level = -100.0f;
    float targetLevel = 0.0f;
    float tolerance = 0.0f;
    bool flag = false;
};

using BandQualityTriple = std::array<BandQuality, 3>;

/** Correlation low, mid, high, overall; then the width ranges (low, high) of the low, mid, high
    region and overall. Every stored width range has high >= low. */
using StereoProperties = std::array<float, 12>;

struct SpectrumPlotData
{
    struct Track
    {
        DisplayCurve curve = makeDisplayCurve (-60.0f);
        std::int32_t colour = -1;
        bool visible = false;
    };

    DisplayCurve zoneCurveA = makeDisplayCurve (-100.0f);
    DisplayCurve zoneCurveB = makeDisplayCurve (-100.0f);
    bool zoneVisible = false;
    std::array<Track, numReferenceTracks> tracks {};
};

/** Everything the editor draws in one frame. */
struct DisplayFrame
{
    StereoProperties stereo {};
    SpectrumFrame spectrum;
    MeterLevels levels;
    BandQualityTriple bandQuality {};
    QualityCheckController::QualityCheckData qualityData;
    SpectrumPlotData plotData;
};

/** Makes every width range of the figures end no earlier than it starts. */
inline void orderWidthRanges (StereoProperties& stereo) noexcept
{
    for (std::size_t low = 4; low < stereo.size(); low += 2)
        stereo[low + 1] = std::max (stereo[low], stereo[low + 1]);
}
