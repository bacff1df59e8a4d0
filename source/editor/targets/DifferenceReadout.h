#pragma once

#include "../ViewComponentWithRepaintTimer.h"

/** How many dB a region's measured level lies above or below the target's: a signed number over
    the caption "diff", "-" while there is no signal. Values are pushed once per drawn frame and
    the readout repaints from its own timer, at most twice a second. */
class DifferenceReadout : public ViewComponentWithRepaintTimer<2, juce::Component>,
                          public juce::SettableTooltipClient
{
public:
    DifferenceReadout (movra::ViewLinkBase& parent, const juce::String& idSuffix);

    /** Drawing thread. */
    void setValues (float newLevel, float newReference, juce::Colour colour);
    /** Message thread. */
    void setNumberOfDecimals (int n);

    /** The values paint draws, copied as a whole for each paint. */
    struct State
    {
        float reference = 0.0f;
        float level = 0.0f;
        float plusThreshold = 0.1f;
        int numDecimals = 1;
        juce::Colour valueColour { 0xffffffff };
    };

    State getState() const { return readShared (state); }

    /** The number as painted. */
    juce::String getValueText() const { return valueText (getState()); }

    void paint (juce::Graphics& g) override;

    const juce::String label { "diff" };

private:
    static juce::String valueText (const State& shown);

    State state;
};
