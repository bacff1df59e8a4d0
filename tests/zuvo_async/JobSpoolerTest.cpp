// The job spooler: jobs handed from producer threads to its worker, full spools, the order in
// which producers are served, failing jobs and the learning-thread singleton. Runs under
// ThreadSanitizer as well (scripts/test.d).
#include <zuvo_async/zuvo_async.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Spooler = zuvo::RealtimeSafeAsyncJobSpooler<32>;

/** What the jobs of a test write: the worker appends, the test reads once the jobs are done. */
struct Record
{
    // add() does not check this bound, so a test must stay below 65536 values; the largest one
    // here records 40000.
    static constexpr int capacity = 1 << 16;

    // Meant for one writing thread at a time: the slot is chosen by a plain load and the count
    // raised afterwards, so two concurrent writers could pick the same slot.
    void add (int value) noexcept
    {
        values[(std::size_t) count.load (std::memory_order_relaxed)] = value;
        // The release comes after the value is stored, so a reader that sees the new count also
        // sees the value.
        count.fetch_add (1, std::memory_order_release);
    }

    // Waits for at least the expected number, so a job run too often is not noticed here but in
    // what take() returns.
    bool waitFor (int expected) const
    {
        return arvo::test::pumpUntil ([this, expected] { return count.load (std::memory_order_acquire) >= expected; }, 20000);
    }

    // Copies only the slots counted so far; the acquire pairs with the release in add().
    std::vector<int> take() const
    {
        return { values.begin(), values.begin() + count.load (std::memory_order_acquire) };
    }

    // Fixed in size so that add() never allocates or moves values under a reader. At 256 KiB it is
    // large for a stack, and the tests keep their records on the heap.
    std::array<int, capacity> values {};
    std::atomic<int> count { 0 };
};

// Consecutive values from first on: range (0, 8) gives 0 to 7.
std::vector<int> range (int first, int count)
{
    std::vector<int> v;

    for (int i = 0; i < count; ++i)
        v.push_back (first + i);

    return v;
}

//==============================================================================
TEST (RealtimeSafeAsyncJobSpooler, AFullSpoolRefusesThePostAndRunsWhatItHeldInOrder)
{
    struct Case
    {
        const char* name;
        bool withToken;
    };

    // Both ways of posting must show the same limit and the same order.
    for (const auto& c : { Case { "token", true }, Case { "implicit", false } })
    {
        SCOPED_TRACE (c.name);
        auto record = std::make_unique<Record>();
        // The last argument is the room for one producer's jobs, so 8 of the 10 posts fit. The
        // record is declared first and so outlives the spooler whose jobs point to it.
        Spooler spooler ("spooler", 1, 5000, 8);

        // The producer runs on a thread of its own, as an audio thread would; the spooler is not
        // started yet, so nothing drains the ring while it fills.
        std::vector<bool> accepted;
        std::thread producer ([&] {
            auto* token = c.withToken ? spooler.acquireProducerToken() : nullptr;

            for (int i = 0; i < 10; ++i)
            {
                auto job = [r = record.get(), i] { r->add (i); };
                accepted.push_back (c.withToken ? spooler.post (token, job) : spooler.post (job));
            }
        });
        // The join makes the producer's writes to accepted visible to this thread.
        producer.join();

        EXPECT_EQ (accepted, (std::vector<bool> { true, true, true, true, true, true, true, true, false, false }));
        EXPECT_EQ (spooler.getNumQueuedJobs(), 8u);

        spooler.startThread();
        ASSERT_TRUE (record->waitFor (8));
        spooler.stopSpooler();
        // Jobs 8 and 9 are missing: a refused job is not kept for later, and posting it again is
        // up to the producer.
        EXPECT_EQ (record->take(), range (0, 8));
    }
}

TEST (RealtimeSafeAsyncJobSpooler, JobsFromRealtimeThreadsReachTheWorkerExactlyOnceAndInOrder)
{
    constexpr int jobsPerProducer = 20000;
    auto record = std::make_unique<Record>();
    std::atomic<int> fullSpools { 0 };

    {
        // A small ring and a worker that naps when idle, so the producers meet a full spool often.
        Spooler spooler ("spooler", 1, 5000, 16);
        spooler.startThread();

        const auto produce = [&] (int first, bool withToken) {
            auto* token = withToken ? spooler.acquireProducerToken() : nullptr;

            // The counter moves only when a post is accepted, so a refused value is tried again
            // and none is skipped.
            for (int i = first; i < first + jobsPerProducer;)
            {
                auto job = [r = record.get(), i] { r->add (i); };

                if (withToken ? spooler.post (token, job) : spooler.post (job))
                    ++i;
                else
                {
                    fullSpools.fetch_add (1, std::memory_order_relaxed);
                    std::this_thread::yield();
                }
            }

            // Some of this producer's jobs may still be queued here. The test expects them to run
            // all the same, since it counts all 20000.
            if (token != nullptr)
                spooler.releaseProducerToken (token);
        };

        // The producers use separate number ranges, 0 to 19999 and 1000000 to 1019999, so a value
        // tells who posted it.
        std::thread withToken (produce, 0, true);
        std::thread implicit (produce, 1000000, false);
        withToken.join();
        implicit.join();

        // Waited for inside the scope, because destroying the spooler drops the jobs still in its
        // queue.
        ASSERT_TRUE (record->waitFor (2 * jobsPerProducer));
    }

    // Each producer's jobs arrive complete and in posting order, however they interleave.
    std::vector<int> fromToken, fromImplicit;

    // Splitting keeps the recorded order within each producer, so a lost, doubled or swapped job
    // shows up in the comparisons below.
    for (auto v : record->take())
        (v < 1000000 ? fromToken : fromImplicit).push_back (v);

    EXPECT_EQ (fromToken, range (0, jobsPerProducer));
    EXPECT_EQ (fromImplicit, range (1000000, jobsPerProducer));
    // Without a refused post the retry path would have gone untested.
    EXPECT_GT (fullSpools.load(), 0);
}

TEST (RealtimeSafeAsyncJobSpooler, TheFullerProducerIsServedFirst)
{
    auto record = std::make_unique<Record>();
    Spooler spooler ("spooler", 1, 5000, 8);

    // The order of these two calls matters: it decides which producer wins when both hold the same
    // number of jobs.
    auto* older = spooler.acquireProducerToken();
    auto* newer = spooler.acquireProducerToken();
    ASSERT_TRUE (spooler.post (older, [r = record.get()] { r->add (1); }));
    ASSERT_TRUE (spooler.post (older, [r = record.get()] { r->add (2); }));

    for (int i = 10; i < 13; ++i)
        ASSERT_TRUE (spooler.post (newer, [r = record.get(), i] { r->add (i); }));

    // Started only once all five jobs are queued, so the worker's first choice is between fixed
    // sizes and the order can be predicted.
    spooler.startThread();
    ASSERT_TRUE (record->waitFor (5));
    spooler.stopSpooler();

    // 3 against 2, then equal sizes go to the newer producer, which the worker looks at first.
    EXPECT_EQ (record->take(), (std::vector<int> { 10, 11, 1, 12, 2 }));
}

TEST (RealtimeSafeAsyncJobSpooler, TokensRunOutAndCanBeReleased)
{
    Spooler spooler ("spooler", 1, 5000, 2);
    std::vector<Spooler::ProducerToken*> tokens;

    for (int i = 0; i < Spooler::numProducerTokens; ++i)
        tokens.push_back (spooler.acquireProducerToken());

    EXPECT_EQ (std::count (tokens.begin(), tokens.end(), nullptr), 0);
    // With every token taken the call returns null instead of waiting, and a post with a null
    // token is refused.
    EXPECT_EQ (spooler.acquireProducerToken(), nullptr);
    EXPECT_FALSE (spooler.post (nullptr, [] {}));

    spooler.releaseProducerToken (tokens[5]);
    // The released token is the only free one, so the very same pointer has to come back.
    EXPECT_EQ (spooler.acquireProducerToken(), tokens[5]);
}

TEST (RealtimeSafeAsyncJobSpooler, DestroyingTheSpoolerDestroysQueuedJobsWithoutRunningThem)
{
    auto ran = std::make_shared<std::atomic<int>> (0);

    {
        // Never started, so the three jobs are still queued when the scope ends.
        Spooler spooler ("spooler", 1, 5000, 8);

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (spooler.post ([ran] { ran->fetch_add (1); }));

        // The local pointer and one copy in each of the three queued jobs make 4.
        EXPECT_EQ (ran.use_count(), 4);
    }

    EXPECT_EQ (ran->load(), 0);
    // Back to 1, which shows that the jobs' captures were destroyed too and not leaked with the
    // queue.
    EXPECT_EQ (ran.use_count(), 1);
}

TEST (RealtimeSafeAsyncJobSpooler, AnEmptyJobThrowsBadFunctionCall)
{
    Spooler::Job empty;
    EXPECT_FALSE (empty);
    EXPECT_THROW (empty(), std::bad_function_call);

    int calls = 0;
    Spooler::Job job ([&calls] { ++calls; });
    Spooler::Job moved (std::move (job));
    // Moving takes the callable along and leaves the source empty, so it would now throw like the
    // default-constructed job.
    EXPECT_FALSE (job);
    moved();
    EXPECT_EQ (calls, 1);
}

//==============================================================================
TEST (LearningThread, FailingJobsReachTheExceptionCallbackAndTheThreadGoesOn)
{
    zuvo::LearningThread learning;
    auto record = std::make_unique<Record>();
    std::vector<std::string> errors;

    learning.setExceptionCallback ([&errors, r = record.get()] (const std::exception& e) {
        // The text is stored before the record is raised, so once the count is reached both
        // messages are in the vector.
        errors.push_back (e.what());
        r->add (-1);
    });

    ASSERT_TRUE (learning.post ([] { throw std::runtime_error ("job failed"); }));
    // An empty job is accepted when posted and fails only when it is run, with
    // std::bad_function_call.
    ASSERT_TRUE (learning.post (zuvo::LearningThread::Job {}));
    ASSERT_TRUE (learning.post ([r = record.get()] { r->add (7); }));

    ASSERT_TRUE (record->waitFor (3));
    // The record and the errors are declared after the thread and so are destroyed before it;
    // stopping it first keeps a job or callback from reaching them too late.
    learning.stopSpooler();

    EXPECT_EQ (record->take(), (std::vector<int> { -1, -1, 7 }));
    ASSERT_EQ (errors.size(), 2u);
    EXPECT_EQ (errors[0], "job failed");
    EXPECT_EQ (errors[1], std::bad_function_call().what());
}

TEST (LearningThread, WithoutACallbackAFailingJobIsIgnored)
{
    zuvo::LearningThread learning;
    auto record = std::make_unique<Record>();

    ASSERT_TRUE (learning.post ([] { throw std::logic_error ("ignored"); }));
    ASSERT_TRUE (learning.post ([r = record.get()] { r->add (1); }));
    // The second job can only run if the thread survived the exception of the first.
    EXPECT_TRUE (record->waitFor (1));
}

TEST (LearningThread, TheSingletonIsCreatedOnFirstUseAndForgottenWhenDeleted)
{
    auto* first = zuvo::LearningThread::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (zuvo::LearningThread::getInstance(), first);
    EXPECT_TRUE (first->isThreadRunning());

    // Another instance leaves the shared one alone when it goes.
    delete new zuvo::LearningThread();
    EXPECT_EQ (zuvo::LearningThread::getInstance(), first);

    // Deleting the instance clears the shared pointer, so the next call creates a new one instead
    // of returning a dangling address.
    delete first;
    auto* second = zuvo::LearningThread::getInstance();
    // Not compared with first, since the allocator may hand out the same address again.
    ASSERT_NE (second, nullptr);
    delete second;
}
} // namespace
