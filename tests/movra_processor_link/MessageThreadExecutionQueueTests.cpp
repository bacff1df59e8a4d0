#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <atomic>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace movra;

namespace
{
struct TestMessage
{
    std::int32_t producer;
    std::int32_t sequence;

    static constexpr TestMessage empty() noexcept { return { -1, -1 }; }
};

/** Records what the message thread receives. */
class Recorder : public MessageThreadExecutionQueue<TestMessage>::Handler
{
public:
    std::vector<TestMessage> received;
    int overflows = 0;

private:
    void handleEvent (const TestMessage& message) override { received.push_back (message); }
    void handleOverflow() override { ++overflows; }
};

/** A queue with its own recorder, built first. */
class RecordingQueue : public Recorder, public MessageThreadExecutionQueue<TestMessage>
{
public:
    explicit RecordingQueue (std::int32_t firstTicket = 0) : MessageThreadExecutionQueue (static_cast<Recorder&> (*this), firstTicket) {}
};

constexpr int slots = 2048;
} // namespace

TEST (MessageThreadExecutionQueue, ConsecutiveTicketsLieOnDifferentCacheLines)
{
    using Queue = MessageThreadExecutionQueue<TestMessage>;
    const int firstEight[] = { 0, 8, 16, 24, 32, 40, 48, 56 };
    for (int ticket = 0; ticket < 8; ++ticket)
        EXPECT_EQ (Queue::slotIndexOfTicket ((std::uint32_t) ticket), firstEight[ticket]);
    EXPECT_EQ (Queue::slotIndexOfTicket (8), 1);
    EXPECT_EQ (Queue::slotIndexOfTicket (64), 64);

    // One to one over the ring, and the same slot one full ring later (also across the wrap).
    std::set<int> seen;
    for (std::uint32_t ticket = 0; ticket < (std::uint32_t) slots; ++ticket)
    {
        seen.insert (Queue::slotIndexOfTicket (ticket));
        EXPECT_EQ (Queue::slotIndexOfTicket (ticket), Queue::slotIndexOfTicket (ticket + (std::uint32_t) slots));
        EXPECT_EQ (Queue::slotIndexOfTicket (ticket), Queue::slotIndexOfTicket (ticket - (std::uint32_t) slots));
    }
    EXPECT_EQ ((int) seen.size(), slots);
    EXPECT_EQ (*seen.begin(), 0);
    EXPECT_EQ (*seen.rbegin(), slots - 1);
}

// A full ring refuses at once instead of waiting, and says so at the next delivery.
class FullRing : public ::testing::TestWithParam<std::int32_t>
{
};

TEST_P (FullRing, DeliversEverySlotInOrderAndRefusesTheNextPushWithoutWaiting)
{
    RecordingQueue queue (GetParam());

    for (int i = 0; i < slots; ++i)
        ASSERT_TRUE (queue.push ({ 0, i })) << i;
    EXPECT_EQ (queue.getNumWaitingMessages(), slots);

    EXPECT_FALSE (queue.push ({ 0, slots }));
    EXPECT_EQ (queue.getNumWaitingMessages(), slots);

    queue.deliverWaitingMessages();
    ASSERT_EQ ((int) queue.received.size(), slots);
    for (int i = 0; i < slots; ++i)
        ASSERT_EQ (queue.received[(size_t) i].sequence, i);
    EXPECT_EQ (queue.overflows, 1);
    EXPECT_EQ (queue.getNumWaitingMessages(), 0);

    // Room again; the overflow was reported once.
    EXPECT_TRUE (queue.push ({ 0, -5 }));
    queue.deliverWaitingMessages();
    EXPECT_EQ (queue.received.back().sequence, -5);
    EXPECT_EQ (queue.overflows, 1);
}

// Tickets starting at 0, and starting just before the signed 32-bit counters wrap.
INSTANTIATE_TEST_SUITE_P (Tickets, FullRing,
                          ::testing::Values (0, std::numeric_limits<std::int32_t>::max() - 100),
                          [] (const auto& info) { return info.param == 0 ? "FromZero" : "AcrossTheWrap"; });

TEST (MessageThreadExecutionQueue, TheTimerDeliversPushesFromAnotherThreadAndHoldsThemWhileDisabled)
{
    RecordingQueue queue;

    std::thread producer ([&] { for (int i = 0; i < 3; ++i) queue.push ({ 1, i }); });
    producer.join();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return queue.received.size() == 3; }));

    queue.setDeliveryEnabled (false);
    queue.push ({ 1, 3 });
    arvo::test::pumpMessages (5 * RecordingQueue::deliveryIntervalMs);
    EXPECT_EQ (queue.received.size(), 3u);
    EXPECT_EQ (queue.getNumWaitingMessages(), 1);

    queue.setDeliveryEnabled (true);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return queue.received.size() == 4; }));
    EXPECT_EQ (queue.received.back().sequence, 3);
}

// Several producers against the message thread: every message arrives once, each producer's in
// its own order, and no producer ever waits (a refused push is retried by the producer itself).
TEST (MessageThreadExecutionQueue, ManyProducersLoseNothingAndKeepTheirOrder)
{
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    RecordingQueue queue;
    std::atomic<int> refused { 0 };
    std::atomic<int> finished { 0 };

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            for (int i = 0; i < perProducer; ++i)
                while (! queue.push ({ p, i }))
                {
                    ++refused;
                    std::this_thread::yield();
                }
            ++finished;
        });

    while (finished.load() < producers || queue.getNumWaitingMessages() > 0)
        queue.deliverWaitingMessages();
    for (auto& t : threads)
        t.join();
    queue.deliverWaitingMessages();

    ASSERT_EQ ((int) queue.received.size(), producers * perProducer);
    std::vector<int> next (producers, 0);
    for (const auto& message : queue.received)
    {
        ASSERT_EQ (message.sequence, next[(size_t) message.producer]) << "producer " << message.producer;
        ++next[(size_t) message.producer];
    }
    EXPECT_EQ (queue.overflows > 0, refused.load() > 0);
}

// An owner destroyed on another thread while the message thread delivers: the queue, its last
// member, is gone before anything its handler uses, and no delivery reaches a part that is gone.
TEST (MessageThreadExecutionQueue, AnOwnerDestroyedOnAnotherThreadWhileTheMessageThreadDeliversIsNeverCalledAfter)
{
    struct Owner : MessageThreadExecutionQueue<TestMessage, 64>::Handler
    {
        Owner (std::atomic<int>& c, std::atomic<int>& afterDeath) : calls (c), callsAfterDeath (afterDeath) {}

        void handleEvent (const TestMessage&) override
        {
            if (! part.alive)
                ++callsAfterDeath;
            ++calls;
            std::this_thread::yield();
        }

        /** What the handler uses: it goes after the queue. */
        struct Part
        {
            ~Part() { alive = false; }
            std::atomic<bool> alive { true };
        };

        std::atomic<int>& calls;
        std::atomic<int>& callsAfterDeath;
        Part part;
        MessageThreadExecutionQueue<TestMessage, 64> queue { *this };
    };

    std::atomic<int> callsAfterDeath { 0 };
    for (int round = 0; round < 100; ++round)
    {
        std::atomic<int> calls { 0 };
        auto owner = std::make_unique<Owner> (calls, callsAfterDeath);
        for (std::int32_t i = 0; i < 32; ++i)
            owner->queue.push ({ 0, i });

        std::atomic<bool> destroyed { false };
        std::thread destroyer ([&] {
            while (calls.load() == 0)
                std::this_thread::yield();
            owner.reset();
            destroyed.store (true);
        });
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return destroyed.load(); }, 30000));
        destroyer.join();
    }
    EXPECT_EQ (callsAfterDeath.load(), 0);
}
