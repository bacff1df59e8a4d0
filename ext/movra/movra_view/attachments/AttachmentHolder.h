#pragma once

namespace movra
{
/** What a view registers, in its constructor, to be connected whenever its tree gets a link to
    the processor: pairs of a connect and a disconnect function. The tree runs every connect
    function once per connection, in registration order, and a disconnect function only for a
    record whose connect function ran, when the link is replaced or the view is destroyed.

    Five kinds of registration build these pairs: parameter listeners, parameter attachments
    (a widget bound to a parameter), stream subscriptions, request listeners and resource
    listeners. Registration, connection and disconnection run on the message thread.
*/
class AttachmentHolder
{
public:
    using LinkFunction = std::function<void (LinkToProcessor&)>;

    struct TrackedAttachment
    {
        LinkFunction connect;
        LinkFunction disconnect;
        bool connected = false;
    };

    AttachmentHolder() = default;
    ~AttachmentHolder() = default;

    /** "UniqueTrackedAttachment" and the next number of a process-wide count starting at 1: the
        owner id under which one registration is made on the processor side and removed again. */
    static std::string makeUniqueTrackedAttachmentId();

    //==============================================================================
    /** Parameter listeners: on connection the listener hears the current value of each spec's
        parameter, in the order given, and is then added to the link's parameter link for all of
        them; from then on it hears their changes and gestures on the message thread. */
    template <typename... T>
    void registerTrackedParameterListeners (ParameterListener* listener, const ParameterSpecConstants<T>&... specs)
    {
        static_assert (sizeof...(T) > 0, "at least one parameter");
        const std::array<std::string_view, sizeof...(T)> ids { specs.id... };

        addTrackedAttachment (
            [listener, ids] (LinkToProcessor& link)
            {
                auto& parameters = link.getParameterLink();
                for (const auto id : ids)
                    listener->parameterValueChanged (id, parameters.getValue (id));
                parameters.addListener (ids, listener);
            },
            [listener, ids] (LinkToProcessor& link) { link.getParameterLink().removeListener (ids, listener); });
    }

    /** A widget bound to a parameter: on connection an adapter for the widget's kind is made and
        handed to the link's parameter link, which owns it; on disconnection it is removed again by
        the widget's identity (the widget itself may be gone by then).
        - juce::Slider (and kinds of it): a slider adapter of the parameter's type; nothing for a
          parameter that is neither float nor int;
        - juce::Button (and kinds of it): a button adapter (bool: on true; int: on 1), or with an
          int onValue, attachButton with it. */
    template <typename T, typename Widget>
    void registerTrackedParameterAttachment (const ParameterSpecConstants<T>& spec, Widget& widget)
    {
        static_assert (std::is_base_of_v<juce::Slider, Widget> || std::is_base_of_v<juce::Button, Widget>,
                       "a slider or a button; other widgets pass their own adapter factory");

        if constexpr (std::is_base_of_v<juce::Slider, Widget>)
            registerTrackedParameterAttachment (spec, widget, [&widget] (ParameterAttachmentContext context)
                                                { return createSliderAttachmentAdapter (widget, context); });
        else
            registerTrackedParameterAttachment (spec, widget, [&widget] (ParameterAttachmentContext context)
                                                { return createButtonAttachmentAdapter (widget, context); });
    }

    template <typename T>
    void registerTrackedParameterAttachment (const ParameterSpecConstants<T>& spec, juce::Button& button, int onValue)
    {
        const auto id = spec.id;
        addTrackedAttachment (
            [id, &button, onValue] (LinkToProcessor& link) { attachButton (link.getParameterLink(), id, button, onValue); },
            [id, identity = dynamic_cast<const void*> (&button)] (LinkToProcessor& link)
            { link.getParameterLink().removeAttachment (identity); });
    }

    /** Any other widget: factory (ParameterAttachmentContext) makes its attachment (or nothing). */
    template <typename T, typename Factory,
              typename = std::enable_if_t<std::is_invocable_v<Factory&, ParameterAttachmentContext>>>
    void registerTrackedParameterAttachment (const ParameterSpecConstants<T>& spec, juce::Component& widget, Factory factory)
    {
        const auto id = spec.id;
        addTrackedAttachment (
            [id, factory] (LinkToProcessor& link) mutable
            {
                auto& parameters = link.getParameterLink();
                parameters.addAttachment (factory (ParameterAttachmentContext { &parameters, id }));
            },
            [identity = dynamic_cast<const void*> (&widget)] (LinkToProcessor& link)
            { link.getParameterLink().removeAttachment (identity); });
    }

    //==============================================================================
    /** Streams: subscribe on connection, unsubscribe on disconnection. The callbacks run on the
        stream's delivery thread, never on the message thread: hand the data over without waiting
        for the message thread. */
    void registerTrackedStreamSubscription (std::string_view streamName,
                                           StreamConsumer::FormatCallback onFormat,
                                           StreamConsumer::DataCallback onData, float rate);

    void registerTrackedStreamSubscription (std::string_view streamName,
                                           StreamConsumer::DataCallback onData, float rate);

    /** Request notifications of result void: the function is called on the thread that
        notifies, with the argument's A alternative (or nothing when A is NoValue). */
    template <typename A, typename F>
    void registerTrackedRequestHandler (const RequestSpecConstants<void, A>& spec, F function)
    {
        const auto owner = makeUniqueTrackedAttachmentId();
        addTrackedAttachment (
            [spec, owner, function] (LinkToProcessor& link) { link.getRequests().registerHandler (spec, owner, function); },
            [spec, owner] (LinkToProcessor& link) { link.getRequests().unregisterListener (spec.name, owner); });
    }

    /** Resource changes, delivered on the message thread with the resource's T alternative (the
        current value once after each connection, then every change). */
    template <typename T, typename F>
    void registerTrackedResourceListener (const ResourceSpecConstants<T>& spec, F function)
    {
        const auto owner = makeUniqueTrackedAttachmentId();
        addTrackedAttachment (
            [spec, owner, function] (LinkToProcessor& link) { link.getResourceListener().registerListener (spec, owner, function); },
            [spec, owner] (LinkToProcessor& link) { link.getResourceListener().unregisterListener (spec.name, owner); });
    }

    //==============================================================================
    /** Runs every connect function in registration order, marking each record connected after
        its call. A record added while this runs waits for the next connection. */
    void connectTrackedAttachments (LinkToProcessor& link);

    /** Runs the disconnect function of every connected record and clears every mark; with
        clear, the records are destroyed afterwards. */
    void disconnectTrackedAttachments (LinkToProcessor& link, bool clear);

    std::size_t getNumTrackedAttachments() const noexcept { return trackedAttachments.size(); }

protected:
    /** Appends a record, not connected. Empty functions are not allowed. */
    void addTrackedAttachment (LinkFunction connect, LinkFunction disconnect);

private:
    // A list, so that connect functions may register further records while the list is walked.
    std::list<TrackedAttachment> trackedAttachments;

    JUCE_DECLARE_NON_COPYABLE (AttachmentHolder)
};
} // namespace movra
