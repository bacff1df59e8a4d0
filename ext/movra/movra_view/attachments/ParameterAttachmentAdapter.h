#pragma once

namespace movra
{
/** Which parameter an attachment binds, through which link. The id points into the parameter's
    static spec. */
struct ParameterAttachmentContext
{
    ParameterLink* parameterLink = nullptr;
    std::string_view parameterId;
};

/** The base of widget attachments over N parameters: it writes a parameter for its widget and
    keeps the echo of that write away from the widget, and it hands every other change of its
    parameters to updateComponent. Message thread only.

    Echo rules: a widget's own write happens on the message thread, so the parameter link calls
    its listeners before the write returns; the writing attachment ignores that call while every
    other listener of the parameter follows. A change coming from the parameter reaches the widget
    through updateComponent, which each adapter writes without letting the widget write back.
*/
template <std::size_t N>
class ParameterAttachmentAdapter : public ParameterAttachmentBase
{
public:
    ParameterAttachmentAdapter (const juce::Component& component, std::array<ParameterAttachmentContext, N> contextsToUse)
        : ParameterAttachmentBase (dynamic_cast<const void*> (&component)),
          contexts (contextsToUse)
    {
    }

    void parameterValueChanged (std::string_view id, const ParameterValue& value) override
    {
        if (updatingParameter)
            return; // the echo of this attachment's own write

        int index = -1;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (contexts[i].parameterId == id)
            {
                index = (int) i;
                break;
            }
        }

        updateComponent (index, value);
    }

    std::vector<std::string_view> getParameterIds() const override
    {
        std::vector<std::string_view> ids;
        for (const auto& context : contexts)
            ids.push_back (context.parameterId);
        return ids;
    }

protected:
    /** Brings the widget in line with a parameter's value (index -1 when the id is not bound). */
    virtual void updateComponent (int index, const ParameterValue& value) = 0;

    /** Writes a bound parameter; the parameter clamps and quantises it and tells its listeners
        before this returns. */
    void writeParameter (std::size_t index, const ParameterValue& value)
    {
        auto* parameter = contexts[index].parameterLink->getParameter (contexts[index].parameterId);
        if (parameter == nullptr)
            return;

        const juce::ScopedValueSetter<bool> guard (updatingParameter, true);
        parameter->setValue (value);
    }

    /** Brackets a user change for the host. */
    void notifyGesture (std::size_t index, ParameterGesture gesture)
    {
        contexts[index].parameterLink->notifyGesture (contexts[index].parameterId, gesture);
    }

    std::array<ParameterAttachmentContext, N> contexts;
    bool updatingParameter = false;
};
} // namespace movra
