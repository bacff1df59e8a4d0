#pragma once

#include "ParameterListener.h"

#include <atomic>
#include <cstdint>

namespace movra
{
/** A list of listener pointers that any number of threads walk at once without locks, waits or
    allocation, while one thread at a time (the message thread in the product) adds and removes.
    Listeners are walked most recently added first.

    Memory safety: a walk announces itself on one of two counters chosen by the list's epoch.
    remove() unlinks the node, then flips the epoch twice, each time waiting until the counter of
    the old epoch has drained, so every walk that could still stand on the node or be inside a call
    to its listener has finished before the node is freed and before remove() returns. Walks of the
    removing thread itself (a listener removing itself or another one during a notification) cannot
    be waited for: they are recognised through a per-thread chain of walk records and not counted;
    the node then stays allocated until a later removal or clear() finds no such walk, and the
    links of such kept nodes are updated on every removal, so no walk ever calls a listener after
    its removal has returned. */
class LockFreeListenerList
{
public:
    LockFreeListenerList() = default;
    ~LockFreeListenerList();

    LockFreeListenerList (const LockFreeListenerList&) = delete;
    LockFreeListenerList& operator= (const LockFreeListenerList&) = delete;

    /** Adds a registration at the front. No duplicate check: a listener added twice is called
        twice. Allocates one node. Changing thread only. */
    void add (ParameterListener* listener);

    /** Removes the most recent registration of the listener; false when there is none. Returns
        only when no walk of another thread can still reach the node or be calling its listener.
        Changing thread only; waits (spinning with yields) for walks in progress. */
    bool remove (ParameterListener* listener);

    /** Removes every registration, waiting like remove(). Changing thread only. */
    void clear();

    /** Calls fn (listener) for every registration, newest first. Any thread, no locks, no
        allocation. When fn raises, the walk ends and the exception leaves forEach. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        const WalkScope scope (*this);
        for (Node* node = head.load(); node != nullptr; node = node->next.load())
            fn (node->listener);
    }

    /** One walk in progress on the calling thread; walks of a thread form a chain, innermost first. */
    struct WalkRecord
    {
        const LockFreeListenerList* list;
        std::uint32_t epoch;
        const WalkRecord* outer;
    };

private:
    struct Node
    {
        ParameterListener* listener;
        std::atomic<Node*> next;
        Node* nextKept = nullptr; // chain of kept nodes, changing thread only
    };

    class WalkScope
    {
    public:
        explicit WalkScope (const LockFreeListenerList& listToWalk) : list (listToWalk) { list.beginWalk (record); }
        ~WalkScope() { list.endWalk (record); }
        WalkScope (const WalkScope&) = delete;
        WalkScope& operator= (const WalkScope&) = delete;

    private:
        const LockFreeListenerList& list;
        WalkRecord record {};
    };

    void beginWalk (WalkRecord& record) const;
    void endWalk (const WalkRecord& record) const;

    /** Waits until no walk of another thread that began before this call is still running;
        returns whether the calling thread itself is walking this list. */
    bool waitForOtherWalks();

    /** Frees or keeps unlinked nodes, after waitForOtherWalks. */
    void reclaim (Node* unlinked, bool callerIsWalking);

    std::atomic<Node*> head { nullptr };
    mutable std::atomic<std::uint32_t> epoch { 0 };
    mutable std::atomic<std::uint32_t> walksInEpoch[2] { { 0 }, { 0 } };

    // Unlinked nodes that a walk of the changing thread may still stand on; changing thread only.
    // Their next links always point at live nodes (or nowhere).
    Node* kept = nullptr;
};
} // namespace movra
