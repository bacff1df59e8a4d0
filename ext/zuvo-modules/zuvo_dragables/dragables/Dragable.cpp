/*
 * Turns mouse events into constrained movement of a component and keeps its pixel bounds and its
 * normalised position in step. Direct mouse handling, group events and drags begun elsewhere all
 * end in the same press, drag and release steps. A drag step proposes an anchor point, which is
 * constrained, stored as a normalised position, applied to the bounds and then reported. Applying
 * the bounds comes back in through moved(), which derives the normalised position again. Changes
 * of area, anchor mode or constrainer reapply the stored normalised position, so that value
 * carries the place across them.
 */
namespace zuvo
{
//==============================================================================
ComponentGroup::~ComponentGroup()
{
    const juce::ScopedLock sl (lock);
    for (auto& member : members)
    {
        if (auto* d = member.getComponent())
        {
            // Undoes what addComponent did, so that a member outliving the group handles its own
            // mouse events again.
            d->removeMouseListener (this);
            d->setMouseInteractionEnabled (true);
        }
    }
    members.clear();
}

// Membership only makes the dragable a source of events. To follow the group's drags it must also
// be registered through addListener, since its own mouse handling is switched off here. Null and
// repeated additions are ignored, which keeps the mouse listener registered once per member.
void ComponentGroup::addComponent (Dragable* dragable)
{
    const juce::ScopedLock sl (lock);
    if (dragable == nullptr || std::find (members.begin(), members.end(), dragable) != members.end())
        return;

    members.emplace_back (dragable);
    dragable->addMouseListener (this, false);
    dragable->setMouseInteractionEnabled (false);
}

void ComponentGroup::removeComponent (Dragable* dragable)
{
    const juce::ScopedLock sl (lock);
    const auto found = std::find (members.begin(), members.end(), dragable);
    // A dragable that is not a member keeps its mouse interaction flag as it is.
    if (found == members.end())
        return;

    members.erase (found);
    dragable->removeMouseListener (this);
    dragable->setMouseInteractionEnabled (true);
}

bool ComponentGroup::containsComponent (Dragable* dragable) const
{
    const juce::ScopedLock sl (lock);
    return std::find (members.begin(), members.end(), dragable) != members.end();
}

void ComponentGroup::addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
void ComponentGroup::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void ComponentGroup::mouseDown (const juce::MouseEvent& event)
{
    // Running from the last listener to the first means that one which removes itself during its
    // callback does not make the loop skip another.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->groupMouseDown (event);
}

void ComponentGroup::mouseUp (const juce::MouseEvent& event)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->groupMouseUp (event);
}

// Dragable does not override groupMouseWheelMove, and a member's own wheel handling is off while
// its interaction is disabled. The wheel over a member therefore acts only through listeners that
// override this callback.
void ComponentGroup::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->groupMouseWheelMove (event, wheel);
}

void ComponentGroup::mouseDrag (const juce::MouseEvent& event)
{
    // Every member's constraint applies, so the group stops where the first member would.
    auto position = event.getPosition();
    for (auto& member : members)
        if (auto* d = member.getComponent())
            position = d->constrainPosition (position);

    const auto constrained = event.withNewPosition (position);
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->groupMouseDrag (constrained);
}

//==============================================================================
Dragable::MovementConstrainer::MovementConstrainer (juce::Rectangle<int> area)
{
    path.addRectangle (area);
}

Dragable::MovementConstrainer::MovementConstrainer (juce::Path&& region)
    : path (std::move (region))
{
}

// The line becomes a strip: a horizontal line at y = 50 with thickness 4 allows y from 48 to 52.
// With snap the anchor goes to the edge of that strip, not to its middle.
Dragable::MovementConstrainer::MovementConstrainer (juce::Line<float> line, bool snap, float thickness)
    : snapToOutline (snap)
{
    path.addLineSegment (line, thickness);
}

Dragable::MovementConstrainer::MovementConstrainer (juce::Range<float> xValues, juce::Range<float> yValues,
                                                    juce::Rectangle<int> area, const Axis& xAxis, const Axis& yAxis)
{
    const auto x = [&] (float v) { return (float) area.getX() + (float) area.getWidth() * xAxis.valueToPosition (v); };
    const auto y = [&] (float v) { return (float) area.getY() + (float) area.getHeight() * yAxis.valueToPosition (v); };
    const auto x1 = x (xValues.getStart()), x2 = x (xValues.getEnd());
    const auto y1 = y (yValues.getStart()), y2 = y (yValues.getEnd());
    // An axis may run backwards, so the corners are sorted first. With an area starting at x = 100
    // and 200 wide, range ends at positions 0.25 and 0.75 give 150 and 250, and the same rectangle
    // results if the two are swapped.
    path.addRectangle (juce::jmin (x1, x2), juce::jmin (y1, y2), std::abs (x1 - x2), std::abs (y1 - y2));
}

juce::Point<int> Dragable::MovementConstrainer::constrain (juce::Point<int> point) const
{
    // A custom function overrides the region and the snapping entirely; its answer is used
    // unchecked against the path.
    if (customFunction)
        return customFunction (point);

    if (! snapToOutline && path.contains (point.toFloat(), 1.0f))
        return point;

    // For a region of 100 by 50 at the origin, (120, 30) goes to (100, 30). With snapToOutline the
    // inner point (90, 30) also goes there, because the right edge is the nearest at 10 pixels.
    juce::Point<float> nearest;
    path.getNearestPoint (point.toFloat(), nearest, {}, 0.6f);
    return nearest.roundToInt();
}

bool Dragable::MovementConstrainer::operator== (const MovementConstrainer& other) const
{
    // std::function offers no comparison between two functions, so constrainers that differ only
    // in their custom function count as equal.
    return path == other.path && path.isUsingNonZeroWinding() == other.path.isUsingNonZeroWinding()
           && snapToOutline == other.snapToOutline;
}

//==============================================================================
Dragable::Dragable()
    : Dragable (juce::Rectangle<int>())
{
}

// The same rectangle serves as area and region, so the anchor can reach the area's edges and the
// component can overhang them. The default constructor's empty rectangle holds the anchor at the
// parent's origin until a movement area is set.
Dragable::Dragable (juce::Rectangle<int> area)
    : Dragable (area, MovementConstrainer (area))
{
}

Dragable::Dragable (juce::Rectangle<int> area, MovementConstrainer constrainerToUse)
    : movementArea (area), constrainer (std::move (constrainerToUse))
{
}

Dragable::~Dragable() = default;

juce::Point<int> Dragable::constrainPosition (juce::Point<int> point)
{
    return constrainer.constrain (point);
}

// The offset follows the current size, so it changes when the component is resized. Edge centres
// round while the full centre truncates: a width of 7 gives 4 for topCentre and 3 for centre. An
// unknown mode acts like topLeft.
juce::Point<int> Dragable::getAnchorOffset() const
{
    const int w = getWidth();
    const int h = getHeight();
    const int halfW = juce::roundToInt ((float) w * 0.5f);
    const int halfH = juce::roundToInt ((float) h * 0.5f);

    switch (anchorMode)
    {
        case topLeft:      return { 0, 0 };
        case topCentre:    return { halfW, 0 };
        case topRight:     return { w, 0 };
        case centreRight:  return { w, halfH };
        case bottomRight:  return { w, h };
        case bottomCentre: return { halfW, h };
        case bottomLeft:   return { 0, h };
        case centreLeft:   return { 0, halfH };
        case centre:       return { w / 2, h / 2 };
        default:           return { 0, 0 };
    }
}

void Dragable::updateNormalisedPosition (juce::Point<int> offset)
{
    // While the area changes, a position that does not follow pixels must survive the rounding.
    // For example, 0.333 in a width of 100 lands on pixel 33; following pixels it becomes 0.33 and
    // lands on 66 in a width of 200, otherwise it stays 0.333 and lands on 67.
    if (updatingArea && ! normalisedFollowsPixels)
        return;

    const auto w = movementArea.getWidth();
    const auto h = movementArea.getHeight();
    // The constrainer's region may reach beyond the movement area, hence the clamp. An area
    // without width or height gives 0 on that axis instead of dividing by zero.
    normalisedPosition = { w > 0 ? juce::jlimit (0.0f, 1.0f, (float) offset.x / (float) w) : 0.0f,
                           h > 0 ? juce::jlimit (0.0f, 1.0f, (float) offset.y / (float) h) : 0.0f };
}

void Dragable::moveToConstrainedPosition (juce::Point<int> anchorPoint, bool sendNotification)
{
    const auto constrained = constrainPosition (anchorPoint);
    // Needed although setBounds leads to moved(): JUCE calls moved() only if the top-left corner
    // changes, and a new area can alter the normalised position without moving the component. With
    // an area at (10, 10) of 200 by 100, the anchor (60, 60) gives (0.25, 0.5).
    updateNormalisedPosition (constrained - movementArea.getPosition());

    const auto anchor = getAnchorOffset();
    setBounds (constrained.x - anchor.x, constrained.y - anchor.y, getWidth(), getHeight());

    if (sendNotification)
        sendPositionChanged();
}

void Dragable::setNormalisedPosition (juce::Point<float> position, bool sendNotification)
{
    const juce::Point<int> target (movementArea.getX() + juce::roundToInt ((float) movementArea.getWidth() * position.x),
                                   movementArea.getY() + juce::roundToInt ((float) movementArea.getHeight() * position.y));
    moveToConstrainedPosition (target, sendNotification);

    // Must come after the move, which has overwritten the value with one derived from whole
    // pixels. This keeps the exact request, even where the constrainer held the anchor somewhere
    // else.
    if (! normalisedFollowsPixels)
        normalisedPosition = position;
}

void Dragable::reapplyPosition (bool sendNotification)
{
    setNormalisedPosition (normalisedPosition, sendNotification);
}

void Dragable::setAnchorMode (int mode, bool sendNotification)
{
    anchorMode = mode;
    // The new anchor point takes the old one's place, so the component shifts: at 20 by 20 with
    // its centre on (100, 50), switching to topLeft moves its corner from (90, 40) to (100, 50).
    // The constrainer is not rebuilt for the new offset.
    reapplyPosition (sendNotification);
}

void Dragable::setMovementArea (juce::Rectangle<int> area)
{
    movementArea = area;
    constrainer = MovementConstrainer (area);
    // Tells updateNormalisedPosition, also when reached through moved(), that this move comes from
    // a new area and not from the user.
    const juce::ScopedValueSetter<bool> updating (updatingArea, true);
    reapplyPosition (false);
}

void Dragable::setMovementArea (juce::Rectangle<int> area, bool sendNotification)
{
    // Uses the size and anchor mode of this moment, so set both first and call again after
    // changing them. A centred 20 by 20 component in an area of 200 by 100 at the origin gets the
    // region (10, 10) of 180 by 80.
    const auto anchor = getAnchorOffset();
    const juce::Rectangle<int> inner (area.getX() + anchor.x, area.getY() + anchor.y,
                                      juce::jmax (0, area.getWidth() - 2 * anchor.x),
                                      juce::jmax (0, area.getHeight() - 2 * anchor.y));
    setMovementArea (area, MovementConstrainer (inner), sendNotification);
}

void Dragable::setMovementArea (juce::Rectangle<int> area, MovementConstrainer constrainerToUse, bool sendNotification)
{
    movementArea = area;
    constrainer = std::move (constrainerToUse);
    const juce::ScopedValueSetter<bool> updating (updatingArea, true);
    reapplyPosition (sendNotification);
}

juce::Point<int> Dragable::getAnchorPosition() const
{
    return getPosition() + getAnchorOffset();
}

juce::Point<float> Dragable::getAnchorPositionRelativeTo (const juce::Component& other) const
{
    return other.getLocalPoint (this, getAnchorOffset().toFloat());
}

// The dragable owns a copy, so the caller keeps its drawable and may delete it. Null removes the
// current one.
void Dragable::setDrawable (const juce::Drawable* drawableToCopy)
{
    drawable = drawableToCopy != nullptr ? drawableToCopy->createCopy() : nullptr;
    repaint();
}

void Dragable::addListener (Listener* listener, bool callOnMessageThread)
{
    listeners.add (listener, callOnMessageThread);
}

void Dragable::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
void Dragable::sendPositionChanged()
{
    // Copied before the callbacks, since a listener may move the dragable again; onPositionChange
    // still receives the values this notification began with.
    const auto position = normalisedPosition;
    const auto area = movementArea;
    const WeakBailOutChecker<juce::Component> checker (this);

    listeners.callChecked (checker, [self = this, position] (Listener& l) { l.dragablePositionChanged (self, position); });

    // A listener may have deleted the component, so the checker has to be asked before the member
    // callback is read.
    if (! checker.shouldBailOut() && onPositionChange)
        onPositionChange (position, area);
}

void Dragable::sendDragStart (const juce::MouseEvent& event)
{
    const WeakBailOutChecker<juce::Component> checker (this);
    listeners.callChecked (checker, [self = this] (Listener& l) { l.dragableDragStarted (self); });

    if (! checker.shouldBailOut() && onDragStart)
        onDragStart (event);
}

void Dragable::sendDragEnd (const juce::MouseEvent& event)
{
    const WeakBailOutChecker<juce::Component> checker (this);
    listeners.callChecked (checker, [self = this] (Listener& l) { l.dragableDragEnded (self); });

    if (! checker.shouldBailOut() && onDragEnd)
        onDragEnd (event);
}

//==============================================================================
void Dragable::beginDrag (const juce::MouseEvent& event)
{
    // Replaces only the event's current position, so drag-start callbacks see the anchor in the
    // parent's coordinates. The original mouse-down position stays in the event and remains the
    // reference for the drag.
    const auto atAnchor = event.withNewPosition (getAnchorPosition());
    if (isEnabled() && mouseInteractionEnabled)
        mouseDownStep (atAnchor);
}

void Dragable::beginDrag (const juce::MouseEvent& event, const MovementConstrainer& temporaryConstrainer)
{
    // Saved before it is overwritten, for endDrag to restore. End such a drag before starting
    // another, or the temporary constrainer is saved in place of the real one.
    savedConstrainer = constrainer;
    constrainer = temporaryConstrainer;
    reapplyPosition (false);
    beginDrag (event);
}

void Dragable::beginDrag (const juce::MouseEvent& event, juce::Rectangle<int> temporaryArea)
{
    beginDrag (event, MovementConstrainer (temporaryArea));
}

void Dragable::endDrag (const juce::MouseEvent& event)
{
    const WeakBailOutChecker<juce::Component> checker (this);

    if (isEnabled() && mouseInteractionEnabled)
        mouseUpStep (event);

    if (checker.shouldBailOut())
        return;

    if (! savedConstrainer.isEmpty())
    {
        constrainer = savedConstrainer;
        reapplyPosition (false);
    }
}

void Dragable::mouseDownStep (const juce::MouseEvent& event)
{
    if (event.mods.isAltDown() && onAltClick)
        return; // left to the mouse-up step

    // Set before the notification, so isBeingDragged() is already true inside the drag-start
    // callbacks.
    isDragging = true;
    mouseDownPosition = event.getMouseDownPosition().roundToInt();
    sendDragStart (event);
}

void Dragable::dragStep (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    bool handled = false;
    const auto point = mapDragPosition ? mapDragPosition (*this, event, handled) : event.getPosition();
    lastDragPosition = point;

    // Event positions are relative to the component, which moves along, so each step adds only the
    // distance not yet covered. With the corner at (100, 50), a press at (5, 5), the mouse now at
    // (8, 5) and an anchor offset of (10, 10), the proposed anchor is (113, 60).
    if (! handled)
        moveToConstrainedPosition (getPosition() + point - mouseDownPosition + getAnchorOffset(), true);
}

void Dragable::mouseUpStep (const juce::MouseEvent& event)
{
    if (event.mods.isAltDown() && onAltClick)
    {
        const WeakBailOutChecker<juce::Component> checker (this);

        // Alt may have been pressed after a normal drag began. That drag is ended first, so
        // listeners get the end that matches its start.
        if (isDragging)
        {
            isDragging = false;
            sendDragEnd (event);
        }

        // Tested again because the drag-end callbacks may have deleted the component or cleared
        // the function.
        if (! checker.shouldBailOut() && onAltClick)
            onAltClick (event);
        return;
    }

    isDragging = false;
    sendDragEnd (event);
}

void Dragable::mouseDown (const juce::MouseEvent& event)
{
    if (isEnabled() && mouseInteractionEnabled)
        mouseDownStep (event);
}

void Dragable::mouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled() && mouseInteractionEnabled)
        dragStep (event);
}

void Dragable::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && mouseInteractionEnabled)
        mouseUpStep (event);
}

// The group variants leave out the mouseInteractionEnabled test, because joining a group switches
// that flag off.
void Dragable::groupMouseDown (const juce::MouseEvent& event)
{
    if (isEnabled())
        mouseDownStep (event);
}

void Dragable::groupMouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled())
        dragStep (event);
}

void Dragable::groupMouseUp (const juce::MouseEvent& event)
{
    if (isEnabled())
        mouseUpStep (event);
}

void Dragable::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isEnabled() && mouseInteractionEnabled && onDoubleClick)
        onDoubleClick (event);
}

void Dragable::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // An event with the same time as the last one handled is dropped, so one wheel movement
    // delivered twice acts once.
    if (! isEnabled() || ! mouseInteractionEnabled || ! onMouseWheel || event.eventTime == lastWheelTime)
        return;

    lastWheelTime = event.eventTime;
    // The stronger direction wins, and a tie goes to the vertical one. A deltaX of 0.5 with a
    // deltaY of 0.1 gives -0.5, or 0.5 if the system reports reversed scrolling.
    auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    if (delta != 0.0f)
        onMouseWheel (event, delta);
}

void Dragable::paint (juce::Graphics& g)
{
    if (drawable != nullptr)
        drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, isEnabled() ? 1.0f : 0.3f);
}

void Dragable::moved()
{
    // Also covers bounds set directly from outside, such as by a parent's layout. Listeners are
    // not told of such moves.
    updateNormalisedPosition (getPosition() + getAnchorOffset() - movementArea.getPosition());
}
} // namespace zuvo
