#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zuvo::dsp
{
/** Conversions between linear amplitudes and decibels over whole arrays, written as plain
    branch-free loops the compiler turns into SIMD code. They are accurate to a few units in the
    last place of a float (about 1e-6 dB), far below anything a level display or an average can
    show, and cost a fraction of the C library's log10f and powf per element. */
namespace DecibelMaths
{
    namespace detail
    {
        inline std::uint32_t bitsOf (float x) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            return bits;
        }

        inline float floatOf (std::uint32_t bits) noexcept
        {
            float x;
            std::memcpy (&x, &bits, sizeof (x));
            return x;
        }

        /** log2 of a positive, normal, finite x. */
        inline float log2Positive (float x) noexcept
        {
            const auto bits = bitsOf (x);

            // Split into exponent and a mantissa centred on 1, [sqrt(1/2), sqrt(2)): mantissas
            // above sqrt(2) are halved and the exponent raised. Integer arithmetic instead of
            // branches, so the loops around it stay vectorisable.
            const auto fraction = static_cast<std::int32_t> (bits & 0x007fffffu);
            const auto high = 1 + ((fraction - 0x003504f4) >> 31); // 1 above sqrt(2), else 0
            const auto exponent = static_cast<float> (static_cast<std::int32_t> (bits >> 23) - 127 + high);
            const auto mantissa = floatOf (static_cast<std::uint32_t> ((fraction | 0x3f800000) - (high << 23)));

            // ln(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| <= 0.1716.
            const float t = (mantissa - 1.0f) / (mantissa + 1.0f);
            const float t2 = t * t;
            const float series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));
            return exponent + 2.0f * t * series * 1.44269504f;
        }

        /** 2^y for y in [-126, 127]. */
        inline float exp2Bounded (float y) noexcept
        {
            // Nearest whole number (y + 127.5 is positive, so truncation rounds it down).
            const float whole = static_cast<float> (static_cast<std::int32_t> (y + 127.5f) - 127);
            const float f = (y - whole) * 0.693147181f; // |f| <= 0.3466
            const float poly = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
            const auto scale = floatOf (static_cast<std::uint32_t> (static_cast<std::int32_t> (whole) + 127) << 23);
            return poly * scale;
        }
    } // namespace detail

    /** out[i] = 20 log10(max(in[i], 10^(floorDecibels / 20))). A NaN reads as the floor. */
    inline void amplitudeToDecibels (const float* in, float* out, int n, float floorDecibels) noexcept
    {
        const float minimum = detail::exp2Bounded (floorDecibels * (0.05f * 3.32192809f));
        constexpr float decibelsPerOctave = 6.02059991f; // 20 log10(2)
        constexpr float largest = 3.4028235e38f;
        // Two passes: GCC vectorises the clamp and the logarithm apart, but not fused.
        for (int i = 0; i < n; ++i)
            out[i] = std::min (std::max (minimum, in[i]), largest); // a NaN takes the minimum
        for (int i = 0; i < n; ++i)
            out[i] = decibelsPerOctave * detail::log2Positive (out[i]);
        for (int i = 0; i < n; ++i)
            out[i] = std::max (out[i], floorDecibels); // the floor itself comes out exact
    }

    /** out[i] = 10^(in[i] / 20), for levels between -760 and +760 dB (clamped there). */
    inline void decibelsToAmplitude (const float* in, float* out, int n) noexcept
    {
        constexpr float octavesPerDecibel = 0.05f * 3.32192809f; // log2(10) / 20
        for (int i = 0; i < n; ++i)
            out[i] = std::min (std::max (in[i] * octavesPerDecibel, -126.0f), 126.0f);
        for (int i = 0; i < n; ++i)
            out[i] = detail::exp2Bounded (out[i]);
    }
} // namespace DecibelMaths
} // namespace zuvo::dsp
