#include "CoalescedMessageThreadCall.h"

#include <movra_threads/movra_threads.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <semaphore.h>
#include <thread>

namespace movra
{
namespace
{
// The message thread's role, marked on the thread: the thread last known to be the message
// thread holds the current generation, and every change of message thread starts a new one. A
// thread's mark begins at 0, which no generation is, and goes with the thread, so a thread made
// later never holds a mark, whatever id it gets. The audio thread only reads its own mark and
// the generation.
std::atomic<std::uint64_t> messageThreadGeneration { 1 };
static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

MOVRA_STATIC_THREAD_LOCAL std::uint64_t messageThreadMark = 0;

bool isMarkedAsMessageThread() noexcept
{
    return messageThreadMark == messageThreadGeneration.load();
}

void rememberMessageThread() noexcept
{
    if (! isMarkedAsMessageThread())
        messageThreadMark = messageThreadGeneration.fetch_add (1) + 1;
}

/** The calling thread is the message thread no more: if it was the one last known, no thread
    is until the next is remembered. */
void forgetMessageThreadHere() noexcept
{
    auto mark = messageThreadMark;
    messageThreadGeneration.compare_exchange_strong (mark, mark + 1);
    messageThreadMark = 0;
}

/** No thread is the message thread until the next is remembered. */
void forgetMessageThread() noexcept
{
    messageThreadGeneration.fetch_add (1);
}

std::atomic<std::uint64_t> tickCount { 0 };
} // namespace

namespace detail
{
/** A counting semaphore. Posting it is async-signal-safe: it takes no lock and allocates
    nothing, so the audio thread may post it. */
class WakeSignal
{
public:
    WakeSignal() { sem_init (&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy (&semaphore); }

    void post() noexcept { sem_post (&semaphore); }

    void wait() noexcept
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR)
        {
        }
    }

private:
    sem_t semaphore;

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};
} // namespace detail

/** The one ticker of this copy of the plug-in. The plug-in's library is linked never to be
    unmapped (-z nodelete, cmake/ArvoPlugin.cmake), so the ticker and its code stay in place for
    the life of the process, also after the host's last dlclose: a tick that JUCE has already
    taken out of its timer list never meets a destroyed ticker, and a waker on its way out never
    runs code that has gone. Its waking thread runs only while calls exist, so no thread of it
    is left running once the last instance has gone; a host that opens the library again finds
    the same ticker, stopped. */
class CoalescedMessageThreadCall::Ticker : private juce::Timer
{
public:
    static Ticker& get()
    {
        static Ticker ticker;
        return ticker;
    }

    ~Ticker() override
    {
        stopWaker();
        stopTicking();
    }

    void add (CoalescedMessageThreadCall& call)
    {
        const std::lock_guard<std::mutex> registry (registryLock);
        calls.add (&call);

        if (! waker.joinable())
        {
            quitting.store (false);
            waker = std::thread ([this] { runWaker(); });

            // A wake the last waker took no more (it was told to quit first) left armed raised
            // with no tick coming: one tick now puts that right, and is harmless otherwise.
            signal.post();
        }
    }

    /** Returns once the call's work is not running on another thread. */
    void remove (CoalescedMessageThreadCall& call)
    {
        std::unique_lock<std::mutex> registry (registryLock);
        calls.removeFirstMatchingValue (&call);

        // Work that destroys its own call is left to return; the tick touches it no more.
        if (delivering == &call && deliveringThread != std::this_thread::get_id())
            deliveryEnded.wait (registry, [&] { return delivering != &call; });

        if (! calls.isEmpty())
            return;

        // Stopped now, before JUCE may shut down with the last instance. A tick deciding at the
        // same time sees the timer stopped under timerLock and leaves armed lowered, so the next
        // request wakes the waker again.
        stopWaker();
        const std::lock_guard<std::mutex> tl (timerLock);
        timerRunning = false;
        stopTimer();
        armed.store (false);

        // With no instance left JUCE may shut down, and the thread that was its message thread
        // may live on as an ordinary one. The next instance learns the message thread afresh.
        forgetMessageThread();
    }

    /** Any thread, lock-free: a tick comes after this. */
    void wake() noexcept
    {
        if (! armed.exchange (true))
            signal.post();
    }

    bool isRunning()
    {
        const std::lock_guard<std::mutex> tl (timerLock);
        return timerRunning;
    }

private:
    Ticker() = default;

    void runWaker()
    {
        for (;;)
        {
            signal.wait();

            if (quitting.load())
                return;

            const std::lock_guard<std::mutex> tl (timerLock);
            if (! timerRunning)
            {
                timerRunning = true;
                startTimer (deliveryIntervalMs);
            }
        }
    }

    void stopWaker()
    {
        if (! waker.joinable())
            return;

        quitting.store (true);
        signal.post();
        waker.join();
    }

    void stopTicking()
    {
        const std::lock_guard<std::mutex> tl (timerLock);
        timerRunning = false;
        stopTimer();
    }

    void timerCallback() override
    {
        tickCount.fetch_add (1);
        rememberMessageThread(); // JUCE runs its timers on the message thread only

        // Busy: keep ticking, and requests need not wake anyone meanwhile.
        if (deliverPending())
            return;

        // Idle: from here on a request wakes the waker again. One made between the look above
        // and this point woke nobody, so look once more. armed is changed under timerLock only
        // while the timer runs: the last call going away may have stopped it meanwhile.
        {
            const std::lock_guard<std::mutex> tl (timerLock);
            if (! timerRunning)
                return;
            armed.store (false);
        }

        if (deliverPending())
        {
            const std::lock_guard<std::mutex> tl (timerLock);
            if (timerRunning)
                armed.store (true);
            return;
        }

        // A request since the second look keeps the timer running: its wake may have found it
        // running and left it alone.
        const std::lock_guard<std::mutex> tl (timerLock);
        if (armed.load())
            return;

        timerRunning = false;
        stopTimer();
    }

    /** Runs the work of every pending call once; false when none was pending. No lock is held
        while work runs: work calls into the host, which may be destroying another instance on
        its own thread meanwhile. Calls may come and go while work runs; the list is looked at
        afresh after each. */
    bool deliverPending()
    {
        std::unique_lock<std::mutex> registry (registryLock);
        const auto tick = ++tickNumber;
        bool delivered = false;

        for (;;)
        {
            CoalescedMessageThreadCall* next = nullptr;

            for (auto* call : calls)
                if (call->lastTick != tick && call->isPending())
                {
                    next = call;
                    break;
                }

            if (next == nullptr)
                return delivered;

            next->lastTick = tick;
            delivering = next;
            deliveringThread = std::this_thread::get_id();
            registry.unlock();

            next->deliverSafely(); // the call may be gone after this

            registry.lock();
            delivering = nullptr;
            delivered = true;
            deliveryEnded.notify_all();
        }
    }

    std::mutex registryLock; // the calls, the one whose work runs, the tick number, the waker thread
    juce::Array<CoalescedMessageThreadCall*> calls;
    CoalescedMessageThreadCall* delivering = nullptr;
    std::thread::id deliveringThread;
    std::condition_variable deliveryEnded;
    std::uint64_t tickNumber = 0;

    std::atomic<bool> armed { false }; // a tick is due: requests need not wake the waker
    detail::WakeSignal signal;
    std::atomic<bool> quitting { false };
    std::thread waker;

    std::mutex timerLock; // starting and stopping the timer, and timerRunning
    bool timerRunning = false;
};

//==============================================================================
CoalescedMessageThreadCall::CoalescedMessageThreadCall (std::function<void()> work)
    : ticker (Ticker::get()),
      action (std::move (work))
{
    ticker.add (*this);
}

CoalescedMessageThreadCall::~CoalescedMessageThreadCall()
{
    ticker.remove (*this);
}

void CoalescedMessageThreadCall::request() noexcept
{
    pending.store (true);
    ticker.wake();
}

void CoalescedMessageThreadCall::deliverNow()
{
    // Lowered first, so a request made while the work runs calls it again. The work runs from a
    // copy: work that ends its owner (an editor closing from a delivery) destroys this call.
    if (pending.exchange (false))
    {
        const auto work = action;
        work();
    }
}

void CoalescedMessageThreadCall::deliverSafely() noexcept
{
    // Work that raises must not take the message loop down with it.
    try
    {
        deliverNow();
    }
    catch (...)
    {
    }
}

//==============================================================================
bool CoalescedMessageThreadCall::isMessageThread() noexcept
{
    if (RealtimeScope::isActive())
        return isMarkedAsMessageThread();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        rememberMessageThread();
        return true;
    }

    // JUCE has moved the message thread away from this one.
    if (messageThreadMark != 0)
        forgetMessageThreadHere();
    return false;
}

bool CoalescedMessageThreadCall::isTickerRunning()
{
    return Ticker::get().isRunning();
}

std::uint64_t CoalescedMessageThreadCall::getNumTicks() noexcept
{
    return tickCount.load();
}
} // namespace movra
