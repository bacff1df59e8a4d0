/*
 * Takes limit changes from any thread and derives a lower and upper pair on the message thread. A
 * change lands in one of two juce::Value members, directly or through the pending atomics and
 * applyPendingLimits. The value's asynchronous callback then runs valueChanged, which keeps the
 * limit that moved and pushes the other one away if needed. Near the ends of the span a fixed pair
 * replaces both.
 */
#include "FrequencyRangeConversionModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// log10 (20): the span runs over the three decades from 20 Hz to 20 kHz.
constexpr double log10Of20 = 1.30103;
constexpr double numDecades = 3.0;
// The least distance between the two limits, as a fraction of the span.
constexpr double minimumDistance = 0.1;

constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;
} // namespace

FrequencyRangeConversionModel::FrequencyRangeConversionModel()
{
    lowerLimit.addListener (this);
    upperLimit.addListener (this);
}

FrequencyRangeConversionModel::~FrequencyRangeConversionModel()
{
    lowerLimit.removeListener (this);
    upperLimit.removeListener (this);
}

void FrequencyRangeConversionModel::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    // The result doubles as a bit in pendingLimits; 0 marks an id that is not ours.
    const int which = id == "general_spectral_lower_limit"   ? pendingLower
                      : id == "general_spectral_upper_limit" ? pendingUpper
                                                             : 0;
    const auto* frequency = std::get_if<float> (&value);

    if (which == 0 || frequency == nullptr)
        return;

    if (movra::CoalescedMessageThreadCall::isMessageThread())
    {
        (which == pendingLower ? lowerLimit : upperLimit) = (double) *frequency;
        return;
    }

    (which == pendingLower ? pendingLowerValue : pendingUpperValue).store (*frequency);
    // The value is stored before its bit is set, so a reader that sees the bit finds that value or
    // a newer one. A burst keeps only the newest value of each limit.
    lastPendingLimit.store (which);
    pendingLimits.fetch_or (which);
    pendingUpdate.request();
}

void FrequencyRangeConversionModel::applyPendingLimits()
{
    // Cleared before the values are read: a change arriving meanwhile sets its bit again and
    // requests another pass.
    const auto pending = pendingLimits.exchange (0);
    const auto last = lastPendingLimit.load();

    // The limit that changed last is applied last, so its rule decides the pair.
    const int order[2] = { last == pendingLower ? (int) pendingUpper : (int) pendingLower, last == pendingLower ? (int) pendingLower : (int) pendingUpper };

    for (const auto which : order)
    {
        // A limit without its bit is skipped, because its stored value may be older than one set
        // directly on the message thread.
        if ((pending & which) == 0)
            continue;

        if (which == pendingLower)
            lowerLimit = (double) pendingLowerValue.load();
        else
            upperLimit = (double) pendingUpperValue.load();
    }
}

void FrequencyRangeConversionModel::valueChanged (juce::Value& value)
{
    const double lower = lowerLimit.getValue();
    const double upper = upperLimit.getValue();

    // JUCE hands the callback a copy of the Value, so the source is compared, not the address.
    range = value.refersToSameSourceAs (lowerLimit) ? rangeForLowerChange (lower, upper)
                                                    : rangeForUpperChange (lower, upper);

    if (onRangeChanged)
        onRangeChanged (range);

    // Counting down lets a listener remove itself in its callback without another being skipped.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->rangeChanged (range);
}

void FrequencyRangeConversionModel::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void FrequencyRangeConversionModel::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

bool FrequencyRangeConversionModel::isValid (Range candidate) noexcept
{
    // NaN fails both comparisons and so counts as invalid.
    auto inSpan = [] (float f) { return f >= (float) lowestFrequency && f <= (float) highestFrequency; };
    return inSpan (candidate.getStart()) && inSpan (candidate.getEnd());
}

double FrequencyRangeConversionModel::positionOfFrequency (double frequency) noexcept
{
    // The floor of 1 keeps the logarithm finite: 0 Hz gives about -0.43.
    return (std::log10 (std::max (frequency, 1.0)) - log10Of20) / numDecades;
}

double FrequencyRangeConversionModel::frequencyOfPosition (double position) noexcept
{
    // Only the top is capped; position -0.1 gives about 10 Hz.
    if (position >= 1.0)
        return highestFrequency;

    return std::pow (10.0, numDecades * position + log10Of20);
}

FrequencyRangeConversionModel::Range FrequencyRangeConversionModel::rangeForLowerChange (double lower, double upper) noexcept
{
    const auto position = positionOfFrequency (lower);

    // Too close to the top for a mid region: the pair keeps the least distance below 20 kHz.
    if (position >= 1.0 - minimumDistance)
        return { (float) std::pow (10.0, 4.00103), (float) highestFrequency };

    // A tenth of the span is 0.3 decades, a factor of about 2: lower 1000 with upper 1500 becomes
    // (1000, 1995).
    const auto minUpper = frequencyOfPosition (position + minimumDistance);
    return { (float) lower, (float) std::max ({ upper, minUpper, lower }) };
}

FrequencyRangeConversionModel::Range FrequencyRangeConversionModel::rangeForUpperChange (double lower, double upper) noexcept
{
    const auto position = positionOfFrequency (upper);

    // Up to about 39.9 Hz there is no room below for the distance, so the lowest pair is returned
    // whatever the inputs.
    if (position <= minimumDistance)
        return { (float) lowestFrequency, (float) std::max (std::pow (10.0, 1.6010301), lowestFrequency) };

    const auto maxLower = frequencyOfPosition (position - minimumDistance);
    // The lower limit only ever moves down here: upper 1000 with lower 800 gives (501, 1000).
    const auto newLower = std::min (lower, maxLower);
    return { (float) newLower, (float) std::max (upper, newLower) };
}

zuvo::Axis FrequencyRangeConversionModel::createAxis()
{
    // The lambdas capture nothing, so the axis may outlive the model.
    return { [] (float position) { return (float) frequencyOfPosition (position); },
             [] (float frequency) { return (float) positionOfFrequency (frequency); },
             false, 10.0f, zuvo::Axis::custom, zuvo::Axis::Range (0.0f, 1.0f) };
}
