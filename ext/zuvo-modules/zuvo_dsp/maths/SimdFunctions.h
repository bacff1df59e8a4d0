#pragma once

#include "../containers/Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>

namespace zuvo::dsp
{
using float4 = FloatLanes;
using int4 = IntLanes;
using double2 = juce::dsp::SIMDRegister<double>;

/** Lane-wise elementary functions on four floats (and a few on two doubles), for code that
    processes four channels or four samples at once. Two families: fast approximations of log2
    and 2^x (relative error about 1e-4), and the single-precision Cephes kernels for ln, exp, sin
    and cos. Every choice is made per lane without branching on the values, so four values cost
    the same whatever their ranges. Stateless; nothing allocates. */
namespace simd
{
    /** Set once at load. */
    extern const float4 zeroVector;
    extern const int4 signMask;
    extern const int4 integerOne;

    float4 fastLog2 (const float4& x) noexcept;
    float4 fastPow2 (const float4& p) noexcept;
    /** 0 where x is 0. */
    float4 fastPow (const float4& x, const float4& y) noexcept;

    /** The sign bit of `sign` with the other bits of `magnitude`. */
    float4 copySign (const float4& magnitude, const float4& sign) noexcept;

    /** Natural logarithm; NaN (all bits set) where x <= 0. */
    float4 log (const float4& x) noexcept;
    float4 log2 (const float4& x) noexcept;
    float4 log10 (const float4& x) noexcept;
    /** The argument is clamped to +-88.37626. */
    float4 exp (const float4& x) noexcept;
    /** exp (y log x); 0 where x is 0, NaN where x < 0. */
    float4 pow (const float4& x, const float4& y) noexcept;
    /** exp (n log |x|) with the sign of x where n is odd; 0 where x is 0. */
    float4 pow (const float4& x, const int4& n) noexcept;
    float4 sin (const float4& x) noexcept;
    float4 cos (const float4& x) noexcept;

    int4 floorToInt (const float4& x) noexcept;
    int4 ceilToInt (const float4& x) noexcept;
    /** Nearest, ties to even. */
    int4 roundToInt (const float4& x) noexcept;
    float4 floor (const float4& x) noexcept;
    float4 ceil (const float4& x) noexcept;
    float4 round (const float4& x) noexcept;

    /** The C library's double routines, lane by lane. */
    double2 sin (const double2& x) noexcept;
    double2 cos (const double2& x) noexcept;
    double2 tan (const double2& x) noexcept;
    double2 asin (const double2& x) noexcept;
    double2 acos (const double2& x) noexcept;
    double2 atan (const double2& x) noexcept;
    double2 exp (const double2& x) noexcept;
    double2 log (const double2& x) noexcept;
    double2 log10 (const double2& x) noexcept;
    double2 sqrt (const double2& x) noexcept;
    double2 cbrt (const double2& x) noexcept;
    double2 pow (const double2& x, const double2& y) noexcept;
} // namespace simd

/** The same kernels on four floats read from a 16-byte aligned block. */
float4 sin4 (const float* values) noexcept;
float4 cos4 (const float* values) noexcept;
/** Both from one range reduction, written to two 16-byte aligned blocks; returns the sines. */
float4 sincos4 (const float* values, float* sines, float* cosines) noexcept;
float4 exp4 (const float* values) noexcept;
float4 log4 (const float* values) noexcept;
} // namespace zuvo::dsp
