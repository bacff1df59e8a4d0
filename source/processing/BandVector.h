#pragma once

#include <array>
#include <cstddef>

#include <juce_core/juce_core.h>

/** The product's band layout: 332 bands, band 0 the lowest. */
constexpr size_t numAnalysisBands = 332;

/** Levels or magnitudes of every band, in dB unless said otherwise. */
using BandVector = std::array<float, numAnalysisBands>;

/** The smallest normal float; added to amplitudes so that silence stays finite in dB. */
constexpr float smallestNormalFloat = 1.1754944e-38f;

inline float meanOf (const BandVector& v) noexcept
{
    float sum = 0.0f;
    for (auto x : v)
        sum += x;
    return sum / (float) numAnalysisBands;
}

inline BandVector filledBandVector (float value) noexcept
{
    BandVector v;
    v.fill (value);
    return v;
}

/** Reads a list of exactly 332 finite numbers; false (and out untouched) for anything else. */
bool readBandList (const juce::var& list, BandVector& out);

/** A band vector as a list of 332 doubles. */
juce::var bandListToVar (const BandVector& values);
