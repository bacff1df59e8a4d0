#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip left of the plot that carries the level scale. Dragging it, turning the wheel over
    it or double-clicking it moves a position between -1 (no shift) and 1 (the largest shift); 0
    is the middle. It draws nothing: its owner draws the scale clipped to it. Message thread. */
class DragableOffset : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    explicit DragableOffset (std::function<void (float)> onPositionChanged);

    /** Stores the position and reports it, as a drag would. */
    void setPosition (float newPosition);
    float getPosition() const noexcept { return position; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** Called with every new position. */
    std::function<void (float)> onPositionChanged;

private:
    float dragStartPosition = 0.0f;
    float position = 0.0f;
};
