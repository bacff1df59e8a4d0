#pragma once

#include "LookAndFeel_ArvoQuintel.h"

#include <zuvo_dragables/zuvo_dragables.h>
#include <zuvo_widgets/zuvo_widgets.h>

/** A vertical line with its frequency written across it, dragged left or right over the spectrum
    to set one of the two cross-over frequencies. Its anchor is its centre, and it remembers the
    normalised position of every move, so a new layout puts it back on the same frequency. Only
    the label band and the middle half of its width take clicks; the rest reaches the plot below.
    Message thread only. */
class FrequencyDragLine : public zuvo::Dragable,
                          public zuvo::MouseHoverListener
{
public:
    static constexpr int lineColourId = LookAndFeel_ArvoMeters::lightGreyColourId;

    FrequencyDragLine();

    /** The normalised position of a frequency on the 20 Hz .. 20 kHz span (below 1 Hz counts as
        1 Hz), and back; 20 kHz from position 1 on. */
    static float positionOfFrequency (float frequency) noexcept;
    static float frequencyOfPosition (float position) noexcept;

    /** The text shown for a frequency: whole hertz below 1 kHz, else kilohertz with one decimal. */
    static juce::String frequencyText (float frequency);

    /** The text the line shows now, for the frequency it stands at. */
    juce::String getText() const;

    /** Moves the line to the frequency; with notify its move listeners (and so the parameter
        attachment) hear of it. The frequency is remembered even where the movement path stops
        the line. */
    void setFrequency (float frequency, bool notify);

    /** Re-applies the remembered position in a new movement area and path without notifying. */
    void placeIn (juce::Rectangle<int> area, juce::Rectangle<int> path);

    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept { return font; }

    /** The band across the line that holds the frequency text. */
    juce::Rectangle<int> getLabelBounds() const;

    bool isHovering() const noexcept { return hovering; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void mouseHoverChanged (bool isHovering) override;

private:
    juce::Font font;
    bool hovering = false;
};
