#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace movra
{
/** One piece of message-thread work that other threads ask for: the audio thread, a host's
    thread, a timer thread.

    JUCE's own ways there (AsyncUpdater::triggerAsyncUpdate, MessageManager::callAsync,
    AudioProcessor::updateHostDisplay) take a lock and post a message, which a real-time thread
    must not do. A request here only raises a flag. One ticker for every call of the process, a
    JUCE timer on the message thread, lowers the flags and runs the work; it runs only while some
    call is pending and stops at the first tick that finds nothing to do, so an idle plug-in
    wakes nobody. Requests made before the message thread gets to it are one call, and the work
    reads the state current at that moment, so owners store what changed before they request.

    Starting a JUCE timer takes JUCE's timer lock, so a request never starts it: the first request
    after the ticker went idle wakes a thread of the ticker's own (a semaphore post, which takes
    no lock and makes no message), and that thread starts the timer.

    Construct and destroy on any thread but the audio thread (hosts build plug-ins on their own
    threads); the work runs on the message thread, never inside request. A call destroyed while
    its work runs on the message thread waits for the work to return. */
class CoalescedMessageThreadCall
{
public:
    /** How often the running ticker looks for requested work. */
    static constexpr int deliveryIntervalMs = 10;

    explicit CoalescedMessageThreadCall (std::function<void()> work);
    ~CoalescedMessageThreadCall();

    /** Any thread: lock-free, allocation-free, never waits. */
    void request() noexcept;

    /** Any thread: whether requested work has not run yet. */
    bool isPending() const noexcept { return pending.load(); }

    /** Message thread: runs requested work now rather than at the next tick. */
    void deliverNow();

    //==============================================================================
    /** The audio thread at the start of every block, and real-time timers of ours at every tick:
        from the first call on, the calling thread is known as a real-time thread for the rest of
        its life. The first call asks JUCE once whether this is the message thread; a host (or a
        test) that processes there keeps it an ordinary thread. */
    static void noteRealtimeThread() noexcept;

    /** Any thread, lock-free: whether the calling thread was noted as a real-time thread. */
    static bool isRealtimeThread() noexcept;

    /** Any thread: whether the calling thread is JUCE's message thread now. A real-time thread
        is never the message thread and is answered without a lock; every other thread asks JUCE,
        whose answer follows a message thread that moves (JUCE's Linux VST3 glue hands it from
        its own thread to the host's run loop and back), and whose lock is harmless there. */
    static bool isMessageThread() noexcept;

    //==============================================================================
    /** Any thread: whether the shared ticker's timer runs (tests). */
    static bool isTickerRunning();

    /** Any thread: how many ticks the shared ticker has made since the process started (tests). */
    static std::uint64_t getNumTicks() noexcept;

private:
    class Ticker;
    friend class Ticker;

    void deliverSafely() noexcept;

    Ticker& ticker;
    std::function<void()> action;
    std::atomic<bool> pending { false };
    std::uint64_t lastTick = 0; // the ticker's, under its lock

    JUCE_DECLARE_NON_COPYABLE (CoalescedMessageThreadCall)
};
} // namespace movra
