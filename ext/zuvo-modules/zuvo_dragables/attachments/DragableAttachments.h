#pragma once

namespace zuvo
{
namespace Attachment
{
/** The mapping of each coordinate of a dragable to a parameter value; an absent axis means that
    coordinate is not bound. */
struct DragableAxes
{
    std::optional<Axis> x;
    std::optional<Axis> y;
};

/** Keeps a dragable and parameter values in step: position changes become values through the
    axes, bracketed by a gesture that begins with the first change of a drag (a click without
    movement begins none). Derived classes write the values and report the gestures. Message
    thread. */
class DragableAttachmentAdapter : public Dragable::Listener,
                                  public juce::MouseListener
{
public:
    /** The component must be a Dragable (std::invalid_argument otherwise). */
    DragableAttachmentAdapter (juce::Component& dragable, DragableAxes axes);
    ~DragableAttachmentAdapter() override;

    void dragablePositionChanged (Dragable*, juce::Point<float> position) override;
    void dragableDragStarted (Dragable*) override;
    void dragableDragEnded (Dragable*) override;

    /** The pair (x value, y value) of parameter values for a normalised position. */
    virtual void valuesChangedByDrag (juce::Point<float> values) = 0;
    /** 0 a gesture begins, 1 it ends. */
    virtual void gestureChanged (int phase) = 0;

    void mouseDoubleClick (const juce::MouseEvent&) override {}

    /** Move the dragable to a value without notification (nothing once it is gone). */
    void setXValue (float value);
    void setYValue (float value);

    juce::Point<float> getDragableNormalisedPosition() const;
    juce::Point<float> positionToValues (juce::Point<float> position) const;

protected:
    Dragable* getDragable() const { return dragable.getComponent(); }

    juce::Component::SafePointer<Dragable> dragable;
    std::optional<Axis> xAxis;
    std::optional<Axis> yAxis;
    bool gestureStartPending = false;
};

namespace detail
{
/** The x axis of a one-dimensional attachment; without one it is derived from the parameter. */
struct XValueDragableMapper
{
    std::optional<Axis> xAxis;
};
} // namespace detail

/** The axis of a float parameter: its range under its control scaling (linear, logarithmic,
    square or cube). */
Axis makeParameterAxis (const movra::ParameterInstanceBase& parameter);

/** Binds a dragable's x position to one float parameter. Changes of the parameter may come from
    any thread: they are queued (dropped when the queue's lock is busy) and move the dragable on
    the message thread. A double click sets the parameter to the dragable's double-click value or
    to the parameter's default, inside one gesture. */
class OneDimensionalDragable : public movra::ParameterAttachmentAdapter<1>,
                               public DragableAttachmentAdapter,
                               public detail::AsyncParameterInvoker
{
public:
    OneDimensionalDragable (juce::Component& dragable, movra::ParameterAttachmentContext context,
                            detail::XValueDragableMapper mapper = {});
    ~OneDimensionalDragable() override;

    void valuesChangedByDrag (juce::Point<float> values) override;
    void gestureChanged (int phase) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Message thread: moves the dragable to the changes queued so far without waiting for the
        next delivery. */
    void applyPendingChanges() { deliverPendingNow(); }

protected:
    /** Any thread. */
    void updateComponent (int index, const movra::ParameterValue& value) override;
    void parameterChangedOnMessageThread (int index, float value) override;

private:
    static DragableAxes axesFor (const movra::ParameterAttachmentContext& context, const detail::XValueDragableMapper& mapper);
};

/** A factory for movra::AttachmentHolder::registerTrackedParameterAttachment. */
inline auto makeOneDimensionalDragable (Dragable& dragable, detail::XValueDragableMapper mapper = {})
{
    return [&dragable, mapper] (movra::ParameterAttachmentContext context) -> std::unique_ptr<movra::ParameterAttachmentBase>
    { return std::make_unique<OneDimensionalDragable> (dragable, context, mapper); };
}
} // namespace Attachment

//==============================================================================
/** Binds a dragable to two parameters of some store: x and y through their axes. Values set on
    any thread are stored and applied to the dragable on the message thread. */
class DraggableAttachmentBase : public juce::AsyncUpdater,
                                public Dragable::Listener
{
public:
    DraggableAttachmentBase (const juce::String& xParameterId, const juce::String& yParameterId, Dragable& dragable,
                             const Axis& xAxis, const Axis& yAxis);
    ~DraggableAttachmentBase() override;

    void handleAsyncUpdate() override;
    virtual void refreshFromParameters();
    virtual void setParameterValue (const juce::String& parameterId, float value) = 0;
    virtual juce::Point<float> getParameterValues() = 0;
    virtual void beginGesture() {}
    virtual void endGesture() {}

    void dragablePositionChanged (Dragable*, juce::Point<float> position) override;
    void dragableDragStarted (Dragable*) override { beginGesture(); }
    void dragableDragEnded (Dragable*) override { endGesture(); }

    void setParameterValues (float x, float y);

    juce::Point<float> getStoredValues() const noexcept { return { xValue.load(), yValue.load() }; }

protected:
    /** Any thread: after new values are stored, applies them now on the message thread or
        triggers an update that does. */
    void handOver();
    void applyToDragable();

    juce::String xParameterId;
    juce::String yParameterId;
    Dragable& dragable;
    Axis xAxis;
    Axis yAxis;
    std::atomic<float> xValue;
    std::atomic<float> yValue;
    bool updatingDragable = false;
};

/** The attachment to two parameters of a juce::AudioProcessorValueTreeState. */
class APVTSDraggableAttachment : public DraggableAttachmentBase,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Linear axes over the parameters' ranges (0..1 for an id not in the state). */
    APVTSDraggableAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& xParameterId,
                              const juce::String& yParameterId, Dragable& dragable);
    APVTSDraggableAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& xParameterId,
                              const juce::String& yParameterId, Dragable& dragable, const Axis& xAxis, const Axis& yAxis);
    ~APVTSDraggableAttachment() override;

    void setParameterValue (const juce::String& parameterId, float value) override;
    juce::Point<float> getParameterValues() override;
    void beginGesture() override;
    void endGesture() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;

private:
    static Axis linearAxisFor (juce::AudioProcessorValueTreeState& state, const juce::String& id);

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* xParameter;
    juce::RangedAudioParameter* yParameter;
    std::atomic<float>* xRaw;
    std::atomic<float>* yRaw;
};
} // namespace zuvo
