#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** Calls every listener of an array of pointers, from the last to the first. The size is read
    again before every call and the index clamped to it, so a listener may remove itself (or
    others) during the walk. */
template <typename ListenerType, typename Callback>
void callListenersLastToFirst (juce::Array<ListenerType*>& listeners, Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        callback (*listeners.getUnchecked (i));
    }
}
} // namespace zuvo
