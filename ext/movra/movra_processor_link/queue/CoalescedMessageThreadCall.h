#pragma once

#include "MessageThreadExecutionQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace movra
{
/** One piece of message-thread work that other threads ask for: the audio thread, a host's
    thread, a timer thread.

    JUCE's own ways there (AsyncUpdater::triggerAsyncUpdate, MessageManager::callAsync,
    AudioProcessor::updateHostDisplay) take a lock and post a message, which a real-time thread
    must not do. A request here only raises a flag and, when the flag was down, pushes one word into
    a lock-free ring; the ring's message-thread timer lowers the flag and runs the work. Requests
    made before the message thread gets to it are one call, and the work reads the state current
    at that moment, so owners store what changed before they request.

    Construct and destroy on the message thread; the work runs there, never inside request. */
class CoalescedMessageThreadCall
{
public:
    explicit CoalescedMessageThreadCall (std::function<void()> work) : action (std::move (work)), queue (*this) {}

    /** Any thread, lock-free: whether the calling thread may do message-thread work now (it is
        the message thread, or holds the message manager's lock). JUCE's existsAndIsCurrentThread
        locks a mutex to read the message thread's id, which the audio thread must not do. */
    static bool isMessageThread() noexcept { return juce::MessageManager::existsAndIsLockedByCurrentThread(); }

    /** Any thread: lock-free, allocation-free, never waits. */
    void request() noexcept
    {
        if (! pending.exchange (true))
            queue.push ({ 0 });
    }

    /** Any thread: whether requested work has not run yet. */
    bool isPending() const noexcept { return pending.load(); }

    /** Message thread: runs requested work now rather than at the next tick. */
    void deliverNow()
    {
        // Lowered first, so a request made while the work runs calls it again.
        if (pending.exchange (false))
            action();
    }

private:
    struct Mark
    {
        std::uint64_t bits;
        static constexpr Mark empty() noexcept { return { ~std::uint64_t { 0 } }; }
    };

    class Queue : public MessageThreadExecutionQueue<Mark, 64>
    {
    public:
        explicit Queue (CoalescedMessageThreadCall& c) : call (c) {}

    private:
        void handleEvent (const Mark&) override { call.deliverNow(); }
        // A mark that found the ring full is still in the flag.
        void handleOverflow() override { call.deliverNow(); }

        CoalescedMessageThreadCall& call;
    };

    std::function<void()> action;
    std::atomic<bool> pending { false };
    Queue queue; // last: its timer stops before the rest goes

    JUCE_DECLARE_NON_COPYABLE (CoalescedMessageThreadCall)
};
} // namespace movra
