/*
 * Converts frequencies to and from two perceptual scales, and to and from normalised positions in
 * two band layouts, where 0 is the first band and 1 the last. Each layout's range setter stores
 * the band counts and fills a frequency table, so it must run before the position conversions,
 * which divide or multiply by those counts. Most positions are solved by formula; the table is
 * read just for the top interval, whose end is set by a later finishing step.
 */
#include "FrequencyScales.h"

#include "../maths/ConstexprMaths.h"

#include <cmath>

namespace zuvo
{
namespace
{
    constexpr float hzPerMel = 66.666664f;
    // Equals 1000 / hzPerMel to float precision, so the linear and logarithmic branches meet at 1
    // kHz without a jump.
    constexpr float melAtBreak = 15.000001f;
    constexpr float logStepPerMel = 0.06875178f;
} // namespace

float hzToMel (float hz) noexcept
{
    // For example, 6400 Hz gives ln(6.4) / 0.06875178 = 27, plus 15, so mel 42. Zero and negative
    // input takes the linear branch and never reaches the logarithm.
    return hz < 1000.0f ? hz / hzPerMel : std::log (hz / 1000.0f) / logStepPerMel + melAtBreak;
}

float melToHz (float mel) noexcept
{
    return mel < melAtBreak ? hzPerMel * mel : 1000.0f * std::exp ((mel - melAtBreak) * logStepPerMel);
}

float hzToAuditoryRate (float hz) noexcept { return (27.3912f * hz - 89.7986f) / (hz + 2268.8f); }
// The rate must stay below 27.3912, the limit hzToAuditoryRate approaches at high frequencies,
// where the denominator reaches zero.
float auditoryRateToHz (float rate) noexcept { return (2268.8f * rate + 89.7986f) / (27.3912f - rate); }

//==================================================================================================
void LogBandTable::setRange (float lowest, float highest, std::int64_t count, std::int32_t guards)
{
    lowestFrequency = lowest;
    guardBands = guards;
    numBands = std::max<std::int64_t> (3, count);
    // The numBands - 2 entries from lowest to highest have numBands - 3 gaps. With 100 to 1600 Hz
    // and count 11, 8 gaps over 4 octaves give 2 bands per octave, so entry 3 is 200 Hz.
    bandsPerOctave = static_cast<float> (numBands - 3) / std::log2 (highest / lowest);
    frequencies.assign (static_cast<std::size_t> (numBands), 0.0f);
    for (std::int64_t i = 0; i <= numBands - 3; ++i)
        frequencies[static_cast<std::size_t> (i + 1)] = lowest * std::pow (2.0f, static_cast<float> (i) / bandsPerOctave);
}

float LogBandTable::positionToFrequency (float position) const noexcept
{
    const float b = static_cast<float> (numBands - 1) * position;
    // A logarithmic curve cannot reach 0 Hz, so the first interval is a straight line up to
    // lowestFrequency.
    if (b < 1.0f)
        return b * lowestFrequency;
    if (b <= static_cast<float> (numBands - 2))
        return lowestFrequency * std::pow (2.0f, (b - 1.0f) / bandsPerOctave);

    // Table indices here are shifted by guardBands. If the table has no entry at the shifted
    // index, its last value is returned instead.
    const auto below = static_cast<std::size_t> (guardBands + numBands - 2);
    if (below + 1 >= frequencies.size())
        return frequencies.empty() ? 0.0f : frequencies.back();
    return frequencies[below] + (b - static_cast<float> (numBands - 2)) * (frequencies[below + 1] - frequencies[below]);
}

float LogBandTable::frequencyToPosition (float frequency) const noexcept
{
    const float b = frequency < lowestFrequency ? frequency / lowestFrequency : std::log2 (frequency / lowestFrequency) * bandsPerOctave + 1.0f;
    return b / static_cast<float> (numBands - 1);
}

//==================================================================================================
void LinLogBandTable::setFrequencyRange (float transition, float upper, std::int32_t semitones, std::int32_t bandsPerStep)
{
    semitonesPerOctave = semitones;
    bandsPerSemitone = bandsPerStep;
    transitionFrequency = transition;
    const auto steps = static_cast<float> (semitones * bandsPerStep);

    numLinearBands = static_cast<std::int32_t> (detail::linearBandCount (transition, steps));
    const auto numLog = std::max<std::int64_t> (0, detail::logarithmicBandCount (transition, upper, steps));
    // The extra one is the last entry, which stays 0 here.
    numBands = numLog + 1 + numLinearBands;

    frequencies.assign (static_cast<std::size_t> (numBands), 0.0f);
    const float linearStep = transition / static_cast<float> (numLinearBands);
    for (std::int32_t i = 0; i < numLinearBands; ++i)
        frequencies[static_cast<std::size_t> (i)] = static_cast<float> (i) * linearStep;
    // Starts at exactly the transition frequency, one step after the final linear band.
    for (std::int64_t i = 0; i < numLog; ++i)
        frequencies[static_cast<std::size_t> (numLinearBands + i)] = transition * std::pow (2.0f, static_cast<float> (i) / steps);
}

float LinLogBandTable::frequencyToPosition (float frequency) const noexcept
{
    const auto steps = static_cast<float> (semitonesPerOctave * bandsPerSemitone);
    // With 12 x 4 steps, one octave above the transition lies 48 bands after numLinearBands.
    const float band = frequency >= transitionFrequency ? std::log2 (frequency / transitionFrequency) * steps + static_cast<float> (numLinearBands)
                                                        : frequency / (transitionFrequency / static_cast<float> (numLinearBands));
    return band / static_cast<float> (numBands - 1);
}

float LinLogBandTable::positionToFrequency (float position) const noexcept
{
    const auto steps = static_cast<float> (semitonesPerOctave * bandsPerSemitone);
    const float band = position * static_cast<float> (numBands - 1);
    if (band < static_cast<float> (numLinearBands))
        return transitionFrequency / static_cast<float> (numLinearBands) * band;
    if (band <= static_cast<float> (numBands - 2) || frequencies.size() < 2)
        return transitionFrequency * std::pow (2.0f, (band - static_cast<float> (numLinearBands)) / steps);

    // The last entry need not lie on the logarithmic curve, so the top interval is interpolated
    // between the two stored values.
    const auto n = static_cast<std::size_t> (numBands);
    const float below = frequencies[n - 2], top = frequencies[n - 1];
    return below + (band - static_cast<float> (numBands - 2)) * (top - below);
}

//==================================================================================================
void setLastBandToNyquist (BandLimitedLinLogBandGenerator& generator, double sampleRate)
{
    // The upper frequency is swapped just for the finishing call, then restored so the generator
    // keeps its configured range.
    const auto upper = generator.upperFrequency;
    generator.upperFrequency = static_cast<float> (sampleRate / 2.0);
    generator.finaliseBands();
    generator.upperFrequency = upper;
}
} // namespace zuvo
