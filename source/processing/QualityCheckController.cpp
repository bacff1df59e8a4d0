/*
 * Turns each frame's stereo and level figures into stored verdicts with a message for every check.
 * The constructor lays out unrated results and the message templates; updateCheck then sends
 * correlation and width through their ramps, while the three levels go unsmoothed to updateLevel.
 * Everything ends in setCheck, which replaces the stored entry. The ramps advance once per
 * updateCheck call, so glide time depends on how often it is called.
 */
#include "QualityCheckController.h"

#include <zuvo_utilities/zuvo_utilities.h>

#include <cmath>

float QualityCheckController::Ramp::step (float newTarget) noexcept
{
    // NaN never equals itself, so it always restarts the glide.
    if (! (newTarget == target))
    {
        // The glide starts at the value last shown, so the output doesn't jump. From 20 to 30 over
        // 200 steps the increment is 0.05.
        target = newTarget;
        if (length > 0)
        {
            remaining = length;
            increment = (newTarget - current) / (float) length;
        }
        else
        {
            current = newTarget;
            remaining = 0;
        }
    }

    if (remaining > 0)
    {
        // The last step returns the target itself, so rounding errors from the repeated additions
        // don't remain.
        current = remaining == 1 ? target : current + increment;
        --remaining;
        return current;
    }
    return target;
}

QualityCheckController::QualityCheckController()
{
    for (int kind = overallCorrelation; kind <= highLevel; ++kind)
        results[kind] = {};

    messages[overallCorrelation] = {
        { good, "The overall correlation looks good!" },
        { tooLow, "The overall correlation seems to low. This might lead to mono compatibility issues." },
    };
    // There is no tooLow template here, so getMessageTemplate throws for that pair.
    messages[lowWidth] = {
        { good, "Width of the Lows looks good!" },
        { tooHigh, "Width of the Lows seems too large." },
    };

    const std::array<std::pair<int, const char*>, 3> regions { { { lowLevel, "Lows" }, { midLevel, "Mids" }, { highLevel, "Highs" } } };
    for (const auto& [kind, name] : regions)
    {
        const std::string region (name);
        messages[kind] = {
            { good, "Level of the " + region + " looks good!" },
            { tooLow, "You could increase the level of the " + region + " by XX dB." },
            { tooHigh, "You could reduce the level of the " + region + " by XX dB." },
        };
    }
}

void QualityCheckController::setCheck (int kind, int verdict, const std::string& message)
{
    results[kind] = { verdict, message };
}

QualityCheckController& QualityCheckController::updateCheck (const std::array<float, 12>& stereo,
                                                             const std::array<RegionFigures, 3>& regions)
{
    const auto correlation = correlationRamp.step (stereo[3]);
    const int correlationVerdict = correlation >= 0.0f ? good : tooLow;
    // An unchanged verdict skips the message copy. The first call always writes, because notRated
    // matches neither verdict.
    if (results[overallCorrelation].verdict != correlationVerdict)
        setCheck (overallCorrelation, correlationVerdict, messages[overallCorrelation][correlationVerdict]);

    // Half the range is rated: limits of -30 and 30 give 30, which is above 20 and heads for
    // tooHigh.
    const auto width = widthRamp.step ((stereo[5] - stereo[4]) * 0.5f);
    const int widthVerdict = width <= 20.0f ? good : tooHigh;
    if (results[lowWidth].verdict != widthVerdict)
        setCheck (lowWidth, widthVerdict, messages[lowWidth][widthVerdict]);

    updateLevel (lowLevel, regions[0]);
    updateLevel (midLevel, regions[1]);
    updateLevel (highLevel, regions[2]);
    return *this;
}

void QualityCheckController::updateLevel (int kind, const RegionFigures& region)
{
    const auto m = region.measuredMean, t = region.targetMean, d = region.toleranceMean;

    auto withAmount = [] (std::string text, float amount)
    {
        if (const auto at = text.find ("XX"); at != std::string::npos)
            text.replace (at, 2, zuvo::toFixedText ((double) amount, 1));
        return text;
    };

    int verdict = good;
    auto message = messages[kind][good];
    // The amount is the distance to the edge of the tolerance, not to the target. With measured
    // -30, target -24 and tolerance 3 the edge is -27, so the text asks for 3 dB. A value exactly
    // on an edge stays good.
    if (m < t - d)
    {
        verdict = tooLow;
        message = withAmount (messages[kind][tooLow], std::abs (t - d - m));
    }
    if (m > d + t)
    {
        verdict = tooHigh;
        message = withAmount (messages[kind][tooHigh], std::abs (d + t - m));
    }
    // Rewritten every frame, so the amount in the text follows the measurement.
    setCheck (kind, verdict, message);
}
