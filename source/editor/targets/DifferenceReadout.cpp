/*
 * Shows a level difference as text from values pushed by another thread. Setters store what
 * changed in the shared state and report whether a repaint is due; painting then works from one
 * copy of that state. The threshold for the plus sign is derived from the number of decimals, so
 * both are stored in the same step.
 */
#include "DifferenceReadout.h"
#include "TargetViewHelpers.h"

#include <zuvo_utilities/zuvo_utilities.h>

DifferenceReadout::DifferenceReadout (movra::ViewLinkBase& parent, const juce::String& idSuffix)
    : ViewComponentWithRepaintTimer<2, juce::Component> (parent, "DifferenceReadout::" + idSuffix)
{
}

void DifferenceReadout::setValues (float newLevel, float newReference, juce::Colour colour)
{
    // Level, target and colour of one frame reach paint together.
    queueRepaintTogether (getProducerBounds(), [&]
    {
        // Stored through locals because || stops at the first true: written inside the return, a
        // changed colour would skip the other two stores.
        const bool referenceChanged = storeIfChanged (state.reference, newReference);
        const bool levelChanged = storeIfChanged (state.level, newLevel);
        return storeIfChanged (state.valueColour, colour) || referenceChanged || levelChanged;
    });
}

void DifferenceReadout::setNumberOfDecimals (int n)
{
    // One decimal gives 0.1, two give 0.01, and zero or less leaves 1.0.
    auto threshold = 1.0f;
    for (int i = 0; i < n; ++i)
        threshold /= 10.0f;
    queueRepaintTogether (getProducerBounds(), [&]
    {
        // The sign threshold always goes with its number of decimals.
        const bool changed = storeIfChanged (state.numDecimals, n);
        state.plusThreshold = threshold;
        return changed;
    });
}

juce::String DifferenceReadout::valueText (const State& shown)
{
    // -100 dB is silence: nothing to compare.
    if (! (shown.level - 0.0001f > -100.0f))
        return "-";

    const auto d = shown.level - shown.reference;
    // With one decimal, -14 against -16.5 gives d = 2.5 and a plus; d = 0.05 is below 0.1 and gets
    // none.
    return (d >= shown.plusThreshold ? "+" : "") + juce::String (zuvo::toFixedText ((double) d, shown.numDecimals));
}

void DifferenceReadout::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto half = juce::roundToInt (0.5f * (float) h);
    const auto t = juce::jmin (h, half);

    g.setFont (TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId));

    const auto shown = getState();
    g.setColour (shown.valueColour);
    g.drawText (valueText (shown), juce::Rectangle<int> (0, 0, w, t), juce::Justification::bottomLeft, true);

    // The caption takes what the number left: for h = 23, t is 12 and b is 11, so they never
    // overlap.
    const auto b = juce::jmin (h - t, half);
    g.setColour (juce::Colours::white);
    g.drawText (label, juce::Rectangle<int> (0, h - b, w, b), juce::Justification::topLeft, true);
}
