#include "ReferenceFileTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/MagnitudeFrequencySmootherModel.h"

namespace
{
constexpr float floorDecibels = -100.0f;
constexpr float ceilingDecibels = 0.0f;

// Limits from below first, then from above.
float clampLevel (float value) noexcept
{
    return std::min (std::max (value, floorDecibels), ceilingDecibels);
}

bool readsAsPreferenceTrue (const juce::String& key)
{
    // Null only while the manager is being created; the combination then stays unnormalised.
    auto* preferences = zuvo::PreferencesManager::getInstance();
    return preferences != nullptr && preferences->getBool (key);
}

// Scales the amplitudes of the curve so that they add up to one, then returns to dB.
void normalise (BandVector& curve)
{
    MagnitudeFrequencySmootherModel::decibelsToLinear (curve);

    double sum = 0.0;
    for (auto amplitude : curve)
        sum += amplitude;

    if (sum != 0.0)
        for (auto& amplitude : curve)
            amplitude = (float) (amplitude / sum);

    MagnitudeFrequencySmootherModel::linearToDecibels (curve, floorDecibels);
}

// Element indices of the stored form (0 is the version tag).
constexpr int colourIndexElement = 1;
constexpr int meanElement = 4;
constexpr int toleranceElement = 5;

// A stored curve must be complete: the serialisation base would keep the values of the bands a
// shorter list lacks, and a non-finite or out-of-range level would poison every later sum.
bool holdsCompleteCurve (const juce::var& list)
{
    const auto* values = list.getArray();

    if (values == nullptr || values->size() != (int) numAnalysisBands)
        return false;

    for (const auto& value : *values)
    {
        if (! value.isDouble())
            return false;

        const auto number = (double) value;

        if (! std::isfinite (number) || std::abs (number) > (double) std::numeric_limits<float>::max())
            return false;
    }

    return true;
}
} // namespace

ReferenceFileTarget::ReferenceFileTarget()
    : Target (filledBandVector (0.0f), filledBandVector (0.0f))
{
    registerMembers();
}

ReferenceFileTarget::ReferenceFileTarget (const juce::String& newTitle, const BandVector& mean, const BandVector& tolerance)
    : Target (mean, tolerance), title (newTitle)
{
    registerMembers();
}

ReferenceFileTarget::ReferenceFileTarget (const juce::String& newTitle, const BandVector& mean)
    : ReferenceFileTarget (newTitle, mean, filledBandVector (trackTolerance))
{
}

ReferenceFileTarget::ReferenceFileTarget (std::vector<juce::String> titles, std::vector<BandVector> means)
    : ReferenceFileTarget()
{
    juce::String combinedTitle (combinedTitlePrefix.data(), combinedTitlePrefix.size());

    for (const auto& trackTitle : titles)
        combinedTitle << trackTitle << ", ";

    // Trailing separators go, and with them commas and blanks that ended the last title itself.
    title = combinedTitle.trimCharactersAtEnd (", ");

    if (readsAsPreferenceTrue (normalisePreferenceKey))
        for (auto& mean : means)
            normalise (mean);

    for (size_t band = 0; band < numAnalysisBands; ++band)
    {
        // The running extremes start at the edges of the level range, so the envelope of no
        // tracks (or of tracks outside the range) still yields a valid corridor.
        float lowest = ceilingDecibels;
        float highest = floorDecibels;

        for (const auto& mean : means)
        {
            if (mean[band] < lowest)
                lowest = mean[band];

            if (mean[band] > highest)
                highest = mean[band];
        }

        const auto upper = clampLevel (highest + combinationMargin);
        const auto lower = clampLevel (lowest - combinationMargin);
        const auto middle = clampLevel ((upper + lower) * 0.5f);

        ltas[band] = middle;
        std[band] = upper - middle;
    }
}

void ReferenceFileTarget::registerMembers()
{
    addMember (title);
    addMember (ltas);
    addMember (std);
    addMember (colourIndex);
    // Stored as the int of the same 32 bits; the signed and unsigned forms of one type may alias.
    addMember (reinterpret_cast<int&> (colourARGB));
}

std::string_view ReferenceFileTarget::getName() const
{
    return { title.toRawUTF8(), title.getNumBytesAsUTF8() };
}

std::unique_ptr<ReferenceFileTarget> ReferenceFileTarget::createFromVar (const juce::var& stored)
{
    std::unique_ptr<ReferenceFileTarget> target (new ReferenceFileTarget());

    const auto parsed = target->parseVar (stored);

    if (parsed.error.isNotEmpty())
        throw InvalidInputFormatException (parsed.error);

    if (parsed.version == target->getVersion())
    {
        const auto& elements = *stored.getArray();

        for (const auto element : { meanElement, toleranceElement })
            if (! holdsCompleteCurve (elements.getReference (element)))
                throw InvalidInputFormatException ("Curve at index " + juce::String (element) + " must hold "
                                                   + juce::String ((int) numAnalysisBands) + " finite values.");

        // Checked as a number first: converting a forged double beyond int's range is undefined.
        const auto storedColour = (double) elements.getReference (colourIndexElement);

        if (! (storedColour >= -1.0 && storedColour <= 7.0))
            throw InvalidInputFormatException ("Colour index " + juce::String ((int) juce::jlimit (-1.0e9, 1.0e9, std::isfinite (storedColour) ? storedColour : 1.0e9))
                                               + " is out of range.");
    }

    target->restoreFromVar (stored);
    return target;
}
