/*
 * Exercises the invoker that carries calls from worker threads to the JUCE message thread, along
 * with its static helpers and the parameter invoker built for attachments. Worker threads queue
 * calls, the test body then pumps the message loop, and callbacks record what arrived. Because
 * recording and checking both happen on the message thread, the recorded vectors need no lock;
 * flags shared with a running worker are atomic. The cases pin down order, the queue limit,
 * removal of an invocation before or during delivery, and targets destroyed while calls are
 * pending.
 */
#include <zuvo_async/zuvo_async.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <variant>

namespace
{
const juce::Identifier progressId { "progressChangedInvokerId" };
const juce::Identifier stoppedId { "readingStoppedInvokerId" };

struct Delivery
{
    juce::int64 hash;
    float progress;
    bool onMessageThread;
};

class AsyncInvokerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback captures the fixture and appends to its vector, so it must not run once the
        // fixture is gone. Each entry also records the thread it ran on, which lets a test prove
        // that delivery moved off the worker.
        invoker.addInvocation<juce::int64, float> (progressId, [this] (juce::int64 hash, float progress)
        {
            deliveries.push_back ({ hash, progress, juce::MessageManager::existsAndIsCurrentThread() });
        });
    }

    std::vector<juce::int64> deliveredHashes() const
    {
        std::vector<juce::int64> hashes;

        for (const auto& d : deliveries)
            hashes.push_back (d.hash);

        return hashes;
    }

    // Declared before the invoker, so it is destroyed after it: the registered callback can't
    // outlive the vector it writes to.
    std::vector<Delivery> deliveries;
    zuvo::AsyncInvoker invoker;
};

TEST_F (AsyncInvokerTest, WorkerCallsArriveInOrderAndTheQueueHolds63)
{
    std::vector<bool> accepted;

    std::thread ([&]
    {
        // One call more than the queue holds, with nothing draining it meanwhile because the
        // message thread is blocked in join(). The join also makes it correct to read the plain
        // vector afterwards.
        for (int i = 0; i < 64; ++i)
            accepted.push_back (invoker.invoke (progressId, (juce::int64) i, 0.5f));
    }).join();

    EXPECT_EQ (accepted, std::vector<bool> (64, true)) << "a full queue still reports the call as made";
    // Calls from a worker are only queued; without a pumped message loop nothing has been
    // delivered yet.
    EXPECT_TRUE (deliveries.empty());

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return deliveries.size() >= 63; }));
    // Pumping on after the 63rd delivery gives a 64th the chance to show up, so the exact
    // comparison below would catch it.
    arvo::test::pumpMessages (20);

    std::vector<juce::int64> expected;

    // Hashes 0 to 62 are expected: when the queue is full the newest call, hash 63, is lost and
    // the older ones stay.
    for (int i = 0; i < 63; ++i)
        expected.push_back (i);

    EXPECT_EQ (deliveredHashes(), expected);

    for (const auto& d : deliveries)
        EXPECT_TRUE (d.onMessageThread);
}

TEST_F (AsyncInvokerTest, MessageThreadCallWithDelay0RunsBeforeInvokeReturns)
{
    EXPECT_TRUE (invoker.invoke (progressId, (juce::int64) 7, 0.25f));
    // No pumping comes before this check, so the delivery must have happened inside invoke()
    // itself.
    ASSERT_EQ (deliveries.size(), 1u);
    EXPECT_EQ (deliveries[0].hash, 7);
    EXPECT_EQ (deliveries[0].progress, 0.25f);
}

TEST_F (AsyncInvokerTest, BusyRegistryDropsTheCall)
{
    const juce::Identifier holderId { "holder" };
    // Three states: -1 means the worker never got an answer, 0 that its call was refused, 1 that
    // it was accepted.
    std::atomic<int> workerResult { -1 };

    // Delivered at once on the message thread, so it runs under the registry lock.
    invoker.addInvocation<int> (holderId, [&] (int)
    {
        // The callback joins the worker while the registry is still locked, so invoke() on the
        // worker has to give up instead of waiting for the lock. If it waited, both threads would
        // hang here.
        std::thread ([&] { workerResult = invoker.invoke (progressId, (juce::int64) 1, 1.0f) ? 1 : 0; }).join();
    });

    invoker.invoke (holderId, 0);
    EXPECT_EQ (workerResult.load(), 0);
    // Pumping after the lock is released shows that the refused call was dropped and not merely
    // postponed.
    arvo::test::pumpMessages (30);
    EXPECT_TRUE (deliveries.empty());
}

TEST_F (AsyncInvokerTest, RemovedInvocationDropsQueuedAndLaterCalls)
{
    // This call is accepted and waits in the queue, so the removal that follows has something to
    // discard.
    std::thread ([&] { invoker.invoke (progressId, (juce::int64) 1, 0.1f); }).join();
    invoker.removeInvocation (progressId);

    // Starts as true, so the expected false can only come from the worker's call.
    bool accepted = true;
    std::thread ([&] { accepted = invoker.invoke (progressId, (juce::int64) 2, 0.2f); }).join();
    EXPECT_FALSE (accepted) << "the owner is gone: dropped, not raised";
    EXPECT_FALSE (invoker.invokeReliably (progressId, (juce::int64) 3, 0.3f));

    arvo::test::pumpMessages (30);
    EXPECT_TRUE (deliveries.empty());

    try
    {
        // An identifier that was never registered throws, while one that was registered and then
        // removed just returns false. The message is compared word for word, so changing the
        // exception's text breaks this test.
        invoker.invoke (juce::Identifier ("neverRegistered"), 1);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }
}

TEST_F (AsyncInvokerTest, ReliableInvokeLosesNothingPastTheQueueLimit)
{
    // Far more than the 63 calls the queue holds, so the worker can finish only if room is made
    // while it is still sending.
    constexpr int count = 300;
    std::atomic<bool> done { false };

    std::thread worker ([&]
    {
        for (int i = 0; i < count; ++i)
            invoker.invokeReliably (progressId, (juce::int64) i, 1.0f);

        done = true;
    });

    // The loop is pumped before the join, because deliveries must go on while the worker is
    // sending. The result is kept in a variable so that the join comes before the assertion:
    // returning early with a joinable std::thread would terminate the program.
    const bool all = arvo::test::pumpUntil ([&] { return done && deliveries.size() >= (size_t) count; }, 20000);
    worker.join();
    ASSERT_TRUE (all);

    const auto hashes = deliveredHashes();
    ASSERT_EQ (hashes.size(), (size_t) count);

    // Comparing each hash with its index catches lost, repeated and reordered calls alike.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (hashes[(size_t) i], i);
}

TEST_F (AsyncInvokerTest, ConcurrentDeliveryKeepsOrderAndNeverStrandsTheLastCall)
{
    constexpr int count = 2000;
    std::atomic<bool> done { false };

    std::thread worker ([&]
    {
        for (int i = 0; i < count; ++i)
        {
            // Uses the plain invoke(), which may drop calls while the queue is full, so gaps in
            // the hashes are allowed here.
            invoker.invoke (progressId, (juce::int64) i, 0.0f);

            // Yielding on every 16th call gives the message thread a chance to deliver in the
            // middle of the sending.
            if (i % 16 == 0)
                std::this_thread::yield();
        }

        done = true;
    });

    arvo::test::pumpUntil ([&] { return done.load(); }, 20000);
    worker.join();

    // Whatever got through did so in order; the final call, made when the queue has room, arrives
    // without any further trigger.
    arvo::test::pumpMessages (20);
    // Hash 2000 is above the worker's 0 to 1999, so finding it at the back identifies this very
    // call and keeps the sequence sorted.
    std::thread ([&] { invoker.invoke (progressId, (juce::int64) count, 0.0f); }).join();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! deliveries.empty() && deliveries.back().hash == count; }));

    const auto hashes = deliveredHashes();
    // Sorted order alone would accept equal neighbours; together with the next check the hashes
    // must be strictly increasing.
    EXPECT_TRUE (std::is_sorted (hashes.begin(), hashes.end()));
    EXPECT_EQ (std::adjacent_find (hashes.begin(), hashes.end()), hashes.end()) << "no call twice";
}

// A callable that removes its own invocation, on every way a delivery can run: the invocation
// whose callback is on the stack lives until the callback returns, and the tuples still queued
// behind the removing call are dropped. Under AddressSanitizer a destroyed invocation shows up
// as a use after free.
TEST (AsyncInvokerSelfRemoval, EveryDeliveryPathOutlivesTheRemovingCall)
{
    const juce::Identifier id { "selfRemoving" };

    enum class Path { timer, inlineOnMessageThread, reliableOnFullQueue, invokePendingNow, deliverPending };
    const std::pair<Path, const char*> paths[] = { { Path::timer, "timer" },
                                                   { Path::inlineOnMessageThread, "inline" },
                                                   { Path::reliableOnFullQueue, "reliable, full queue" },
                                                   { Path::invokePendingNow, "invokePendingNow" },
                                                   { Path::deliverPending, "deliverPending" } };

    for (const auto& [path, name] : paths)
    {
        // Each path gets a new invoker and counter, since the callback leaves the identifier
        // removed.
        zuvo::AsyncInvoker invoker;
        int calls = 0;
        invoker.addInvocation<int> (id, [&] (int)
        {
            ++calls;
            invoker.removeInvocation (id);
        });

        // Queued from elsewhere, so every path has tuples waiting behind the removing call.
        const int queued = path == Path::reliableOnFullQueue ? 63 : 2;
        // For the reliable path 63 calls fill the queue exactly, so the next call has to make room
        // first. Two are enough elsewhere: one may run and remove the invocation, and the other
        // must then be discarded.
        std::thread ([&] {
            for (int i = 0; i < queued; ++i)
                invoker.invoke (id, i);
        }).join();

        switch (path)
        {
            case Path::timer:
                arvo::test::pumpUntil ([&] { return calls > 0; });
                // Further pumping would deliver the second queued call if the removal had left it
                // behind.
                arvo::test::pumpMessages (20);
                break;
            case Path::inlineOnMessageThread:
                // The call still counts as made, although the invocation no longer exists when
                // invoke() returns.
                EXPECT_TRUE (invoker.invoke (id, 99)) << name;
                break;
            case Path::reliableOnFullQueue:
                // Making room runs a queued call, whose callback removes the invocation. The call
                // with 99 then has no owner left, so the result is false.
                EXPECT_FALSE (invoker.invokeReliably (id, 99)) << name << ": removed while making room";
                break;
            case Path::invokePendingNow:
                EXPECT_TRUE (invoker.invokePendingNow (id)) << name;
                break;
            case Path::deliverPending:
                invoker.deliverPending (id);
                break;
        }

        EXPECT_EQ (calls, 1) << name;
        EXPECT_FALSE (invoker.invoke (id, 0)) << name << ": removed";
        arvo::test::pumpMessages (20);
        // Checked again after pumping, so a timer or message still pending from before the removal
        // can't add a second call unnoticed.
        EXPECT_EQ (calls, 1) << name;
    }
}

//==============================================================================
struct Target
{
    int calls = 0;
    // Lets juce::WeakReference point at a Target; such references turn null when the object is
    // destroyed.
    JUCE_DECLARE_WEAK_REFERENCEABLE (Target)
};

TEST (AsyncInvokerHelpers, CallsForDestroyedTargetsAreDropped)
{
    auto target = std::make_unique<Target>();
    auto* raw = target.get();
    int calls = 0;

    zuvo::AsyncInvoker::callAsync (raw, [&] { ++calls; });
    EXPECT_EQ (calls, 1) << "on the message thread the call runs at once";

    // Two calls from a worker: one is left pending for a target that is still alive, the other has
    // a null target from the start.
    std::thread ([&]
    {
        zuvo::AsyncInvoker::callAsync (raw, [&] { ++calls; });
        zuvo::AsyncInvoker::callAsync (static_cast<Target*> (nullptr), [&] { ++calls; });
    }).join();
    zuvo::AsyncInvoker::callAfterDelay (raw, 1, [&] { ++calls; });
    // The target dies before the loop is pumped, so the queued call and the delayed one are both
    // still pending. The callbacks touch only the local counter, so a wrong delivery would show up
    // as a count above 1.
    target.reset();

    arvo::test::pumpMessages (50);
    EXPECT_EQ (calls, 1);
}

TEST (AsyncInvokerHelpers, CallAfterDelayIsDeferredEvenOnTheMessageThread)
{
    Target target;
    zuvo::AsyncInvoker::callAfterDelay (&target, 30, [&] { ++target.calls; });
    // In contrast to callAsync(), which runs at once on this thread, nothing may have happened
    // yet.
    EXPECT_EQ (target.calls, 0);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return target.calls == 1; }));
}

//==============================================================================
struct ParameterInvoker : public zuvo::Attachment::detail::AsyncParameterInvoker
{
    // Stores each change in arrival order, so the test can compare index and value together.
    void parameterChangedOnMessageThread (int index, float value) override { received.push_back ({ index, value }); }
    std::vector<std::pair<int, float>> received;
};

TEST (AsyncParameterInvoker, PostsFloatsAndRefusesOtherValueKinds)
{
    using Value = std::variant<float, int, bool>;
    ParameterInvoker invoker;

    std::thread ([&]
    {
        invoker.postParameterChange (3, Value { 0.75f });
        // The exception leaves postParameterChange() on the calling thread, so it has to be caught
        // here in the worker; escaping from the thread function would end the program.
        EXPECT_THROW (invoker.postParameterChange (4, Value { 2 }), std::bad_variant_access);
        EXPECT_THROW (invoker.postParameterChange (5, Value { true }), std::bad_variant_access);
    }).join();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! invoker.received.empty(); }));
    arvo::test::pumpMessages (20);
    // Exactly one entry: the refused posts for indices 4 and 5 left nothing in the queue.
    EXPECT_EQ (invoker.received, (std::vector<std::pair<int, float>> { { 3, 0.75f } }));
}

TEST (AsyncParameterInvoker, DestroyedInvokerReceivesNothing)
{
    struct Counting : public zuvo::Attachment::detail::AsyncParameterInvoker
    {
        explicit Counting (int& counter) : calls (counter) {}
        void parameterChangedOnMessageThread (int, float) override { ++calls; }
        // Refers to a counter outside the object, so the count can still be read after the invoker
        // is destroyed.
        int& calls;
    };

    int destroyedCalls = 0, keptCalls = 0;
    auto destroyed = std::make_unique<Counting> (destroyedCalls);
    Counting kept (keptCalls);

    std::thread ([&]
    {
        destroyed->postParameterChange (1, std::variant<float, int, bool> { 0.5f });
        kept.postParameterChange (1, std::variant<float, int, bool> { 0.5f });
    }).join();
    destroyed.reset();

    // Both deliveries were pending when one invoker went; the living one proves the loop ran.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return keptCalls == 1; }));
    arvo::test::pumpMessages (20);
    EXPECT_EQ (destroyedCalls, 0);
}

TEST (SingleAsyncInvoker, IdentifierIsPooled)
{
    EXPECT_EQ (zuvo::SingleAsyncInvoker::singleCallbackId, juce::Identifier ("singleCallbackId"));
    // Compares addresses, not just text: juce::Identifier pools its strings, so equal names share
    // one copy.
    EXPECT_EQ (zuvo::SingleAsyncInvoker::singleCallbackId.getCharPointer().getAddress(),
               juce::Identifier ("singleCallbackId").getCharPointer().getAddress());
}
} // namespace
