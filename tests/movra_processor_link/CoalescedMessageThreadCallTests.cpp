#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using movra::CoalescedMessageThreadCall;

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

// The thread check follows what each thread is: the message thread, a thread noted as real-time
// (never the message thread, answered without asking JUCE), and any other thread.
TEST (CoalescedMessageThreadCall, TheThreadCheckTellsTheMessageThreadFromAnotherThread)
{
    EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
    EXPECT_FALSE (CoalescedMessageThreadCall::isRealtimeThread());

    bool ordinaryIsMessageThread = true, realtimeIsMessageThread = true, realtimeNoted = false;
    std::thread ordinary ([&] { ordinaryIsMessageThread = CoalescedMessageThreadCall::isMessageThread(); });
    ordinary.join();
    std::thread audio ([&] {
        CoalescedMessageThreadCall::noteRealtimeThread();
        realtimeNoted = CoalescedMessageThreadCall::isRealtimeThread();
        realtimeIsMessageThread = CoalescedMessageThreadCall::isMessageThread();
    });
    audio.join();
    EXPECT_FALSE (ordinaryIsMessageThread);
    EXPECT_TRUE (realtimeNoted);
    EXPECT_FALSE (realtimeIsMessageThread);

    // A host that processes on the message thread keeps it the message thread.
    CoalescedMessageThreadCall::noteRealtimeThread();
    EXPECT_FALSE (CoalescedMessageThreadCall::isRealtimeThread());
    EXPECT_TRUE (CoalescedMessageThreadCall::isMessageThread());
}
