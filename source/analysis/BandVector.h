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

/** The sum of n values in eight running sums (value i in sum i mod 8) added pairwise at the end:
    one chain of additions would make every frame wait on 332 dependent steps. */
inline float sumOf (const float* values, size_t n) noexcept
{
    float lanes[8] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t lane = 0; lane < 8; ++lane)
            lanes[lane] += values[i + lane];
    for (; i < n; ++i)
        lanes[i % 8] += values[i];
    return ((lanes[0] + lanes[4]) + (lanes[2] + lanes[6])) + ((lanes[1] + lanes[5]) + (lanes[3] + lanes[7]));
}

inline float meanOf (const BandVector& v) noexcept
{
    return sumOf (v.data(), v.size()) / (float) numAnalysisBands;
}

inline BandVector filledBandVector (float value) noexcept
{
    BandVector v;
    v.fill (value);
    return v;
}

/** Reads a list of exactly 332 finite numbers; false (and out untouched) for anything else. */
bool readBandList (const juce::var& list, BandVector& out);

/** A whole number from a stored state: its value for an int, an int64 or a finite double within
    ±2^62, and -1 for anything else (a string, a NaN, a double too large to convert), so restores
    that refuse negative numbers keep their current value. */
int64_t readStoredWholeNumber (const juce::var& value);

/** A band vector as a list of 332 doubles. */
juce::var bandListToVar (const BandVector& values);
