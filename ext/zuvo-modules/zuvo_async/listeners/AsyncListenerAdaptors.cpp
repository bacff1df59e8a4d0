/*
 * Value tree and action callbacks run their async counterpart directly when already on the message
 * thread and post it otherwise. The tree callbacks go through callOnMessageThread, while the
 * action listener posts for itself. Posted calls hold a weak reference, which the destructors
 * clear, so a late call finds null and does nothing.
 */
#include "AsyncListenerAdaptors.h"

namespace zuvo
{
juce::Array<juce::Identifier> AsyncValueTreeListener::ignoredProperties;

AsyncValueTreeListener::AsyncValueTreeListener()
{
    juce::WeakReference<AsyncValueTreeListener> anchor (this);
    juce::ignoreUnused (anchor);
}

AsyncValueTreeListener::~AsyncValueTreeListener()
{
    masterReference.clear();
}

void AsyncValueTreeListener::ignoreProperty (const juce::String& name)
{
    ignoredProperties.addIfNotAlreadyThere (juce::Identifier (name));
}

void AsyncValueTreeListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Tested on the thread that made the change, so an ignored property costs neither a value copy
    // nor a posted call.
    if (ignoredProperties.contains (property))
        return;

    // The value of this moment: a later change before delivery must not alter this call.
    const auto value = tree.isValid() ? tree.getProperty (property) : juce::var();

    callOnMessageThread ([this, property, value] { propertyChangedAsync (property, value); });
}

void AsyncValueTreeListener::valueTreeRedirected (juce::ValueTree&)
{
    callOnMessageThread ([this] { treeRedirectedAsync(); });
}

void AsyncValueTreeListener::callOnMessageThread (std::function<void()> function)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        function();
        return;
    }

    // The functions built above capture a raw this, so they may run only once self has resolved to
    // a live listener. The nested call is then on the message thread and takes the direct branch.
    juce::MessageManager::callAsync ([self = juce::WeakReference<AsyncValueTreeListener> (this), function = std::move (function)]
    {
        if (auto* listener = self.get())
            listener->callOnMessageThread (function);
    });
}

AsyncActionListener::AsyncActionListener()
{
    juce::WeakReference<AsyncActionListener> anchor (this);
    juce::ignoreUnused (anchor);
}

AsyncActionListener::~AsyncActionListener()
{
    masterReference.clear();
}

void AsyncActionListener::actionListenerCallback (const juce::String& message)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        actionMessageAsync (message);
        return;
    }

    juce::MessageManager::callAsync ([self = juce::WeakReference<AsyncActionListener> (this), message]
    {
        if (auto* listener = self.get())
            listener->actionMessageAsync (message);
    });
}
} // namespace zuvo
