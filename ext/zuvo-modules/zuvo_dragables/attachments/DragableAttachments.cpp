/*
 * Keeps dragable components and the parameters behind them in step, in both directions. A drag
 * arrives as a normalised position, is turned into values by an axis, and is written to the
 * parameter; a parameter change takes the opposite path and ends in setNormalisedPosition. The
 * Attachment classes do this for a movra parameter, sending its changes through a queued
 * invocation and opening a gesture on the first movement. The DraggableAttachmentBase family
 * drives two parameters and stores their latest values, so a change from another thread can be
 * applied later by an async update.
 */
namespace zuvo
{
namespace Attachment
{
// The component must also be a Dragable. The check throws before either listener is registered, so
// a failed construction leaves nothing to undo.
DragableAttachmentAdapter::DragableAttachmentAdapter (juce::Component& component, DragableAxes axes)
    : dragable (dynamic_cast<Dragable*> (&component)), xAxis (std::move (axes.x)), yAxis (std::move (axes.y))
{
    if (dragable == nullptr)
        throw std::invalid_argument ("a dragable attachment needs a zuvo::Dragable");

    dragable->addListener (this);
    // Mouse events are needed as well as drag callbacks, because double-clicks arrive that way.
    // False leaves out events from nested child components.
    dragable->addMouseListener (this, false);
}

DragableAttachmentAdapter::~DragableAttachmentAdapter()
{
    if (auto* d = getDragable())
    {
        d->removeListener (this);
        d->removeMouseListener (this);
    }
}

// An axis without a mapping yields 0, so a caller that binds one axis must ignore the other
// coordinate.
juce::Point<float> DragableAttachmentAdapter::positionToValues (juce::Point<float> position) const
{
    return { xAxis.has_value() ? xAxis->positionToValue (position.x) : 0.0f,
             yAxis.has_value() ? yAxis->positionToValue (position.y) : 0.0f };
}

void DragableAttachmentAdapter::dragablePositionChanged (Dragable*, juce::Point<float> position)
{
    // Movement with the right button held changes no parameter. It also leaves the pending flag
    // set, so such a drag alone neither starts nor ends a gesture.
    if (juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;

    // The gesture opens on the first real movement, before the first value goes out, so that every
    // value of the drag lies between phase 0 (start) and phase 1 (end).
    if (gestureStartPending)
    {
        gestureStartPending = false;
        gestureChanged (0);
    }

    valuesChangedByDrag (positionToValues (position));
}

void DragableAttachmentAdapter::dragableDragStarted (Dragable*)
{
    gestureStartPending = true;
}

void DragableAttachmentAdapter::dragableDragEnded (Dragable*)
{
    // A press without movement began no gesture, so it ends none.
    if (! gestureStartPending)
        gestureChanged (1);
}

// Passes the current y back unchanged, since a position can only be set as a pair. Does nothing
// without an x axis.
void DragableAttachmentAdapter::setXValue (float value)
{
    if (auto* d = getDragable(); d != nullptr && xAxis.has_value())
        d->setNormalisedPosition ({ xAxis->valueToPosition (value), d->getNormalisedPosition().y }, false);
}

void DragableAttachmentAdapter::setYValue (float value)
{
    if (auto* d = getDragable(); d != nullptr && yAxis.has_value())
        d->setNormalisedPosition ({ d->getNormalisedPosition().x, yAxis->valueToPosition (value) }, false);
}

juce::Point<float> DragableAttachmentAdapter::getDragableNormalisedPosition() const
{
    if (auto* d = getDragable())
        return d->getNormalisedPosition();
    return {};
}

//==============================================================================
Axis makeParameterAxis (const movra::ParameterInstanceBase& parameter)
{
    const auto* spec = parameter.getFloatSpec();
    if (spec == nullptr)
        throw std::invalid_argument ("a dragable binds float parameters only");

    const auto a = spec->minValue;
    const auto b = spec->maxValue;
    // The cast serves only to read the scaling, which is copied and captured by value, so the
    // range's functions hold no reference to the parameter.
    const auto scaling = const_cast<movra::ParameterInstanceBase&> (parameter).getConversionModel().scaling;
    using Model = movra::ParameterValueConversionModel;

    // The first function maps 0..1 travel to a value, the second maps a value back to travel. With
    // no snap function and no interval, snapping only clamps to the range.
    const juce::NormalisableRange<float> range (
        a, b,
        [scaling] (float start, float end, float t) { return Model::valueFromTravel (scaling, start, end, t); },
        [scaling] (float start, float end, float v) { return Model::travelFromValue (scaling, start, end, v); },
        nullptr);

    return Axis (range, false);
}

// An axis supplied by the mapper wins, and the parameter is then not looked up here. Otherwise the
// axis comes from the parameter, and an unknown id or a non-float parameter throws. The y axis
// stays empty.
DragableAxes OneDimensionalDragable::axesFor (const movra::ParameterAttachmentContext& context, const detail::XValueDragableMapper& mapper)
{
    if (mapper.xAxis.has_value())
        return { mapper.xAxis, std::nullopt };

    auto* parameter = context.parameterLink->getParameter (context.parameterId);
    if (parameter == nullptr)
        throw std::out_of_range ("unknown parameter id");

    return { makeParameterAxis (*parameter), std::nullopt };
}

// The context is copied into the first base and read again for the axes and the starting value, so
// it must not be moved from on the way.
OneDimensionalDragable::OneDimensionalDragable (juce::Component& component, movra::ParameterAttachmentContext context,
                                                detail::XValueDragableMapper mapper)
    : movra::ParameterAttachmentAdapter<1> (component, { context }),
      DragableAttachmentAdapter (component, axesFor (context, mapper))
{
    updateComponent (0, context.parameterLink->getValue (context.parameterId));
}

OneDimensionalDragable::~OneDimensionalDragable()
{
    // No queued change may reach a half-destroyed attachment.
    removeSingleInvocation();
}

void OneDimensionalDragable::valuesChangedByDrag (juce::Point<float> values)
{
    writeParameter (0, movra::ParameterValue (std::in_place_type<float>, values.x));
}

void OneDimensionalDragable::gestureChanged (int phase)
{
    notifyGesture (0, phase == 0 ? movra::ParameterGesture::started : movra::ParameterGesture::ended);
}

// Values that do not hold a float are ignored.
void OneDimensionalDragable::updateComponent (int index, const movra::ParameterValue& value)
{
    // Called on whatever thread changed the parameter, the audio thread included: only queue.
    if (const auto* plain = std::get_if<float> (&value))
        invoke (index, *plain);
}

void OneDimensionalDragable::parameterChangedOnMessageThread (int, float value)
{
    setXValue (value);
}

// The target is the x of the dragable's double-click value, used as a parameter value without
// passing through the axis, or else the parameter's default. It stays 0 if neither exists.
void OneDimensionalDragable::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* d = getDragable();
    if (d == nullptr || ! d->isEnabled())
        return;

    float target = 0.0f;
    if (d->hasDoubleClickReturn())
    {
        target = d->getDoubleClickReturnValue().x;
    }
    else if (auto* parameter = contexts[0].parameterLink->getParameter (contexts[0].parameterId))
    {
        if (const auto* spec = parameter->getFloatSpec())
            target = spec->defaultValue;
    }

    notifyGesture (0, movra::ParameterGesture::started);
    writeParameter (0, movra::ParameterValue (std::in_place_type<float>, target));
    notifyGesture (0, movra::ParameterGesture::ended);
    // Moves the component through the same queue as any other change, without relying on the write
    // to report back.
    updateComponent (0, movra::ParameterValue (std::in_place_type<float>, target));
}
} // namespace Attachment

//==============================================================================
DraggableAttachmentBase::DraggableAttachmentBase (const juce::String& xId, const juce::String& yId, Dragable& dragableToUse,
                                                  const Axis& x, const Axis& y)
    : xParameterId (xId), yParameterId (yId), dragable (dragableToUse), xAxis (x), yAxis (y),
      xValue (x.getRange().getStart()), yValue (y.getRange().getStart())
{
}

// The derived destructor has already removed its parameter listeners, so no new update can be
// triggered after this cancel.
DraggableAttachmentBase::~DraggableAttachmentBase()
{
    cancelPendingUpdate();
}

void DraggableAttachmentBase::handleAsyncUpdate()
{
    applyToDragable();
}

void DraggableAttachmentBase::applyToDragable()
{
    // While this flag is set, dragablePositionChanged returns early, so a position that came from
    // the parameters is not written back to them. The setter restores the old state on exit.
    const juce::ScopedValueSetter<bool> updating (updatingDragable, true);
    dragable.setNormalisedPosition ({ xAxis.valueToPosition (xValue.load()), yAxis.valueToPosition (yValue.load()) }, false);
}

// On the message thread the values are applied at once, which makes a pending update redundant.
// Elsewhere, repeated triggers merge into one update, which reads the newest stored values.
void DraggableAttachmentBase::handOver()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        cancelPendingUpdate();
        applyToDragable();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

// Calls the derived class's getParameterValues, so it must not run before that class has set up
// its parameter pointers.
void DraggableAttachmentBase::refreshFromParameters()
{
    const auto values = getParameterValues();
    xValue = values.x;
    yValue = values.y;
    handOver();
}

void DraggableAttachmentBase::dragablePositionChanged (Dragable*, juce::Point<float> position)
{
    if (updatingDragable || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;

    // Writing x can call parameterChanged at once and move the dragable to the new x with the old
    // y. The write of y then completes the position.
    const auto y = yAxis.positionToValue (position.y);
    const auto x = xAxis.positionToValue (position.x);
    setParameterValue (xParameterId, x);
    setParameterValue (yParameterId, y);
}

void DraggableAttachmentBase::setParameterValues (float x, float y)
{
    setParameterValue (xParameterId, x);
    setParameterValue (yParameterId, y);
}

//==============================================================================
Axis APVTSDraggableAttachment::linearAxisFor (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // Only the ends of the parameter's range are used, not its skew. An end below the start is
    // raised to it, so 2..1 becomes 2..2. An unknown id gets 0..1.
    if (auto* parameter = state.getParameter (id))
    {
        const auto range = parameter->getNormalisableRange();
        return Axis (Axis::Range (range.start, juce::jmax (range.end, range.start)), Axis::linear, false, 10.0f);
    }

    return Axis (Axis::Range (0.0f, 1.0f), Axis::linear, false, 10.0f);
}

APVTSDraggableAttachment::APVTSDraggableAttachment (juce::AudioProcessorValueTreeState& s, const juce::String& xId,
                                                    const juce::String& yId, Dragable& d)
    : APVTSDraggableAttachment (s, xId, yId, d, linearAxisFor (s, xId), linearAxisFor (s, yId))
{
}

APVTSDraggableAttachment::APVTSDraggableAttachment (juce::AudioProcessorValueTreeState& s, const juce::String& xId,
                                                    const juce::String& yId, Dragable& d, const Axis& x, const Axis& y)
    : DraggableAttachmentBase (xId, yId, d, x, y),
      state (s),
      xParameter (s.getParameter (xId)),
      yParameter (s.getParameter (yId)),
      xRaw (s.getRawParameterValue (xId)),
      yRaw (s.getRawParameterValue (yId))
{
    if (yParameter != nullptr)
        state.addParameterListener (yParameterId, this);
    if (xParameter != nullptr)
        state.addParameterListener (xParameterId, this);

    // The parameter listeners are already in place, so a change during this first read is still
    // reported.
    refreshFromParameters();
    dragable.addListener (this);
}

APVTSDraggableAttachment::~APVTSDraggableAttachment()
{
    // Parameter callbacks can come from other threads, so they are cut off before the base class
    // cancels its pending update.
    if (xParameter != nullptr)
        state.removeParameterListener (xParameterId, this);
    if (yParameter != nullptr)
        state.removeParameterListener (yParameterId, this);
    dragable.removeListener (this);
}

void APVTSDraggableAttachment::setParameterValue (const juce::String& parameterId, float value)
{
    juce::RangedAudioParameter* parameter = nullptr;
    if (parameterId == xParameterId)
        parameter = xParameter;
    else if (parameterId == yParameterId)
        parameter = yParameter;
    else
        return;

    if (parameter == nullptr)
        return;

    // The value is snapped before the comparison, so small movements within one step do not notify
    // the host. With a linear range of 0..10 and interval 1, 3.4 snaps to 3 and becomes 0.3;
    // nothing is sent if the parameter is already there.
    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (value));
    if (normalised != parameter->getValue())
        parameter->setValueNotifyingHost (normalised);
}

juce::Point<float> APVTSDraggableAttachment::getParameterValues()
{
    return { xRaw != nullptr ? xRaw->load() : 0.0f, yRaw != nullptr ? yRaw->load() : 0.0f };
}

void APVTSDraggableAttachment::beginGesture()
{
    for (auto* parameter : { xParameter, yParameter })
    {
        if (parameter == nullptr)
            continue;
        // Starts a new undo transaction, so the changes that follow are not merged with earlier
        // ones.
        if (auto* undo = state.undoManager)
            undo->beginNewTransaction();
        parameter->beginChangeGesture();
    }
}

// Must follow each beginGesture; both skip the same null parameters, which keeps starts and ends
// balanced.
void APVTSDraggableAttachment::endGesture()
{
    for (auto* parameter : { xParameter, yParameter })
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

// Runs on whichever thread changed the parameter, so it stores the value first and lets handOver
// decide when the dragable moves.
void APVTSDraggableAttachment::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (parameterId == xParameterId)
        xValue = newValue;
    else if (parameterId == yParameterId)
        yValue = newValue;

    handOver();
}
} // namespace zuvo
