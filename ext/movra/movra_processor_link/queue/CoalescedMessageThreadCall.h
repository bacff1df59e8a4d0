#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <utility>

namespace movra
{
/** One piece of message-thread work that other threads ask for: the audio thread, a host's
    thread, a timer thread.

    JUCE's own ways there (AsyncUpdater::triggerAsyncUpdate, MessageManager::callAsync,
    AudioProcessor::updateHostDisplay) take a lock and post a message, which a real-time thread
    must not do. A request here only raises a flag; a timer on the message thread, running for the
    whole life of the object, lowers it and runs the work. Requests made before the message thread
    gets to it are one call, and the work reads the state current at that moment, so owners store
    what changed before they request. (Producers never start the timer: starting a JUCE timer
    takes JUCE's timer lock.)

    Construct and destroy on the message thread; the work runs there, never inside request. */
class CoalescedMessageThreadCall : private juce::Timer
{
public:
    /** How often the message thread looks for requested work. */
    static constexpr int deliveryIntervalMs = 10;

    explicit CoalescedMessageThreadCall (std::function<void()> work) : action (std::move (work))
    {
        startTimer (deliveryIntervalMs);
    }

    ~CoalescedMessageThreadCall() override { stopTimer(); }

    /** Any thread: whether the calling thread is the message thread. Lock-free once a timer of
        this class has ticked (it notes the thread it ticks on); JUCE's existsAndIsCurrentThread
        locks a mutex to read the message thread's id, and is asked only until then. */
    static bool isMessageThread() noexcept
    {
        if (const auto known = messageThread.load (std::memory_order_acquire))
            return known == juce::Thread::getCurrentThreadId();
        return juce::MessageManager::existsAndIsCurrentThread();
    }

    /** Any thread: lock-free, allocation-free, never waits. */
    void request() noexcept { pending.store (true, std::memory_order_release); }

    /** Any thread: whether requested work has not run yet. */
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

    /** Message thread: runs requested work now rather than at the next tick. */
    void deliverNow()
    {
        // Lowered first, so a request made while the work runs calls it again.
        if (pending.exchange (false, std::memory_order_acq_rel))
            action();
    }

private:
    void timerCallback() override
    {
        // A plug-in's message thread need not be the thread that built it: this is the one.
        messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);

        // Work that raises must not take the message loop down with it.
        try
        {
            deliverNow();
        }
        catch (...)
        {
        }
    }

    static inline std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    std::function<void()> action;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (CoalescedMessageThreadCall)
};
} // namespace movra
