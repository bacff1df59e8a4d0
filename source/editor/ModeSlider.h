#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_widgets/zuvo_widgets.h>

/** A click-stepped slider over a small choice parameter: a left click steps up, a right click
    down, each wrapping around, as one complete drag gesture. Its text dims while pressed. */
class ModeSlider : public zuvo::ClickToggleSlider
{
public:
    ModeSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
};
