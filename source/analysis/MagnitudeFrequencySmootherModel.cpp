#include "MagnitudeFrequencySmootherModel.h"

#include <algorithm>
#include <cmath>

#include <zuvo_dsp/maths/DecibelMaths.h>
#include <zuvo_dsp/maths/SpectrumKernels.h>

namespace
{
/** The highest band that is filtered on its own; the bands above it repeat it. */
constexpr std::size_t lastIndependentBand = 325;
constexpr float floorDecibels = -100.0f;

template <typename Function>
MagnitudeFrequencySmootherModel::Bands buildCoefficientTable (Function&& f)
{
    MagnitudeFrequencySmootherModel::Bands table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = f (i);
    return table;
}

/** From 0.5 at band 0 toward `limit` with a decay length of 16.25 bands, in float. */
float poleTowards (float limit, std::size_t band) noexcept
{
    const float x = std::exp (-20.0f * static_cast<float> (band) / 325.0f);
    const float t = 1.0f - x;
    return 0.5f * (1.0f - t) + limit * t;
}
} // namespace

const MagnitudeFrequencySmootherModel::Bands MagnitudeFrequencySmootherModel::heavyCoefficients =
    buildCoefficientTable ([] (std::size_t i) { return poleTowards (0.95f, i); });

const MagnitudeFrequencySmootherModel::Bands MagnitudeFrequencySmootherModel::mediumCoefficients =
    buildCoefficientTable ([] (std::size_t i) { return poleTowards (0.8f, i); });

float MagnitudeFrequencySmootherModel::coefficient (int resolution, std::size_t band) noexcept
{
    // Vectors longer than the table keep the pole of its last band.
    band = std::min (band, numBands - 1);
    switch (resolution)
    {
        case 0:  return heavyCoefficients[band];
        case 1:  return mediumCoefficients[band];
        case 2:  return 0.5f;
        default: return 0.0f;
    }
}

void MagnitudeFrequencySmootherModel::smooth (Bands& values, int resolution) noexcept
{
    smooth (values.data(), values.size(), resolution);
}

namespace
{
/** One pass of y[i] = c[i] y[i - step] + (1 - c[i]) x[i] over count values from `first`, in
    the direction of step (+1 or -1), starting from the first value as it is. Four values at a
    time: each block's own part (what the block adds from its inputs) does not depend on the
    value before it, and that value reaches the block's four outputs through the products of
    the poles, so the chain from block to block is one multiply-add per four values rather than
    one per value. */
template <typename Pole>
inline void recursivePass (float* values, std::ptrdiff_t first, std::ptrdiff_t step, std::size_t count, Pole&& pole) noexcept
{
    float carried = values[first];
    std::size_t done = 1;
    std::ptrdiff_t i = first + step;
    for (; done + 4 <= count; done += 4, i += 4 * step)
    {
        float* v[4] = { values + i, values + i + step, values + i + 2 * step, values + i + 3 * step };
        const float c0 = pole (i), c1 = pole (i + step), c2 = pole (i + 2 * step), c3 = pole (i + 3 * step);
        const float own0 = (1.0f - c0) * *v[0];
        const float own1 = c1 * own0 + (1.0f - c1) * *v[1];
        const float own2 = c2 * own1 + (1.0f - c2) * *v[2];
        const float own3 = c3 * own2 + (1.0f - c3) * *v[3];
        const float through1 = c1 * c0, through2 = c2 * through1, through3 = c3 * through2;
        *v[0] = c0 * carried + own0;
        *v[1] = through1 * carried + own1;
        *v[2] = through2 * carried + own2;
        carried = through3 * carried + own3;
        *v[3] = carried;
    }
    for (; done < count; ++done, i += step)
    {
        const float c = pole (i);
        carried = c * carried + (1.0f - c) * values[i];
        values[i] = carried;
    }
}
} // namespace

// With FMA every step above is one instruction.
// Not under ThreadSanitizer: the loader runs the clone's resolver before that runtime is ready.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#endif
void MagnitudeFrequencySmootherModel::smooth (float* values, std::size_t count, int resolution) noexcept
{
    if (values == nullptr || count <= lastIndependentBand + 1)
        return;

    std::fill (values + lastIndependentBand + 1, values + count, values[lastIndependentBand]);

    zuvo::dsp::SpectrumKernels::decibelsToAmplitude (values, values, static_cast<int> (count));

    if (resolution == 2)
    {
        const auto half = [] (std::ptrdiff_t) { return 0.5f; };
        recursivePass (values, 0, 1, count, half);
        recursivePass (values, static_cast<std::ptrdiff_t> (count) - 1, -1, count, half);
    }
    else if (resolution == 0 || resolution == 1)
    {
        const auto* table = resolution == 0 ? heavyCoefficients.data() : mediumCoefficients.data();
        const auto pole = [table] (std::ptrdiff_t i) { return table[std::min (static_cast<std::size_t> (i), numBands - 1)]; };
        recursivePass (values, 0, 1, count, pole);
        recursivePass (values, static_cast<std::ptrdiff_t> (count) - 1, -1, count, pole);
    }

    zuvo::dsp::SpectrumKernels::amplitudeToDecibels (values, values, static_cast<int> (count), floorDecibels);
}

void MagnitudeFrequencySmootherModel::decibelsToLinear (Bands& values) noexcept
{
    zuvo::dsp::DecibelMaths::decibelsToAmplitude (values.data(), values.data(), static_cast<int> (values.size()));
}

void MagnitudeFrequencySmootherModel::linearToDecibels (Bands& values, float floor) noexcept
{
    zuvo::dsp::DecibelMaths::amplitudeToDecibels (values.data(), values.data(), static_cast<int> (values.size()), floor);
}
