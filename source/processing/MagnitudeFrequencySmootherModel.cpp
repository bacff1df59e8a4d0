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

// The two passes are chains of dependent multiply-adds: with FMA each step is one instruction.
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

    if (resolution >= 0 && resolution <= 2)
    {
        // Each pass is one chain of dependent steps; the running value stays in a register
        // rather than making a round trip through memory at every band.
        const auto* table = resolution == 0 ? heavyCoefficients.data() : mediumCoefficients.data();
        const auto c = [&] (std::size_t i) { return resolution == 2 ? 0.5f : table[std::min (i, numBands - 1)]; };

        float previous = values[0];
        for (std::size_t i = 1; i < count; ++i)
        {
            const float ci = c (i);
            previous = ci * previous + (1.0f - ci) * values[i];
            values[i] = previous;
        }

        float next = values[count - 1];
        for (std::size_t i = count - 1; i-- > 0;)
        {
            const float ci = c (i);
            next = ci * next + (1.0f - ci) * values[i];
            values[i] = next;
        }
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
