/*
 * Reduces enter, exit, press and release events to a single hover state. They all end in check,
 * which asks the watched component afresh and calls the owner only when the answer differs from
 * the last one.
 */
namespace zuvo
{
MouseHoverListener::MouseHoverListener() = default;

MouseHoverListener::MouseHoverListener (juce::Component& componentToWatch)
{
    setComponent (componentToWatch);
}

MouseHoverListener::~MouseHoverListener()
{
    detach();
}

void MouseHoverListener::setComponent (juce::Component& componentToWatch)
{
    detach();
    internalListener.component = &componentToWatch;
    // True also delivers the events of all nested children.
    componentToWatch.addMouseListener (&internalListener, true);
}

void MouseHoverListener::detach()
{
    if (auto* watched = internalListener.component.getComponent())
        watched->removeMouseListener (&internalListener);

    internalListener.component = nullptr;
}

void MouseHoverListener::InternalListener::check (const juce::MouseEvent& event)
{
    auto* watched = component.getComponent();
    const auto hovering = watched != nullptr && watched->isMouseOver (true);

    if (hovering == lastState)
        return;

    lastState = hovering;
    owner.currentEvent = &event;
    owner.mouseHoverChanged (hovering);
    // The event belongs to the caller, so the pointer must not outlast this callback.
    owner.currentEvent = nullptr;
}
} // namespace zuvo
