#pragma once

namespace zuvo
{
class Dragable;

/** Couples dragables so that a drag on any of them moves all of them: the group listens to its
    members' mouse events and hands them to its listeners (the members that should follow). */
class ComponentGroup : public juce::MouseListener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void groupMouseDown (const juce::MouseEvent&) {}
        virtual void groupMouseUp (const juce::MouseEvent&) {}
        virtual void groupMouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
        virtual void groupMouseDrag (const juce::MouseEvent&) {}
    };

    ComponentGroup() = default;
    ~ComponentGroup() override;

    /** A member is driven only by the group until it is removed (its own mouse handling stops). */
    void addComponent (Dragable* dragable);
    void removeComponent (Dragable* dragable);
    bool containsComponent (Dragable* dragable) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    juce::CriticalSection lock;
    // Safe pointers: a member destroyed without being removed first is skipped, not touched.
    std::vector<juce::Component::SafePointer<Dragable>> members;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ComponentGroup)
};

/** A component the user drags inside a movement area of its parent. Its place is kept as pixel
    bounds and as a normalised position (0 .. 1 across the area) of its anchor point; a movement
    constrainer decides where the anchor may go. Listeners hear of position changes, drag starts
    and drag ends: the sender's-thread ones at once, the message-thread ones on the message thread.
    Mouse handling and painting run on the message thread. */
class Dragable : public juce::Component,
                 public juce::SettableTooltipClient,
                 public ComponentGroup::Listener
{
public:
    enum AnchorMode
    {
        topLeft = 1,
        topCentre = 2,
        topRight = 3,
        centreRight = 4,
        bottomRight = 5,
        bottomCentre = 6,
        bottomLeft = 7,
        centreLeft = 8,
        centre = 9
    };

    /** Where the anchor may go: a custom function, else a region (a path in the parent's pixel
        coordinates); points outside it, or every point with snapToOutline, go to its outline. */
    class MovementConstrainer
    {
    public:
        MovementConstrainer() = default;
        MovementConstrainer (juce::Rectangle<int> area);
        MovementConstrainer (juce::Path&& region);
        MovementConstrainer (juce::Line<float> line, bool snapToOutline, float thickness);
        /** The rectangle spanned by value ranges mapped through the axes into the pixel area. */
        MovementConstrainer (juce::Range<float> xValues, juce::Range<float> yValues, juce::Rectangle<int> area,
                             const Axis& xAxis, const Axis& yAxis);

        juce::Point<int> constrain (juce::Point<int> point) const;

        juce::Rectangle<float> getBounds() const { return path.getBounds(); }
        bool isEmpty() const { return path.isEmpty(); }

        /** Compares region, winding rule and snapping, not the custom function. */
        bool operator== (const MovementConstrainer& other) const;
        bool operator!= (const MovementConstrainer& other) const { return ! operator== (other); }

        std::function<juce::Point<int> (juce::Point<int>)> customFunction;
        juce::Path path;
        bool snapToOutline = false;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void dragablePositionChanged (Dragable*, juce::Point<float>) {}
        virtual void dragableDragStarted (Dragable*) {}
        virtual void dragableDragEnded (Dragable*) {}
    };

    Dragable();
    explicit Dragable (juce::Rectangle<int> movementArea);
    Dragable (juce::Rectangle<int> movementArea, MovementConstrainer constrainer);
    ~Dragable() override;

    /** The movement constrainer's answer for an anchor point; derived classes may refine it. */
    virtual juce::Point<int> constrainPosition (juce::Point<int> point);
    /** The anchor point relative to the component's top-left corner. */
    virtual juce::Point<int> getAnchorOffset() const;

    void setNormalisedPosition (juce::Point<float> position, bool sendNotification);
    void moveToConstrainedPosition (juce::Point<int> anchorPoint, bool sendNotification);
    juce::Point<float> getNormalisedPosition() const noexcept { return normalisedPosition; }

    void setAnchorMode (int mode, bool sendNotification);
    int getAnchorMode() const noexcept { return anchorMode; }

    /** Movement area and constrainer both become the area. */
    void setMovementArea (juce::Rectangle<int> area);
    /** The constrainer becomes the area shrunk by the anchor offset, so the component stays inside. */
    void setMovementArea (juce::Rectangle<int> area, bool sendNotification);
    void setMovementArea (juce::Rectangle<int> area, MovementConstrainer constrainer, bool sendNotification);
    juce::Rectangle<int> getMovementArea() const noexcept { return movementArea; }
    const MovementConstrainer& getConstrainer() const noexcept { return constrainer; }

    juce::Point<int> getAnchorPosition() const;
    juce::Point<float> getAnchorPositionRelativeTo (const juce::Component& other) const;

    void setDrawable (const juce::Drawable* drawableToCopy);
    void setMouseInteractionEnabled (bool shouldBeEnabled) noexcept { mouseInteractionEnabled = shouldBeEnabled; }
    bool isMouseInteractionEnabled() const noexcept { return mouseInteractionEnabled; }
    void setNormalisedFollowsPixels (bool shouldFollow) noexcept { normalisedFollowsPixels = shouldFollow; }
    bool isBeingDragged() const noexcept { return isDragging; }

    void setDoubleClickReturnValue (juce::Point<float> value) noexcept
    {
        doubleClickReturnValue = value;
        hasDoubleClickReturnValue = true;
    }
    juce::Point<float> getDoubleClickReturnValue() const noexcept { return doubleClickReturnValue; }
    bool hasDoubleClickReturn() const noexcept { return hasDoubleClickReturnValue; }

    /** By default listeners are called on the message thread; with false, on the sender's thread. */
    void addListener (Listener* listener, bool callOnMessageThread = true);
    void removeListener (Listener* listener);

    /** Drags started by another component that received the press. */
    void beginDrag (const juce::MouseEvent& event);
    void beginDrag (const juce::MouseEvent& event, const MovementConstrainer& temporaryConstrainer);
    void beginDrag (const juce::MouseEvent& event, juce::Rectangle<int> temporaryArea);
    void endDrag (const juce::MouseEvent& event);

    /** Any thread; see the class comment. */
    void sendPositionChanged();
    void sendDragStart (const juce::MouseEvent& event);
    void sendDragEnd (const juce::MouseEvent& event);

    std::function<void (juce::Point<float>, juce::Rectangle<int>)> onPositionChange;
    std::function<void (const juce::MouseEvent&)> onDragStart;
    std::function<void (const juce::MouseEvent&)> onDragEnd;
    std::function<void (const juce::MouseEvent&, float)> onMouseWheel;
    std::function<void (const juce::MouseEvent&)> onDoubleClick;
    /** While set, clicks with Alt held call this instead of dragging. */
    std::function<void (const juce::MouseEvent&)> onAltClick;
    /** Replaces the drag point; setting handled takes the drag over entirely. */
    std::function<juce::Point<int> (Dragable&, const juce::MouseEvent&, bool& handled)> mapDragPosition;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void moved() override;

    void groupMouseDown (const juce::MouseEvent&) override;
    void groupMouseUp (const juce::MouseEvent&) override;
    void groupMouseDrag (const juce::MouseEvent&) override;

private:
    void mouseDownStep (const juce::MouseEvent&);
    void dragStep (const juce::MouseEvent&);
    void mouseUpStep (const juce::MouseEvent&);
    void updateNormalisedPosition (juce::Point<int> offsetInArea);
    void reapplyPosition (bool sendNotification);

    juce::Rectangle<int> movementArea;
    MovementConstrainer constrainer;
    MovementConstrainer savedConstrainer;
    int anchorMode = centre;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Point<float> normalisedPosition;
    bool mouseInteractionEnabled = true;
    bool normalisedFollowsPixels = true;
    bool isDragging = false;
    bool updatingArea = false;
    juce::Point<float> doubleClickReturnValue;
    bool hasDoubleClickReturnValue = false;
    juce::Point<int> mouseDownPosition;
    juce::Point<int> lastDragPosition;
    ThreadAwareListenerList<Listener> listeners;
    juce::Time lastWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dragable)
};
} // namespace zuvo
