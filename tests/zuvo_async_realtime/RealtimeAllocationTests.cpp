// What real-time threads call in the asynchronous utilities allocates nothing: posting jobs to
// the spooler (a full spool included) and bumping the watchdog. The allocation scope is tested
// here too, with hooks that count through the same replaced allocation functions.
#include <zuvo_async/zuvo_async.h>

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <thread>

namespace
{
using Spooler = zuvo::RealtimeSafeAsyncJobSpooler<32>;

TEST (RealtimeAllocation, PostingJobsAllocatesNothingAlsoWhenTheSpoolIsFull)
{
    // Not started: the ring fills and the last posts are refused.
    Spooler spooler ("spooler", 1, 5000, 4);
    std::atomic<int> sink { 0 };

    for (const bool withToken : { true, false })
    {
        std::size_t allocations = 99;
        int accepted = 0;

        // A fresh thread, so that the implicit producer is claimed inside the counted stretch.
        std::thread audio ([&] {
            auto* token = withToken ? spooler.acquireProducerToken() : nullptr;
            arvo::test::AllocationCounter counter;

            for (int i = 0; i < 6; ++i)
            {
                std::array<float, 4> captured { 1.0f, 2.0f, 3.0f, (float) i };
                auto job = [&sink, captured] { sink.fetch_add ((int) captured[3]); };
                accepted += (withToken ? spooler.post (token, job) : spooler.post (job)) ? 1 : 0;
            }

            allocations = counter.count();
        });
        audio.join();

        EXPECT_EQ (allocations, 0u) << (withToken ? "token" : "implicit");
        EXPECT_EQ (accepted, 4);
    }
}

TEST (RealtimeAllocation, TheWatchdogCountsWithoutAllocating)
{
    zuvo::ProcessorWatchdog watchdog (10);
    juce::AudioBuffer<float> buffer (2, 256);

    arvo::test::AllocationCounter counter;

    for (int i = 0; i < 100; ++i)
        watchdog.processCalled (buffer);

    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (watchdog.getSampleCount(), 25600u);
}

//==============================================================================
// A minimal allocation tracker: a handle per scope, counting switched on for the scope's thread.
struct Tracker
{
    static inline std::atomic<int> nextHandle { 0 };
    static inline std::array<std::size_t, 16> allocationsPerHandle {};
    static inline std::array<bool, 16> enabled {};
    static thread_local inline std::optional<arvo::test::AllocationCounter> counter;

    static int registerScope() { return nextHandle < 16 ? nextHandle++ : -1; }
    static void enable (int handle)
    {
        enabled[(std::size_t) handle] = true;
        counter.emplace();
    }
    static void release (int handle)
    {
        allocationsPerHandle[(std::size_t) handle] = counter->count();
        counter.reset();
    }
};

TEST (AudioThreadAllocationScope, WithoutHooksItDoesNothing)
{
    zuvo::AudioThreadAllocationScope scope;
    EXPECT_EQ (scope.getHandle(), -1);
}

TEST (AudioThreadAllocationScope, InstalledHooksSeeTheAllocationsOfTheScope)
{
    zuvo::AudioThreadAllocationScope::installHooks (&Tracker::registerScope, &Tracker::enable, &Tracker::release);

    int quiet = -1, allocating = -1;

    {
        zuvo::AudioThreadAllocationScope scope;
        quiet = scope.getHandle();
        volatile int work = 0;

        for (int i = 0; i < 10; ++i)
            work = work + i;
    }

    {
        zuvo::AudioThreadAllocationScope scope;
        allocating = scope.getHandle();
        // Through a volatile pointer, so the compiler cannot drop the pair of calls.
        static int* volatile escaped = nullptr;
        escaped = new int[8];
        delete[] escaped;
    }

    // A tracker that has no handle to give leaves the scope inactive.
    Tracker::nextHandle = 16;
    {
        zuvo::AudioThreadAllocationScope scope;
        EXPECT_EQ (scope.getHandle(), -1);
    }

    zuvo::AudioThreadAllocationScope::installHooks (nullptr, nullptr, nullptr);

    ASSERT_EQ (quiet, 0);
    ASSERT_EQ (allocating, 1);
    EXPECT_TRUE (Tracker::enabled[0] && Tracker::enabled[1]);
    EXPECT_EQ (Tracker::allocationsPerHandle[0], 0u);
    EXPECT_EQ (Tracker::allocationsPerHandle[1], 1u);
}

TEST (AudioThreadAllocationScope, TheReportNamesTheProductTheSizeAndTheStack)
{
    const auto report = zuvo::formatAudioThreadAllocationReport (48);
    const juce::String head = "arvoquintel: Allocation of 48 bytes on the audio thread occured. Stacktrace: \n";

    EXPECT_TRUE (report.startsWith (head)) << report;
    EXPECT_GT (report.length(), head.length());
}
} // namespace
