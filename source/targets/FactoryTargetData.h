#pragma once

#include <array>

/** The sixteen factory targets' curves, in key order (0 "Universal" ... 15 "Speech Low"). */
namespace FactoryTargetData
{
constexpr int numTargets = 16;
constexpr int numBands = 332;

struct CurveSet
{
    const char* name;
    std::array<float, numBands> mean;      // dB per band
    std::array<float, numBands> tolerance; // half-width of the corridor in dB
};

extern const CurveSet curves[numTargets];
} // namespace FactoryTargetData
