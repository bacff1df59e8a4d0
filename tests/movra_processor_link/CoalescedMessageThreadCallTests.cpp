#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <atomic>
#include <chrono>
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
