/*
 * Builds the table of band frequencies and converts between a frequency and its normalised
 * position on that scale. Setting the range fills the table but leaves its last entry at 0;
 * finaliseBands then puts the upper frequency there and adds the guard bands, which move every
 * band up by the guard count. The conversions use the counts and the transition frequency, and
 * positionToFrequency reads the table just for the topmost interval, so that part needs the
 * finalised layout.
 */
#include "BandGenerator.h"

#include "../maths/ConstexprMaths.h"

#include <cmath>

namespace zuvo
{
void BandLimitedLinLogBandGenerator::setFrequencyRange (float transition, float upper)
{
    upperLimit = upper;
    upperFrequency = upper;
    transitionFrequency = transition;
    semitonesPerOctave = 12;
    bandsPerSemitone = 4;

    // A range that describes no bands (not positive, upside down, not finite) gives an empty layout.
    if (! (transition > 0.0f && upper > transition && std::isfinite (upper)))
    {
        // A NaN in either argument fails the comparisons and lands here too; finaliseBands then
        // leaves the empty table alone.
        numLinearBands = 0;
        numBands = 0;
        bandFrequencies.clear();
        return;
    }

    // The counts come from the library's own float maths so that they are the same on every
    // platform: 69 and 262 for 500 Hz and 22 kHz.
    numLinearBands = static_cast<std::int32_t> (detail::linearBandCount (transition, 48.0f));
    const auto numLog = static_cast<std::size_t> (std::max<std::int64_t> (0, detail::logarithmicBandCount (transition, upper, 48.0f)));
    // The extra one is the band at the upper frequency: 262 + 1 + 69 = 332.
    numBands = numLog + 1 + static_cast<std::size_t> (std::max (0, numLinearBands));

    bandFrequencies.assign (numBands, 0.0f);

    const float linearStep = transition / static_cast<float> (numLinearBands);
    for (std::int32_t i = 0; i < numLinearBands; ++i)
        bandFrequencies[static_cast<std::size_t> (i)] = static_cast<float> (i) * linearStep;

    const auto stepsPerOctave = static_cast<float> (bandsPerSemitone * semitonesPerOctave);
    // Step 0 lands exactly on the transition frequency, so the linear loop stops one step short of
    // it.
    for (std::size_t i = 0; i < numLog; ++i)
        bandFrequencies[static_cast<std::size_t> (numLinearBands) + i] = transition * std::pow (2.0f, static_cast<float> (i) / stepsPerOctave);
}

float BandLimitedLinLogBandGenerator::frequencyToPosition (float frequency) const
{
    // With 500 Hz and 22 kHz, 1000 Hz is one octave up: band 48 + 69 = 117, position 117 / 331,
    // about 0.353.
    const float band = frequency >= transitionFrequency
                           ? std::log2 (frequency / transitionFrequency) * static_cast<float> (semitonesPerOctave * bandsPerSemitone)
                                 + static_cast<float> (numLinearBands)
                           : frequency / (transitionFrequency / static_cast<float> (numLinearBands));
    return band / static_cast<float> (numBands - 1);
}

float BandLimitedLinLogBandGenerator::positionToFrequency (float position) const
{
    const auto n = numBands;
    const float band = position * static_cast<float> (n - 1);

    if (band < static_cast<float> (numLinearBands))
        return (transitionFrequency / static_cast<float> (numLinearBands)) * band;

    if (band <= static_cast<float> (n - 2))
        return transitionFrequency * std::pow (2.0f, (band - static_cast<float> (numLinearBands))
                                                        / static_cast<float> (semitonesPerOctave * bandsPerSemitone));

    // The last interval: between the two highest bands, which the log formula does not describe
    // because the last band sits at the upper frequency.
    const auto g = static_cast<std::size_t> (bandsPerSemitone);
    // Before finalising, the table lacks the guard offset used below, so the upper frequency is
    // the answer.
    if (bandFrequencies.size() < n + g || n + g < 2)
        return upperFrequency;
    const float below = bandFrequencies[n + g - 2];
    const float top = bandFrequencies[n + g - 1];
    return below + (band - static_cast<float> (n - 2)) * (top - below);
}

void BandLimitedLinLogBandGenerator::finaliseBands()
{
    const auto n = numBands;
    const auto g = static_cast<std::size_t> (bandsPerSemitone);

    if (n >= 2 && bandFrequencies.size() == n)
    {
        // Must precede the guards: the upper ones continue the distance between the last two
        // bands.
        bandFrequencies.back() = upperFrequency;
        addGuardBands (bandsPerSemitone);
    }
    else if (n >= 2 && bandFrequencies.size() == n + 2 * g)
    {
        // A repeated call finds the guards present and refreshes the top only; inserting again
        // would shift the bands. The lower guards depend on the first two bands alone.
        bandFrequencies[n + g - 1] = upperFrequency;
        appendLinearEdges ({ bandFrequencies.data() + n + g, g }, static_cast<int> (n + g - 1), bandsPerSemitone);
    }
}

void BandLimitedLinLogBandGenerator::addGuardBands (int count)
{
    if (count <= 0 || bandFrequencies.size() < 2)
        return;

    const auto g = static_cast<std::size_t> (count);
    // Both sets are computed before either insertion, since inserting at the front moves the
    // entries they are derived from.
    std::vector<float> lower (g), upper (g);
    prependLinearEdges ({ lower.data(), g }, count);
    appendLinearEdges ({ upper.data(), g }, static_cast<int> (bandFrequencies.size() - 1), count);

    bandFrequencies.insert (bandFrequencies.begin(), lower.begin(), lower.end());
    bandFrequencies.insert (bandFrequencies.end(), upper.begin(), upper.end());
}

void BandLimitedLinLogBandGenerator::appendLinearEdges (VectorViewBase<float> view, int index, int count) const noexcept
{
    // The index must be at least 1, because the entry before it is read.
    const auto i = static_cast<std::size_t> (index);
    const float last = bandFrequencies[i];
    const float spacing = last - bandFrequencies[i - 1];
    for (int k = 0; k < count && static_cast<std::uint64_t> (k) < view.size(); ++k)
        view[static_cast<std::uint64_t> (k)] = last + static_cast<float> (k + 1) * spacing;
}

void BandLimitedLinLogBandGenerator::prependLinearEdges (VectorViewBase<float> view, int count) const noexcept
{
    // Values ascend towards the first band: a first step of about 7.25 Hz and four guards give
    // roughly -29, -21.7, -14.5 and -7.2 Hz.
    const float first = bandFrequencies[0];
    const float spacing = bandFrequencies[1] - first;
    for (int i = 0; i < count && static_cast<std::uint64_t> (i) < view.size(); ++i)
        view[static_cast<std::uint64_t> (i)] = first - static_cast<float> (count - i) * spacing;
}
} // namespace zuvo
