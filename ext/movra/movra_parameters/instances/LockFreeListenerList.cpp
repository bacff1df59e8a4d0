#include "LockFreeListenerList.h"
#include <movra_threads/movra_threads.h>

#include <thread>

namespace movra
{
namespace
{
// The walks in progress on this thread, innermost first. Only the thread itself reads it: a
// removal looks here for walks of its own that it must not wait for.
MOVRA_STATIC_THREAD_LOCAL const LockFreeListenerList::WalkRecord* innermostWalk = nullptr;
} // namespace

LockFreeListenerList::~LockFreeListenerList()
{
    clear();
}

void LockFreeListenerList::beginWalk (WalkRecord& record) const
{
    record.list = this;
    record.epoch = epoch.load();
    walksInEpoch[record.epoch].fetch_add (1);
    record.outer = innermostWalk;
    innermostWalk = &record;
}

void LockFreeListenerList::endWalk (const WalkRecord& record) const
{
    innermostWalk = record.outer;
    walksInEpoch[record.epoch].fetch_sub (1);
}

void LockFreeListenerList::add (ParameterListener* listener)
{
    // The node is complete before the store publishes it; walks that began earlier do not see it.
    auto* node = new Node { listener, { head.load() } };
    head.store (node);
}

bool LockFreeListenerList::remove (ParameterListener* listener)
{
    std::atomic<Node*>* link = &head;
    for (Node* node = link->load(); node != nullptr; link = &node->next, node = link->load())
    {
        if (node->listener != listener)
            continue;

        Node* const successor = node->next.load();
        link->store (successor);

        // A kept node that a walk of this thread stands on must not lead into the removed node.
        for (Node* k = kept; k != nullptr; k = k->nextKept)
            if (k->next.load() == node)
                k->next.store (successor);

        // The removed node keeps its own link: a walk standing on it moves on to its successor.
        reclaim (node, waitForOtherWalks());
        return true;
    }
    return false;
}

void LockFreeListenerList::clear()
{
    Node* const first = head.exchange (nullptr);

    // Walks in progress end at the node they stand on instead of running into removed nodes.
    for (Node* k = kept; k != nullptr; k = k->nextKept)
        k->next.store (nullptr);
    Node* last = nullptr;
    for (Node* node = first; node != nullptr; node = node->nextKept)
    {
        node->nextKept = node->next.exchange (nullptr);
        last = node;
    }

    if (first != nullptr)
    {
        last->nextKept = kept;
        kept = first;
    }

    const bool callerIsWalking = waitForOtherWalks();
    reclaim (nullptr, callerIsWalking);
}

bool LockFreeListenerList::waitForOtherWalks()
{
    std::uint32_t ownWalks[2] = { 0, 0 };
    for (const auto* record = innermostWalk; record != nullptr; record = record->outer)
        if (record->list == this)
            ++ownWalks[record->epoch];

    // Two flips: a walk may have read the epoch just before a flip and announce itself on the old
    // counter afterwards; the second flip makes sure such a late walk is waited for as well. Walks
    // that begin after a flip announce themselves on the other counter, so each wait ends.
    for (int flip = 0; flip < 2; ++flip)
    {
        const auto old = epoch.load();
        epoch.store (old ^ 1u);
        while (walksInEpoch[old].load() != ownWalks[old])
            std::this_thread::yield();
    }
    return ownWalks[0] + ownWalks[1] != 0;
}

void LockFreeListenerList::reclaim (Node* unlinked, bool callerIsWalking)
{
    if (unlinked != nullptr)
    {
        unlinked->nextKept = kept;
        kept = unlinked;
    }

    if (callerIsWalking)
        return;

    while (kept != nullptr)
    {
        Node* const next = kept->nextKept;
        delete kept;
        kept = next;
    }
}
} // namespace movra
