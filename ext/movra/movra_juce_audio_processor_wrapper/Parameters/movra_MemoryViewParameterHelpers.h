#pragma once

namespace movra
{
/** The parameter registry of one processor: one numbering of all eighteen parameters (the host
    indices 0..9 of the automatable ones, then the internal ones) and the parties told about
    state restores. The maps are filled while the processor is built and only read afterwards. */
class MemoryViewParameterHelpers
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void parameterRestoreStarted() {}
        virtual void parameterRestoreEnded() {}
    };

    /** Records index <-> id and raises the highest index to at least index. */
    void add (int index, std::string_view id)
    {
        indexToId[index] = id;
        idToIndex[id] = index;
        lastIndex = juce::jmax (lastIndex, index);
    }

    /** Message thread (editor-side links). */
    void addListener (Listener* listener)
    {
        const juce::ScopedLock lock (listenerLock);
        listeners.addIfNotAlreadyThere (listener);
    }

    void removeListener (Listener* listener)
    {
        const juce::ScopedLock lock (listenerLock);
        listeners.removeAllInstancesOf (listener);
    }

    /** The host's restoring thread; the last registered listener first. The lock keeps a link
        that is being added or removed on the message thread from being called half-way. */
    void notifyRestoreStarted()
    {
        const juce::ScopedLock lock (listenerLock);
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->parameterRestoreStarted();
    }

    void notifyRestoreEnded()
    {
        const juce::ScopedLock lock (listenerLock);
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->parameterRestoreEnded();
    }

    std::map<int, std::string_view> indexToId;
    std::map<std::string_view, int, std::less<>> idToIndex;
    int lastIndex = -1;

private:
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
};
} // namespace movra
