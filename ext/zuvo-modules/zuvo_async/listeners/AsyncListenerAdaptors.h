#pragma once

#include <functional>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace zuvo
{
/** Adapts a JUCE parameter listener (anything with parameterChanged (const juce::String&, float))
    so that the change reaches parameterChangedAsync on the message thread: at once when it
    happens there, otherwise posted. A posted call for a listener destroyed meanwhile does
    nothing. Posting allocates, so this is not for the audio thread.

    zuvo::AsyncParameterListener (listeners/AsyncParameterListener.h) is this adaptor over
    juce::AudioProcessorValueTreeState::Listener; the base is a template argument so that this
    header stays free of the GUI-side JUCE modules. */
template <typename ParameterListenerBase>
class AsyncParameterListenerAdaptor : public ParameterListenerBase
{
public:
    AsyncParameterListenerAdaptor()
    {
        // Create the weak-reference anchor here, on the constructing thread, rather than lazily
        // from whichever thread reports the first change.
        juce::WeakReference<AsyncParameterListenerAdaptor> anchor (this);
        juce::ignoreUnused (anchor);
    }

    ~AsyncParameterListenerAdaptor() override
    {
        masterReference.clear();
    }

    /** Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            parameterChangedAsync (parameterID, newValue);
            return;
        }

        juce::MessageManager::callAsync ([self = juce::WeakReference<AsyncParameterListenerAdaptor> (this), id = parameterID, newValue]
        {
            if (auto* listener = self.get())
                listener->parameterChangedAsync (id, newValue);
        });
    }

    /** Message thread. */
    virtual void parameterChangedAsync (const juce::String& parameterID, float newValue) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncParameterListenerAdaptor)
};

/** A juce::ValueTree::Listener whose property changes and redirects reach propertyChangedAsync
    and treeRedirectedAsync on the message thread, each with the value the property had when it
    changed. Properties on the process-wide ignore list are never delivered. */
class AsyncValueTreeListener : public juce::ValueTree::Listener
{
public:
    AsyncValueTreeListener();
    ~AsyncValueTreeListener() override;

    /** Any thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Message thread. */
    virtual void propertyChangedAsync (const juce::Identifier& property, const juce::var& newValue) = 0;
    virtual void treeRedirectedAsync() {}

    /** Runs the function on the message thread: at once there, otherwise posted (and dropped if
        this listener is gone by then). */
    void callOnMessageThread (std::function<void()> function);

    /** Adds a property name to the process-wide ignore list. Call at start-up only: the list is
        read without a lock. */
    static void ignoreProperty (const juce::String& name);

    static juce::Array<juce::Identifier> ignoredProperties;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncValueTreeListener)
};

/** A juce::ActionListener whose messages reach actionMessageAsync on the message thread. */
class AsyncActionListener : public juce::ActionListener
{
public:
    AsyncActionListener();
    ~AsyncActionListener() override;

    /** Any thread. */
    void actionListenerCallback (const juce::String& message) override;

    /** Message thread. */
    virtual void actionMessageAsync (const juce::String& message) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncActionListener)
};
} // namespace zuvo
