/*
 * Turns drags, wheel turns and double-clicks into one position and reports each result through the
 * callback at once.
 */
#include "DragableOffset.h"

DragableOffset::DragableOffset (std::function<void (float)> callback) : onPositionChanged (std::move (callback))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void DragableOffset::setPosition (float newPosition)
{
    position = newPosition;
    onPositionChanged (position);
}

void DragableOffset::mouseDown (const juce::MouseEvent&)
{
    // Drags are measured from this value and not from the last event, so rounding errors do not
    // add up.
    dragStartPosition = position;
}

void DragableOffset::mouseDrag (const juce::MouseEvent& event)
{
    const auto h = getHeight();
    // Without a height the division below has no meaning.
    if (h <= 0)
        return;
    const auto dy = juce::jlimit (-h, h, juce::roundToInt (event.position.y - event.mouseDownPosition.y));
    // A drag over the whole strip covers the whole range; Ctrl halves the speed for fine steps.
    const auto factor = event.mods.isCtrlDown() ? 1.0f : 2.0f;
    position = juce::jlimit (-1.0f, 1.0f, dragStartPosition - (float) dy / (float) h * factor);
    onPositionChanged (position);
}

void DragableOffset::mouseDoubleClick (const juce::MouseEvent&)
{
    position = 0.0f;
    onPositionChanged (0.0f);
    dragStartPosition = 0.0f;
}

void DragableOffset::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY lowers the position; from 0.9, a delta of -0.25 gives 1.15, held at 1.
    position = juce::jlimit (-1.0f, 1.0f, position - wheel.deltaY);
    onPositionChanged (position);
}
