/*
 * Answers index and id lookups from two maps that add fills together, and runs restore
 * notifications on the calling thread through callListeners. The listener lock is held for a whole
 * round of calls, so removeListener returns only when no other thread is still calling that
 * listener.
 */
#include "MemoryViewParameterHelpers.h"

#include <algorithm>

namespace movra
{
void MemoryViewParameterHelpers::add (int index, std::string_view id)
{
    indexToId[index] = id;
    idToIndex[id] = index;
    lastIndex = std::max (lastIndex, index);
}

int MemoryViewParameterHelpers::getIndexOfId (std::string_view id) const
{
    const auto found = idToIndex.find (id);
    return found != idToIndex.end() ? found->second : -1;
}

std::string_view MemoryViewParameterHelpers::getIdOfIndex (int index) const
{
    const auto found = indexToId.find (index);
    return found != indexToId.end() ? found->second : std::string_view();
}

void MemoryViewParameterHelpers::addListener (Listener* listener)
{
    const juce::ScopedLock scope (listenerLock);
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void MemoryViewParameterHelpers::removeListener (Listener* listener)
{
    const juce::ScopedLock scope (listenerLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void MemoryViewParameterHelpers::notifyRestoreStarted()
{
    callListeners ([] (Listener& l) { l.parameterRestoreStarted(); });
}

void MemoryViewParameterHelpers::notifyRestoreEnded()
{
    callListeners ([] (Listener& l) { l.parameterRestoreEnded(); });
}

void MemoryViewParameterHelpers::callListeners (const std::function<void (Listener&)>& call)
{
    const juce::ScopedLock scope (listenerLock);
    // A listener must not add or remove listeners from inside its call: the lock is re-entrant, so
    // the same thread would get in and change the vector under this iterator.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        call (**it);
}
} // namespace movra
