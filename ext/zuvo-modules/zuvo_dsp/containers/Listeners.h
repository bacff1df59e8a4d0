#pragma once

#include <juce_core/juce_core.h>

namespace zuvo::dsp
{
/** Calls `call` on every listener from the last in the array to the first, allocation-free.

    A listener may add or remove listeners (itself included) while it is being called: the walk
    re-reads the array after every call and continues below the position of the listener it just
    called, so nobody still waiting is skipped and nobody is called twice. Listeners added during
    the walk are first called on the next notification. */
template <typename ListenerType, typename Callback>
void callListenersBackwards (const juce::Array<ListenerType*>& listeners, Callback&& call)
{
    int next = listeners.size() - 1;

    while (next >= 0)
    {
        const int index = juce::jmin (next, listeners.size() - 1);
        if (index < 0)
            return;

        auto* listener = listeners.getUnchecked (index);
        call (*listener);

        // Where is that listener now? Removals below it shift it down; its own removal leaves
        // index - 1 as the next one to call.
        const int size = listeners.size();
        int position = juce::jmin (index, size - 1);
        while (position >= 0 && listeners.getUnchecked (position) != listener)
            --position;

        next = (position >= 0 ? position : juce::jmin (index, size)) - 1;
    }
}
} // namespace zuvo::dsp
