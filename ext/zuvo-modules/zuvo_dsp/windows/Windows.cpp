/*
 * Fills a caller's buffer with one of the window shapes, picked by number in fillWindow. The Hann
 * shapes come from a cosine formula and the Hamming, Blackman-Harris and flat top tables from
 * JUCE; a square-root variant is its base shape rooted in place afterwards. createWindow allocates
 * a vector and sends it through the same switch.
 */
#include "Windows.h"

#include "../maths/VectorMaths.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace zuvo::dsp
{
namespace
{
    constexpr float pi = 3.1415927f;

    // The phase starts at -pi, so offset 0 begins at 0: size 4 gives 0, 0.5, 1, 0.5, while offset
    // 0.5 gives about 0.146, 0.854, 0.854, 0.146. Dividing by size rather than size - 1 makes the
    // offset 0 shape periodic.
    void fillHann (float* values, std::uint64_t size, float offset) noexcept
    {
        const auto n = static_cast<float> (size);
        for (std::uint64_t i = 0; i < size; ++i)
            values[i] = 0.5f * std::cos (2.0f * pi * (static_cast<float> (i) + offset) / n - pi) + 0.5f;
    }

    void squareRoot (float* values, std::uint64_t size) noexcept
    {
        VectorMaths::sqrt (values, values, static_cast<int> (size));
    }

    /** JUCE's tables, normalised to a mean of 1. JUCE's formulas divide by N - 1 and so cannot
        describe a single sample; and a degenerate table (a flat top of two samples is all zeros)
        cannot be normalised. Both cases get the only window with a mean of 1 and no shape. */
    void fillJuce (float* values, std::uint64_t size, juce::dsp::WindowingFunction<float>::WindowingMethod method) noexcept
    {
        if (size > 1)
        {
            juce::dsp::WindowingFunction<float>::fillWindowingTables (values, static_cast<size_t> (size), method, true, 0.0f);
            if (std::all_of (values, values + size, [] (float x) { return std::isfinite (x); }))
                return;
        }
        std::fill (values, values + size, 1.0f);
    }
} // namespace

void fillWindow (float* values, std::uint64_t size, std::uint32_t windowType) noexcept
{
    if (values == nullptr || size == 0)
        return;

    using Juce = juce::dsp::WindowingFunction<float>;

    switch (windowType)
    {
        case hann:               fillHann (values, size, 0.0f); break;
        case sqrtHann:           fillHann (values, size, 0.0f); squareRoot (values, size); break;
        case hamming:            fillJuce (values, size, Juce::hamming); break;
        case sqrtHamming:        fillJuce (values, size, Juce::hamming); squareRoot (values, size); break;
        case blackmanHarris:     fillJuce (values, size, Juce::blackmanHarris); break;
        case sqrtBlackmanHarris: fillJuce (values, size, Juce::blackmanHarris); squareRoot (values, size); break;
        case hannShifted:        fillHann (values, size, 0.5f); break;

        case doubledHalfSpectrum:
        {
            // Size 8 puts edge at 5 and yields 1, 2, 2, 2, 2, 1, 0, 0.
            const auto edge = size / 2 + 1;
            for (std::uint64_t i = 0; i < size; ++i)
                values[i] = i <= edge ? 2.0f : 0.0f;
            values[0] = 1.0f;
            // For sizes 1 and 2 edge equals size, so an unguarded write would land past the end.
            if (edge < size)
                values[edge] = 1.0f;
            break;
        }

        case rectangular:        std::fill (values, values + size, 1.0f); break;
        case flatTop:            fillJuce (values, size, Juce::flatTop); break;
        default:                 break;
    }
}

std::vector<float> createWindow (std::uint64_t size, std::uint32_t windowType)
{
    std::vector<float> window (size);
    // The vector starts zeroed, so an unknown type returns all zeros here, whereas fillWindow
    // leaves a caller's buffer as it was.
    fillWindow (window.data(), size, windowType);
    return window;
}
} // namespace zuvo::dsp
