/*
 * Adds press feedback and a hover frame to a click-stepped slider, leaving the stepping itself to
 * the base class's mouseUp.
 */
#include "ModeSlider.h"

ModeSlider::ModeSlider() : zuvo::ClickToggleSlider ({}, 1.0)
{
}

void ModeSlider::mouseDown (const juce::MouseEvent&)
{
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff).darker (0.3f));
}

void ModeSlider::mouseUp (const juce::MouseEvent& event)
{
    // Restored before the early return below, so the text does not stay dim after a two-button
    // click.
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff));

    // A click with both buttons says neither direction: it changes nothing.
    if (event.mods.isLeftButtonDown() && event.mods.isRightButtonDown())
        return;
    zuvo::ClickToggleSlider::mouseUp (event);
}

void ModeSlider::paint (juce::Graphics& g)
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // A touch has no hover, so it counts only while dragging; a pointer over a child component
        // counts as over the slider.
        if ((under == this || isParentOf (under)) && (source.isDragging() || ! source.isTouch()))
        {
            g.setColour (findColour (juce::TextButton::buttonColourId));
            g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, juce::jmax ((float) getWidth() - 2.0f, 0.0f),
                                                juce::jmax ((float) getHeight() - 2.0f, 0.0f)), 2.0f);
            return;
        }
    }
}
