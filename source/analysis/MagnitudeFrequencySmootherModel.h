#pragma once

#include <array>
#include <cstddef>

/** Smooths a band vector (332 levels in dB) across frequency at the analyzer resolution the user
    chose: on linear amplitudes, a first-order recursive filter once upwards and once downwards,
    so features are not shifted in frequency. The pole grows from 0.5 at the lowest band to a
    limit that depends on the resolution (0 "smooth": 0.95, 1 "medium": 0.8, 2 "detailed": 0.5
    everywhere); any other resolution filters nothing.

    Stateless and allocation-free: safe on the audio thread. */
class MagnitudeFrequencySmootherModel
{
public:
    static constexpr std::size_t numBands = 332;
    using Bands = std::array<float, numBands>;

    /** Smooths in place; values below -100 dB come back as -100 dB. */
    static void smooth (Bands& values, int resolution) noexcept;

    /** The same steps on a vector of at least 327 values (shorter ones are left as they are). */
    static void smooth (float* values, std::size_t count, int resolution) noexcept;

    /** 10^(0.05 v) for every value. */
    static void decibelsToLinear (Bands& values) noexcept;

    /** 20 log10(max(10^(floor / 20), v)) for every value. */
    static void linearToDecibels (Bands& values, float floorDecibels) noexcept;

    /** The pole of band `band` at the resolution (0.5 at "detailed", 0 for no filtering). */
    static float coefficient (int resolution, std::size_t band) noexcept;

    static const Bands heavyCoefficients;
    static const Bands mediumCoefficients;
};
