#pragma once

#include "ViewComponentWithRepaintTimer.h"

#include <utility>

/** A horizontal bar that shows an interval and/or a marker against a display range, with a text
    at each end and arrows for markers out of range. Values come from the per-frame update and are
    repainted by its own 60 Hz timer. */
class HorizontalLineIndicator : public ViewComponentWithRepaintTimer<60>,
                                public juce::SettableTooltipClient
{
public:
    /** Drawing styles: 0 filled bar, 1 and 5 gradient bars, 2 bracket with out-of-range arrows,
        3 bracket only, 4 marker only. */
    enum Mode { filled = 0, gradient = 1, bracketWithArrows = 2, bracket = 3, markerOnly = 4, reverseGradient = 5 };

    HorizontalLineIndicator (movra::ViewLinkBase& parent, const juce::String& name);

    void setRange (float low, float high);
    void setValues (float low, float high);
    void setMarker (float value);
    void setMarkerColour (juce::Colour colour);
    /** Message thread. */
    void setTexts (const juce::String& left, const juce::String& right);

    /** The single-value form of the stereo views: the marker, repainted only in the bar area. */
    void setValue (float value) { setMarker (value); }
    void setValuePair (std::pair<float, float> pair) { setValues (pair.first, pair.second); }

    /** Sets the style; the stereo modes also set their end texts and range. */
    void setMode (int newMode);

    /** The area a value setter queues: the strip between the end texts in modes 3 and 4. */
    juce::Rectangle<int> getBarArea() const;

    /** The values paint draws: set through the setters above, from the drawing thread or the
        message thread, and copied as a whole for each paint. */
    struct State
    {
        float marker = 0.0f;
        juce::Colour markerColour { 0xffffffff };
        std::pair<float, float> range { 0.0f, 1.0f };
        std::pair<float, float> values { 0.0f, 1.0f };
        std::pair<juce::String, juce::String> texts;
    };

    /** A copy of the current values, taken as paint takes it. */
    State getState() const { return readShared (state); }

    /** x of a value on the bar (for painting and tests). */
    float positionOf (float value) const;
    float positionOf (float value, const State& shown) const;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // Message thread: the font follows the size; the style and the mirroring are configuration
    // the owner sets before the widget is shown, so producers may read them.
    juce::Font font;
    int mode = filled;
    int inverted = 0;

private:
    void drawMarkerLine (juce::Graphics& g, const State& shown) const;
    void drawArrows (juce::Graphics& g, const State& shown, bool below, bool above) const;
    std::pair<float, float> barSpan() const;

    State state;
};

/** A large number with a unit above a label to its right, repainted twice a second. */
class LargeReadoutWithUnitAndLabel : public ViewComponentWithRepaintTimer<2>,
                                     public juce::SettableTooltipClient
{
public:
    LargeReadoutWithUnitAndLabel (movra::ViewLinkBase& parent, const juce::String& name);

    /** Drawing thread. */
    void setValue (float newValue, juce::Colour colour);

    // Message thread, once after construction.
    void setMinimum (float newMinimum) { queueRepaint (state.minimum, newMinimum); }
    void setDecimals (int newDecimals) { queueRepaint (state.decimals, newDecimals); }
    void setUnitColumnFraction (float fraction) { queueRepaint (state.unitColumnFraction, fraction); }
    void setLabel (const juce::String& text) { queueRepaint (state.label, text); }
    void setUnit (const juce::String& text) { queueRepaint (state.unit, text); }

    /** The values paint draws, copied as a whole for each paint. */
    struct State
    {
        float value = 0.0f;
        float minimum = -3.4028235e38f;
        float maximum = 3.4028235e38f;
        float unitColumnFraction = 0.5f;
        int decimals = 1;
        bool showPlusSign = false;
        juce::Colour valueColour { 0xffffffff };
        juce::String label;
        juce::String unit;
    };

    State getState() const { return readShared (state); }

    /** The number as painted: "-" when disabled or outside (minimum, maximum). */
    juce::String getValueText() const;

    void paint (juce::Graphics& g) override;

private:
    juce::String valueText (const State& shown) const;
    static int valueWidth (int width, float unitColumnFraction);

    State state;
};
