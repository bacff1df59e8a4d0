#pragma once

#include <type_traits>

#include <juce_events/juce_events.h>

namespace zuvo
{
/** A bail-out checker that can be copied into a posted call: it holds a weak reference to the
    object that raised the event (for a widget, ComponentType is juce::Component). JUCE 7's
    juce::Component::BailOutChecker cannot be copied, so the widgets' lists use this one. */
template <typename ComponentType>
class WeakBailOutChecker
{
public:
    explicit WeakBailOutChecker (ComponentType* component) : reference (component) {}

    bool shouldBailOut() const noexcept { return reference.get() == nullptr; }

private:
    juce::WeakReference<ComponentType> reference;
};

/** The listener list of the library's interactive widgets. An event may be raised on any thread:
    direct listeners are called at once on that thread, message-thread listeners on the message
    thread (posted when raised elsewhere). Both walks stop as soon as the bail-out checker of the
    widget that raised the event reports it deleted, so a listener may delete the widget.

    Listeners are added and removed on the message thread; each array is walked from its last
    entry to its first and re-read before every call, so listeners may remove themselves. */
template <typename ListenerType>
class ThreadAwareListenerList
{
public:
    /** Message thread. A listener already present is not added twice. */
    void add (ListenerType* listener, bool callOnMessageThread)
    {
        if (listener == nullptr)
            return;

        (callOnMessageThread ? messageThreadListeners : directListeners).addIfNotAlreadyThere (listener);
    }

    /** Message thread. */
    void remove (ListenerType* listener)
    {
        directListeners.removeFirstMatchingValue (listener);
        messageThreadListeners.removeFirstMatchingValue (listener);
    }

    int size() const noexcept { return directListeners.size() + messageThreadListeners.size(); }

    /** Any thread. The checker is the raising widget's bail-out checker (for a component,
        WeakBailOutChecker<juce::Component>); it is copied into the posted call, so it must be
        copyable. The callback calls one listener operation and must hold the event's arguments
        by value, as it may run later on the message thread. */
    template <typename BailOutCheckerType, typename Callback>
    void callChecked (const BailOutCheckerType& checker, Callback&& callback)
    {
        static_assert (std::is_copy_constructible_v<BailOutCheckerType>,
                       "the checker travels with the posted call: use zuvo::WeakBailOutChecker");

        if (! callAll (directListeners, checker, callback))
            return;

        if (messageThreadListeners.isEmpty())
            return;

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            callAll (messageThreadListeners, checker, callback);
            return;
        }

        juce::MessageManager::callAsync ([this, checker, callback = std::forward<Callback> (callback)]() mutable
        {
            // The list belongs to the widget: once the widget is gone, so is the list, and the
            // checker says so before anything touches it.
            if (! checker.shouldBailOut())
                callAll (messageThreadListeners, checker, callback);
        });
    }

private:
    /** False when the walk stopped because the widget was deleted; the list must not be touched
        afterwards. */
    template <typename BailOutCheckerType, typename Callback>
    static bool callAll (juce::Array<ListenerType*>& listeners, const BailOutCheckerType& checker, Callback& callback)
    {
        if (checker.shouldBailOut())
            return false;

        for (int i = listeners.size(); --i >= 0;)
        {
            i = juce::jmin (i, listeners.size() - 1);

            if (i < 0)
                break;

            callback (*listeners.getUnchecked (i));

            if (checker.shouldBailOut())
                return false;
        }

        return true;
    }

    juce::Array<ListenerType*> directListeners;
    juce::Array<ListenerType*> messageThreadListeners;
};
} // namespace zuvo
