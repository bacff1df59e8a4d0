/*
 * Drives a three-value slider with synthetic mouse presses and releases: left steps up, right
 * steps down, both wrap at the ends, and the other button combinations tried leave the value
 * alone. A listener counts drag start and end callbacks, to show that a step is wrapped in one
 * gesture.
 */
#include <editor/ModeSlider.h>

#include <gtest/gtest.h>

namespace
{
// The slider is both the event's component and its originator; the event is a single click with no
// drag.
juce::MouseEvent clickWith (ModeSlider& slider, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &slider, &slider, now, {}, now, 1, false };
}

struct GestureCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { ++started; }
    void sliderDragEnded (juce::Slider*) override { ++ended; }
    int started = 0, ended = 0;
};
} // namespace

TEST (ModeSlider, ClicksStepAndWrapAsOneGestureEach)
{
    ModeSlider slider;
    slider.setRange (0.0, 2.0, 1.0);
    GestureCounter gestures;
    slider.addListener (&gestures);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys both (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);

    struct Step { juce::ModifierKeys mods; double expected; };
    // From 0, left gives 1, 2, then wraps to 0; right wraps to 2, then gives 1. Left and right
    // together, and the middle button, keep 1.
    const Step steps[] = { { left, 1 }, { left, 2 }, { left, 0 }, { right, 2 }, { right, 1 }, { both, 1 }, { middle, 1 } };
    for (const auto& step : steps)
    {
        slider.mouseDown (clickWith (slider, step.mods));
        EXPECT_EQ (slider.findColour (juce::Label::textColourId).getARGB(), 0xffc4c4c4u) << "dimmed while pressed";
        slider.mouseUp (clickWith (slider, step.mods));
        EXPECT_EQ (slider.getValue(), step.expected);
        EXPECT_EQ (slider.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    }
    // Seven clicks, but the last two change nothing and open no gesture.
    EXPECT_EQ (gestures.started, 5);
    EXPECT_EQ (gestures.ended, 5);

    slider.setEnabled (false);
    slider.mouseUp (clickWith (slider, left));
    EXPECT_EQ (slider.getValue(), 1.0) << "a disabled slider ignores clicks";
    // gestures is destroyed before slider, so it is unregistered first.
    slider.removeListener (&gestures);
}
