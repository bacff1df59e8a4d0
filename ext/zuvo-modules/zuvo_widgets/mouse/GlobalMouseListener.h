/*
 * Passes desktop-wide mouse events on to virtual hooks. A private inner listener receives each
 * JUCE callback and calls the matching hook on its owner with the same event. The hooks are empty
 * by default, so a derived class overrides just those it needs.
 */
#pragma once

namespace zuvo
{
/** Receives every mouse event of the process (any component of any window) without being a
    component. Registered with the desktop for exactly the object's lifetime, so a destroyed owner
    never leaves a listener behind. Message thread only. */
class GlobalMouseListener
{
public:
    GlobalMouseListener();
    virtual ~GlobalMouseListener();

    virtual void globalMouseDown (const juce::MouseEvent&) {}
    virtual void globalMouseUp (const juce::MouseEvent&) {}
    virtual void globalMouseDoubleClick (const juce::MouseEvent&) {}
    virtual void globalMouseEnter (const juce::MouseEvent&) {}
    virtual void globalMouseExit (const juce::MouseEvent&) {}
    virtual void globalMouseDrag (const juce::MouseEvent&) {}
    virtual void globalMouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
    virtual void globalMouseMagnify (const juce::MouseEvent&, float) {}
    virtual void globalMouseMove (const juce::MouseEvent&) {}

private:
    // A separate object rather than a base class: a juce::Component is itself a
    // juce::MouseListener, so a component such as DropdownMenu can derive from GlobalMouseListener
    // and still keep its own mouseDown apart from globalMouseDown.
    class InternalListener : public juce::MouseListener
    {
    public:
        explicit InternalListener (GlobalMouseListener& ownerToUse) : owner (ownerToUse) {}

        void mouseDown (const juce::MouseEvent& e) override        { owner.globalMouseDown (e); }
        void mouseUp (const juce::MouseEvent& e) override          { owner.globalMouseUp (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { owner.globalMouseDoubleClick (e); }
        void mouseEnter (const juce::MouseEvent& e) override       { owner.globalMouseEnter (e); }
        void mouseExit (const juce::MouseEvent& e) override        { owner.globalMouseExit (e); }
        void mouseDrag (const juce::MouseEvent& e) override        { owner.globalMouseDrag (e); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override { owner.globalMouseWheelMove (e, w); }
        void mouseMagnify (const juce::MouseEvent& e, float scale) override { owner.globalMouseMagnify (e, scale); }
        void mouseMove (const juce::MouseEvent& e) override        { owner.globalMouseMove (e); }

    private:
        // A plain reference is enough, because the listener is a member of its owner and cannot
        // outlive it.
        GlobalMouseListener& owner;
    };

    InternalListener internalListener { *this };

    // A member-wise copy would hold an inner listener that still refers to the source object, and
    // it would not be registered with the desktop.
    JUCE_DECLARE_NON_COPYABLE (GlobalMouseListener)
};
} // namespace zuvo
