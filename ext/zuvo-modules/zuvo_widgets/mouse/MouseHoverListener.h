#pragma once

namespace zuvo
{
/** Tells its owner whether the mouse is over a watched component or any of its children. The state
    is checked again on every press and release anywhere, so it stays right when the mouse leaves
    through a child or a drag ends outside. Message thread only. */
class MouseHoverListener
{
public:
    MouseHoverListener();
    explicit MouseHoverListener (juce::Component& componentToWatch);
    virtual ~MouseHoverListener();

    /** Watches this component (and all its children) from now on. */
    void setComponent (juce::Component& componentToWatch);

    /** Stops watching. */
    void detach();

    virtual void mouseHoverChanged (bool isHovering) = 0;

protected:
    /** The event being handled, set only during a mouseHoverChanged call. */
    const juce::MouseEvent* currentEvent = nullptr;

private:
    class InternalListener : public juce::MouseListener,
                             public GlobalMouseListener
    {
    public:
        explicit InternalListener (MouseHoverListener& ownerToUse) : owner (ownerToUse) {}

        void mouseEnter (const juce::MouseEvent& e) override   { check (e); }
        void mouseExit (const juce::MouseEvent& e) override    { check (e); }
        void globalMouseDown (const juce::MouseEvent& e) override { check (e); }
        void globalMouseUp (const juce::MouseEvent& e) override   { check (e); }

        void check (const juce::MouseEvent&);

        MouseHoverListener& owner;
        // A safe pointer: a watched component deleted without detach is simply forgotten.
        juce::Component::SafePointer<juce::Component> component;
        bool lastState = false;
    };

    InternalListener internalListener { *this };

    JUCE_DECLARE_NON_COPYABLE (MouseHoverListener)
};
} // namespace zuvo
