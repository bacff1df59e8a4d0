#pragma once

#include "RealtimeScope.h"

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
    its work runs on the message thread waits for the work to return. The last call going away
    stops the ticker on its own thread; a tick deciding at that moment sees it stopped, so no
    later request is lost. */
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
    /** Which thread is the message thread, asked by code that runs on any thread.

        JUCE knows, but its answer takes a lock, and its message thread moves (its Linux plug-in
        glue hands it from a thread of its own to the host's run loop when an editor attaches,
        and back), so no thread keeps its role for good: a host may process on its UI thread
        before an editor makes that thread the message thread. The rule is therefore per call:

        - Inside a RealtimeScope (the host's audio callback and its parameter writes, and our
          real-time timers) the answer is whether the calling thread is the one last known to be
          the message thread: no lock, no allocation, also on a thread's very first call. A
          thread not yet known is taken for another thread, so its work is deferred, which is
          always safe.
        - Everywhere else JUCE is asked, and a thread it names is remembered as the message
          thread (every tick of the shared ticker remembers its own thread too).

        The role is marked on the thread itself, never by its id: glibc gives a thread made after
        another ended the ended one's stack and with it its id, and JUCE's glue ends its own
        message thread when the host's run loop takes over, so a host's audio thread made then
        would carry the id of the message thread last known. A new thread carries no mark, and a
        change of message thread voids every mark made before it.

        So code never asks JUCE from the audio thread, and the message thread is known as such
        from the first call of ours JUCE makes there. */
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
