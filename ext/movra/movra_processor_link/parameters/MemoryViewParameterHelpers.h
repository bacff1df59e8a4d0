#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace movra
{
/** The parameter registry of one processor: one index per parameter (the host's parameter index
    for the ten automatable ones, the following numbers for the internal ones) and the parties
    that want to know when a state restore sets the parameters.

    The maps are filled while the processor is built and only read afterwards. Listeners are added
    and removed on the message thread while a restore may notify them on a host thread, so the
    listener list has its own lock; listener calls must be short.
*/
class MemoryViewParameterHelpers
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The thread that restores the state: the parameters are about to be set. */
        virtual void parameterRestoreStarted() {}

        /** The thread that restores the state: the restored values are all set. */
        virtual void parameterRestoreEnded() {}
    };

    MemoryViewParameterHelpers() = default;

    /** Records index <-> id (the id must live as long as the registry) and raises the highest
        index to at least index. */
    void add (int index, std::string_view id);

    /** The index of an id, or -1. */
    int getIndexOfId (std::string_view id) const;

    /** The id at an index, or an empty view. */
    std::string_view getIdOfIndex (int index) const;

    /** Adding a listener that is already there does nothing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The restoring thread: tell every listener, the last added first. The lock keeps a link that
        is being added or removed on the message thread from being called half-way. */
    void notifyRestoreStarted();
    void notifyRestoreEnded();

    std::map<int, std::string_view> indexToId;
    std::map<std::string_view, int, std::less<>> idToIndex;
    int lastIndex = -1;

private:
    void callListeners (const std::function<void (Listener&)>& call);

    juce::CriticalSection listenerLock;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (MemoryViewParameterHelpers)
};
} // namespace movra
