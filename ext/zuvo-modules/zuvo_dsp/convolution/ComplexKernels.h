#pragma once

#include <complex>
#include <cstdint>

namespace zuvo::dsp
{
/** Element-wise complex products over interleaved (re, im) floats, written as plain float loops
    so that the compiler vectorises them (std::complex's operator* guards every product against
    NaN and stays scalar). */
inline void complexMultiply (const std::complex<float>* a, const std::complex<float>* b, std::complex<float>* out, std::uint64_t n) noexcept
{
    const float* x = reinterpret_cast<const float*> (a);
    const float* y = reinterpret_cast<const float*> (b);
    float* z = reinterpret_cast<float*> (out);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const float re = x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        const float im = x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
        z[2 * i] = re;
        z[2 * i + 1] = im;
    }
}

/** accumulator += a x b */
inline void complexMultiplyAccumulate (const std::complex<float>* a, const std::complex<float>* b, std::complex<float>* accumulator, std::uint64_t n) noexcept
{
    const float* x = reinterpret_cast<const float*> (a);
    const float* y = reinterpret_cast<const float*> (b);
    float* z = reinterpret_cast<float*> (accumulator);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        z[2 * i] += x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        z[2 * i + 1] += x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
    }
}
} // namespace zuvo::dsp
