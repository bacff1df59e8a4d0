#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

using movra::CoalescedMessageThreadCall;
using movra::RealtimeScope;

namespace
{
bool tickerStopped() { return ! CoalescedMessageThreadCall::isTickerRunning(); }
} // namespace

// Requests made while the message thread is busy elsewhere run the work once, there; the ticker
// then stops, and the next request starts it again.
TEST (CoalescedMessageThreadCall, RequestsFromAnotherThreadRunOnceOnTheMessageThreadAndTheTickerStopsWhenIdle)
{
    std::atomic<int> runs { 0 }, runsElsewhere { 0 };
    CoalescedMessageThreadCall call ([&] {
        ++runs;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++runsElsewhere;
    });

    for (int round = 1; round <= 2; ++round)
    {
        std::thread producer ([&] { for (int i = 0; i < 1000; ++i) call.request(); });
        producer.join();
        EXPECT_TRUE (call.isPending());

        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return runs.load() == round && tickerStopped(); }, 30000)) << "round " << round;
        arvo::test::pumpMessages (3 * CoalescedMessageThreadCall::deliveryIntervalMs);
        EXPECT_EQ (runs.load(), round);
        EXPECT_FALSE (call.isPending());
        EXPECT_TRUE (tickerStopped());
    }
    EXPECT_EQ (runsElsewhere.load(), 0);
}

// A thread that requests at uneven intervals keeps meeting the ticker as it stops and starts:
// the work always runs after the last request.
TEST (CoalescedMessageThreadCall, RequestsFromAnotherThreadAcrossTheTickersStopsAreNeverLost)
{
    constexpr int requests = 100;
    std::atomic<int> requested { 0 }, seen { 0 };
    CoalescedMessageThreadCall call ([&] { seen = requested.load(); });

    std::thread producer ([&] {
        std::minstd_rand random (7);
        for (int i = 1; i <= requests; ++i)
        {
            requested = i;
            call.request();
            // Around the ticker's period, so requests land just before, at and after its stops.
            std::this_thread::sleep_for (std::chrono::microseconds (random() % 25000));
        }
    });

    const bool caughtUp = arvo::test::pumpUntil ([&] { return seen.load() == requests; }, 60000);
    producer.join();
    EXPECT_TRUE (caughtUp) << "last request seen: " << seen.load();
    EXPECT_TRUE (arvo::test::pumpUntil (tickerStopped, 30000));
}

// A call destroyed on another thread (a host destroying the plug-in off the message thread) while
// its work runs waits for the work to return.
TEST (CoalescedMessageThreadCall, ACallDestroyedOnAnotherThreadWaitsForItsRunningWork)
{
    std::atomic<bool> working { false }, workReturned { false };
    auto call = std::make_unique<CoalescedMessageThreadCall> ([&] {
        working = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        workReturned = true;
    });

    std::atomic<bool> destroyed { false }, returnedBeforeDestruction { false };
    std::thread host ([&] {
        while (! working.load())
            std::this_thread::yield();
        call.reset();
        returnedBeforeDestruction = workReturned.load();
        destroyed = true;
    });

    call->request();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return destroyed.load(); }, 30000));
    host.join();
    EXPECT_TRUE (returnedBeforeDestruction.load());
}

// Work that ends its own call (an editor closing from one of its deliveries) returns, and the
// ticker goes on serving the other calls.
TEST (CoalescedMessageThreadCall, WorkThatDestroysItsOwnCallReturnsAndTheOthersGoOn)
{
    std::unique_ptr<CoalescedMessageThreadCall> call;
    call = std::make_unique<CoalescedMessageThreadCall> ([&] { call.reset(); });
    std::atomic<int> otherRuns { 0 };
    CoalescedMessageThreadCall other ([&] { ++otherRuns; });

    call->request();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return call == nullptr; }, 30000));
    other.request();
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return otherRuns.load() == 1; }, 30000));
}

// Outside a real-time scope JUCE's answer is taken; inside one, a comparison with the message
// thread last known, so a host processing on the message thread keeps it the message thread, and
// a thread's first call inside a scope is never taken for it.
TEST (CoalescedMessageThreadCall, TheThreadCheckTellsTheMessageThreadFromAnotherThreadInsideAndOutsideARealtimeScope)
{
    EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
    EXPECT_FALSE (RealtimeScope::isActive());

    bool ordinaryIsMessageThread = true, realtimeIsMessageThread = true, scopeActive = false;
    std::thread ordinary ([&] { ordinaryIsMessageThread = CoalescedMessageThreadCall::isMessageThread(); });
    ordinary.join();
    std::thread audio ([&] {
        const RealtimeScope realtime;
        scopeActive = RealtimeScope::isActive();
        realtimeIsMessageThread = CoalescedMessageThreadCall::isMessageThread();
    });
    audio.join();
    EXPECT_FALSE (ordinaryIsMessageThread);
    EXPECT_TRUE (scopeActive);
    EXPECT_FALSE (realtimeIsMessageThread);

    {
        const RealtimeScope outer;
        {
            const RealtimeScope inner;
        }
        EXPECT_TRUE (RealtimeScope::isActive());
        EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
    }
    EXPECT_FALSE (RealtimeScope::isActive());
}

namespace
{
/** Gives JUCE's message thread back to the test's thread when it goes, and lets the thread check
    know it there again. */
struct MessageThreadBackHere
{
    ~MessageThreadBackHere()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        CoalescedMessageThreadCall::isMessageThread();
    }
};

/** Runs a step on a thread of its own that stays alive between steps. */
class SteppedThread
{
public:
    SteppedThread() : thread ([this] { loop(); }) {}

    ~SteppedThread()
    {
        run (nullptr);
        thread.join();
    }

    /** Runs step on the thread and returns once it has run; nullptr ends the thread. */
    void run (std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (step);
        hasStep = true;
        changed.notify_all();
        changed.wait (lock, [this] { return ! hasStep; });
    }

private:
    void loop()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return hasStep; });
            auto step = std::move (pending);
            if (step)
                step();
            hasStep = false;
            changed.notify_all();
            if (! step)
                return;
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool hasStep = false;
    std::thread thread;
};
} // namespace

// JUCE's Linux plug-in glue ends its own message thread when a host's run loop takes over, and
// glibc gives a thread made afterwards the ended thread's stack and with it its pthread_t, JUCE's
// thread id. A host's audio thread made so is not the message thread inside a real-time scope.
TEST (CoalescedMessageThreadCall, ANewThreadWithTheIdOfAnEndedMessageThreadIsNotTakenForItInsideARealtimeScope)
{
    const MessageThreadBackHere backHere;

    pthread_t ended {};
    bool knownThere = false, knownThereInsideAScope = false;
    std::thread messageThread ([&] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        knownThere = CoalescedMessageThreadCall::isMessageThread();
        const RealtimeScope realtime;
        knownThereInsideAScope = CoalescedMessageThreadCall::isMessageThread();
        ended = pthread_self();
    });
    messageThread.join();

    // glibc reuses the stack of a joined thread at the next start; a few more attempts cover other
    // threads of the process ending meanwhile.
    constexpr int maxAttempts = 1000;
    int attempts = 0;
    bool reused = false, takenForMessageThread = false;
    while (! reused && attempts < maxAttempts)
    {
        ++attempts;
        std::thread audio ([&] {
            if (pthread_equal (pthread_self(), ended) == 0)
                return;
            reused = true;
            const RealtimeScope realtime;
            takenForMessageThread = CoalescedMessageThreadCall::isMessageThread();
        });
        audio.join();
    }

    ASSERT_TRUE (knownThere);
    ASSERT_TRUE (knownThereInsideAScope);
    ASSERT_TRUE (reused) << "no thread of " << attempts << " got the ended thread's id";
    EXPECT_FALSE (takenForMessageThread) << "on attempt " << attempts;
}

// The message thread moves on while the thread it was lives on (JUCE's glue hands it to the
// host's run loop and back): inside a scope the old one is the message thread no more, and the
// new one is from its first call outside a scope.
TEST (CoalescedMessageThreadCall, InsideARealtimeScopeOnlyTheThreadLastKnownAsTheMessageThreadIsTakenForIt)
{
    const MessageThreadBackHere backHere;
    const auto insideAScope = [] {
        const RealtimeScope realtime;
        return CoalescedMessageThreadCall::isMessageThread();
    };

    SteppedThread host;
    bool hostKnown = false, hostInsideAScope = false;
    host.run ([&] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        hostKnown = CoalescedMessageThreadCall::isMessageThread();
        hostInsideAScope = insideAScope();
    });
    EXPECT_TRUE (hostKnown);
    EXPECT_TRUE (hostInsideAScope);
    EXPECT_FALSE (insideAScope()) << "the test's thread, the message thread before";

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
    EXPECT_TRUE (insideAScope());
    host.run ([&] { hostInsideAScope = insideAScope(); });
    EXPECT_FALSE (hostInsideAScope) << "the host's thread, the message thread before";

    // A thread that learns it is the message thread no more, outside a scope, leaves no thread
    // taken for it until the next one is known.
    host.run ([&] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        CoalescedMessageThreadCall::isMessageThread();
    });
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    host.run ([&] {
        hostKnown = CoalescedMessageThreadCall::isMessageThread();
        hostInsideAScope = insideAScope();
    });
    EXPECT_FALSE (hostKnown);
    EXPECT_FALSE (hostInsideAScope);
    EXPECT_FALSE (insideAScope()) << "not yet known again";
    EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
    EXPECT_TRUE (insideAScope());
}

// The last call destroyed on another thread while the message thread runs the ticks, over and
// over: every call made afterwards still gets its work run.
TEST (CoalescedMessageThreadCall, TheLastCallDestroyedOnAnotherThreadDuringTicksLosesNoLaterRequest)
{
    for (int round = 0; round < 200; ++round)
    {
        std::atomic<int> runs { 0 };
        auto call = std::make_unique<CoalescedMessageThreadCall> ([&] { ++runs; });
        std::atomic<bool> stop { false };
        std::thread requester ([&] {
            while (! stop.load())
            {
                call->request();
                std::this_thread::yield();
            }
        });
        arvo::test::pumpMessages (round % 3);
        stop.store (true);
        requester.join();
        std::thread destroyer ([&] { call.reset(); });
        arvo::test::pumpMessages (round % 5);
        destroyer.join();

        std::atomic<int> laterRuns { 0 };
        CoalescedMessageThreadCall later ([&] { ++laterRuns; });
        later.request();
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return laterRuns.load() == 1; }, 30000)) << "round " << round;
    }
}
