#include "DifferenceReadout.h"
#include "TargetViewHelpers.h"

#include <zuvo_utilities/zuvo_utilities.h>

DifferenceReadout::DifferenceReadout (movra::ViewLinkBase& parent, const juce::String& idSuffix)
    : ViewComponentWithRepaintTimer<2, juce::Component> (parent, "DifferenceReadout::" + idSuffix)
{
}

void DifferenceReadout::setValues (float newLevel, float newReference, juce::Colour colour)
{
    queueRepaint (reference, newReference);
    queueRepaint (level, newLevel);
    queueRepaint (valueColour, colour);
}

void DifferenceReadout::setNumberOfDecimals (int n)
{
    auto threshold = 1.0f;
    for (int i = 0; i < n; ++i)
        threshold /= 10.0f;
    plusThreshold = threshold;
    queueRepaint (numDecimals, n);
}

juce::String DifferenceReadout::getValueText() const
{
    // -100 dB is silence: nothing to compare.
    if (! (level - 0.0001f > -100.0f))
        return "-";

    const auto d = level - reference;
    return (d >= plusThreshold ? "+" : "") + juce::String (zuvo::toFixedText ((double) d, numDecimals));
}

void DifferenceReadout::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto half = juce::roundToInt (0.5f * (float) h);
    const auto t = juce::jmin (h, half);

    g.setFont (TargetViewHelpers::styleFont (*this, fontId));

    g.setColour (valueColour);
    g.drawText (getValueText(), juce::Rectangle<int> (0, 0, w, t), juce::Justification::bottomLeft, true);

    const auto b = juce::jmin (h - t, half);
    g.setColour (juce::Colours::white);
    g.drawText (label, juce::Rectangle<int> (0, h - b, w, b), juce::Justification::topLeft, true);
}
