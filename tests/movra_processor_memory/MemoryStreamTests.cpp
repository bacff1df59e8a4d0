/*
 * Checks how a MemoryStream carries packets from a writer to its subscribers, and what happens to
 * its rate, timer and log on the way. A stream needs a format and a rate negotiator first, then a
 * granted subscription; until then beginWrite hands out nothing. The writer fills the channels it
 * gets and queues them with finishWrite. Data callbacks run later, inside hiResTimerCallback,
 * which the tests call by hand where delivery has to happen at a known point. Recorder objects
 * keep what arrived for comparison, and the last test leaves delivery to the real timer thread.
 */
#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
// A rate so low that the real timer never ticks during a test: the tests tick by hand.
constexpr float manualRate = 0.001f;

// Grants exactly what is asked, so the expected rates and periods follow from the subscribe calls
// alone.
float identityRate (float requested, std::string_view) { return requested; }

struct FormatCall
{
    float rate;
    std::uint64_t channels, samples;

    bool operator== (const FormatCall& o) const
    {
        // Comparing floats exactly works here because rates pass through identityRate unchanged
        // and are never computed.
        return rate == o.rate && channels == o.channels && samples == o.samples;
    }
};

/** A subscriber that remembers the first value of every packet and every format it was told. */
struct Recorder
{
    // One entry per delivered packet, in order of delivery. write() gives a packet one value
    // throughout, so its first sample is enough to identify it.
    std::vector<float> firstValues;
    std::vector<FormatCall> formats;

    StreamConsumer::DataCallback data()
    {
        // Captures this, so the Recorder must stay in place and alive for as long as a tick can
        // reach the subscription. Reading [0][0] also needs a format with at least one channel and
        // one sample.
        return [this] (const ReadChannels& channels) { firstValues.push_back (channels[0][0]); };
    }

    StreamConsumer::FormatCallback format()
    {
        return [this] (float rate, std::uint64_t c, std::uint64_t s) { formats.push_back ({ rate, c, s }); };
    }
};

class MemoryStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both calls come before any subscription: without a negotiator subscribe is refused, and
        // the format is what a new subscriber is told at once, here 2 channels of 3 samples.
        stream.setRateNegotiator ("magnitudes", identityRate);
        stream.setFormat ("magnitudes", 2, 3);
    }

    /** Writes one packet whose every value is the given number; false when refused. */
    bool write (float value, std::string_view id = "magnitudes")
    {
        // Null means there is no subscriber or no free slot. finishWrite may only follow a
        // successful beginWrite, hence the early return.
        auto* channels = stream.beginWrite (id);

        if (channels == nullptr)
            return false;

        for (auto& channel : *channels)
            for (auto& sample : channel)
                sample = value;

        // Queues the packet without calling anyone; subscribers see it at the next tick.
        stream.finishWrite (id);
        return true;
    }

    MemoryStream stream;
};
} // namespace

TEST_F (MemoryStreamTest, NothingIsProducedBeforeAnySubscription)
{
    LogCapture log;

    // -1 stands for "no rate granted yet", the same value a negotiator returns to refuse.
    EXPECT_EQ (stream.getRate ("magnitudes"), -1.0f);
    EXPECT_FALSE (stream.hasSubscribers ("magnitudes"));
    EXPECT_EQ (stream.beginWrite ("magnitudes"), nullptr);

    stream.hiResTimerCallback();
    EXPECT_TRUE (log.getLines().empty()); // the refused write was not counted as a failure
}

TEST_F (MemoryStreamTest, TimerRunsAtTheFastestGrantedPeriod)
{
    auto* first = stream.createConsumer ("first");
    auto* second = stream.createConsumer ("second");
    Recorder a, b;

    ASSERT_TRUE (first->subscribe ("magnitudes", a.format(), a.data(), 60.0f));
    // 1000 / 60 = 16.67 ms, rounded to 17.
    EXPECT_EQ (stream.getTimerInterval(), 17);
    EXPECT_EQ (stream.getRate ("magnitudes"), 60.0f);
    EXPECT_THAT (a.formats, ElementsAre (FormatCall { 60.0f, 2, 3 }));

    // A slower subscription sets the stream's rate but never slows the timer.
    ASSERT_TRUE (second->subscribe ("magnitudes", b.format(), b.data(), 30.0f));
    // 30 per second alone would give 33 ms, but the 17 ms already running is shorter and stays.
    EXPECT_EQ (stream.getTimerInterval(), 17);
    EXPECT_EQ (stream.getRate ("magnitudes"), 30.0f);
    // A changed rate is announced to existing subscribers too: the first consumer hears 30
    // although it asked for 60 itself.
    EXPECT_THAT (a.formats, ElementsAre (FormatCall { 60.0f, 2, 3 }, FormatCall { 30.0f, 2, 3 }));
    EXPECT_THAT (b.formats, ElementsAre (FormatCall { 30.0f, 2, 3 }));

    // Faster ones shorten it; the period is rounded to the nearest millisecond, at least 1.
    const struct { float rate; int period; } cases[] { { 120.0f, 8 }, { 100.0f, 8 }, { 400.0f, 2 },
                                                       { 1000.0f, 1 }, { 5000.0f, 1 } };
    // 120 gives 8.33, so 8. 100 would give 10 and leaves the 8 alone. 400 gives 2.5, which comes
    // out as 2, and 5000 gives 0.2, which is raised to 1 because a period of 0 means a stopped
    // timer.
    for (const auto& c : cases)
    {
        // The format callback may be empty; only an empty data callback makes subscribe refuse.
        ASSERT_TRUE (second->subscribe ("magnitudes", {}, b.data(), c.rate));
        EXPECT_EQ (stream.getTimerInterval(), c.period) << c.rate;
    }

    stream.removeConsumers ("first");
    // Removing a consumer does not recompute the period while another one remains; only the last
    // removal stops the timer.
    EXPECT_EQ (stream.getTimerInterval(), 1);
    stream.removeConsumers ("second");
    EXPECT_EQ (stream.getTimerInterval(), 0);
    EXPECT_EQ (stream.beginWrite ("magnitudes"), nullptr);
}

TEST_F (MemoryStreamTest, RefusedSubscriptionsStoreNothing)
{
    auto* consumer = stream.createConsumer ("view");
    Recorder r;

    // No negotiator, a negative grant, or no data callback: refused, nothing changes.
    EXPECT_FALSE (consumer->subscribe ("meter_levels", r.format(), r.data(), 60.0f));
    stream.setRateNegotiator ("meter_levels", [] (float, std::string_view) { return -1.0f; });
    EXPECT_FALSE (consumer->subscribe ("meter_levels", r.format(), r.data(), 60.0f));
    // "magnitudes" has a negotiator that would grant the rate, which leaves the empty data
    // callback as the sole reason for the refusal.
    EXPECT_FALSE (consumer->subscribe ("magnitudes", r.format(), {}, 60.0f));

    EXPECT_FALSE (stream.hasSubscribers ("meter_levels"));
    EXPECT_FALSE (stream.hasSubscribers ("magnitudes"));
    EXPECT_EQ (stream.getRate ("meter_levels"), -1.0f);
    EXPECT_EQ (stream.getTimerInterval(), 0);
    EXPECT_TRUE (r.formats.empty());
}

TEST_F (MemoryStreamTest, DeliversInWriteOrderAndDropsThe32ndPacketWithALogLine)
{
    LogCapture log;
    auto* one = stream.createConsumer ("one");
    auto* two = stream.createConsumer ("two");
    Recorder a, b;
    // At manualRate the period is 1000 / 0.001 = 1,000,000 ms, more than 16 minutes, so both
    // queues are emptied only by the explicit ticks below.
    ASSERT_TRUE (one->subscribe ("magnitudes", {}, a.data(), manualRate));
    ASSERT_TRUE (two->subscribe ("magnitudes", {}, b.data(), manualRate));

    // 32 writes between two ticks: only 31 slots are usable.
    std::vector<float> expected;
    for (int i = 0; i < 32; ++i)
        if (write ((float) i))
            expected.push_back ((float) i);

    // Values 0 to 30 were accepted. The write of 31 was refused, and the packets already queued
    // were not overwritten to make room for it.
    EXPECT_EQ (expected.size(), 31u);
    stream.hiResTimerCallback();
    EXPECT_EQ (a.firstValues, expected);
    EXPECT_EQ (b.firstValues, expected);
    EXPECT_THAT (log.getLines(), ElementsAre ("MOVRA - arvoQuintel: Failed to enqueue 1 stream data "
                                              "packets. Consider increasing FIFO length"));

    // The counter was reset by the tick; later rounds wrap past slot 31 and keep their order.
    for (int round = 0; round < 3; ++round)
    {
        // Only this recorder is cleared and compared from here on; the other one goes on
        // collecting.
        a.firstValues.clear();
        expected.clear();

        for (int i = 0; i < 20; ++i)
        {
            // Values differ between rounds (0 to 19, 100 to 119, 200 to 219), so a stale packet
            // from an earlier round would show up in the comparison.
            ASSERT_TRUE (write ((float) (100 * round + i)));
            expected.push_back ((float) (100 * round + i));
        }

        stream.hiResTimerCallback();
        EXPECT_EQ (a.firstValues, expected);
    }

    // Still the single line from the first tick: rounds of 20 packets fit the 31 slots, and a tick
    // without failures logs nothing.
    EXPECT_EQ (log.getLines().size(), 1u);
}

TEST_F (MemoryStreamTest, PacketsCarryTheirChannelsSeparately)
{
    auto* consumer = stream.createConsumer ("view");
    std::vector<std::vector<float>> received;
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, [&] (const ReadChannels& channels)
                                      {
                                          for (const auto& c : channels)
                                              received.emplace_back (c.begin(), c.end());
                                      }, manualRate));

    auto* channels = stream.beginWrite ("magnitudes");
    ASSERT_NE (channels, nullptr);
    ASSERT_EQ (channels->size(), 2u);
    // Written by hand because write() gives all samples the same value. Here 10 * c + s makes each
    // one distinct, so swapped channels or samples would be noticed.
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t s = 0; s < 3; ++s)
            (*channels)[c][s] = (float) (10 * c + s);
    stream.finishWrite ("magnitudes");

    stream.hiResTimerCallback();
    EXPECT_THAT (received, ElementsAre (std::vector<float> { 0, 1, 2 }, std::vector<float> { 10, 11, 12 }));
}

TEST_F (MemoryStreamTest, UnsubscribeRemovesEverySubscriptionOfThatConsumerOnly)
{
    auto* one = stream.createConsumer ("one");
    auto* two = stream.createConsumer ("two");
    Recorder a, b;
    ASSERT_TRUE (one->subscribe ("magnitudes", {}, a.data(), manualRate));
    // A second subscription to the same stream is added beside the first, which is why one
    // unsubscribe below has to take away two.
    ASSERT_TRUE (one->subscribe ("magnitudes", {}, a.data(), manualRate));
    ASSERT_TRUE (two->subscribe ("magnitudes", {}, b.data(), manualRate));

    one->unsubscribe ("magnitudes");
    EXPECT_TRUE (stream.hasSubscribers ("magnitudes"));

    ASSERT_TRUE (write (7.0f));
    stream.hiResTimerCallback();
    EXPECT_TRUE (a.firstValues.empty());
    EXPECT_THAT (b.firstValues, ElementsAre (7.0f));

    two->unsubscribe ("magnitudes");
    EXPECT_FALSE (stream.hasSubscribers ("magnitudes"));
    EXPECT_NE (stream.getTimerInterval(), 0); // unsubscribing leaves the timer to consumer removal
}

TEST_F (MemoryStreamTest, RemovedConsumersAreNeverCalledAgain)
{
    auto* leaving = stream.createConsumer ("leaving");
    auto* staying = stream.createConsumer ("staying");
    Recorder gone, kept;
    ASSERT_TRUE (leaving->subscribe ("magnitudes", {}, gone.data(), manualRate));
    ASSERT_TRUE (staying->subscribe ("magnitudes", {}, kept.data(), manualRate));

    // Queued while both consumers are subscribed. Who receives it is decided at the tick, so the
    // consumer removed in between gets nothing, not even packets written before it left.
    ASSERT_TRUE (write (1.0f));
    stream.removeConsumers ("leaving"); // without unsubscribing first
    EXPECT_NE (stream.getTimerInterval(), 0);

    stream.hiResTimerCallback();
    EXPECT_TRUE (gone.firstValues.empty());
    EXPECT_THAT (kept.firstValues, ElementsAre (1.0f));
}

// A view that reconnects gets a new consumer of its id before the old one is released: releasing
// the old one must leave the new one and the id's subscriptions alone.
TEST_F (MemoryStreamTest, ReleasingOneConsumerOfAnIdKeepsTheOtherAndItsSubscriptions)
{
    auto* oldConsumer = stream.createConsumer ("view");
    auto* newConsumer = stream.createConsumer ("view");
    Recorder r;
    ASSERT_TRUE (newConsumer->subscribe ("magnitudes", {}, r.data(), manualRate));

    // Removes by pointer, so just this one consumer goes; removeConsumers takes an id instead.
    stream.removeConsumer (oldConsumer);
    ASSERT_TRUE (write (2.0f));
    stream.hiResTimerCallback();
    EXPECT_THAT (r.firstValues, ElementsAre (2.0f));
    EXPECT_NE (stream.getTimerInterval(), 0);

    // With the last consumer of the id gone, its subscription goes as well and the timer stops,
    // with no unsubscribe needed.
    stream.removeConsumer (newConsumer);
    EXPECT_FALSE (stream.hasSubscribers ("magnitudes"));
    EXPECT_EQ (stream.getTimerInterval(), 0);
    stream.removeConsumer (newConsumer); // already gone: nothing
}

TEST_F (MemoryStreamTest, SetFormatDropsQueuedPacketsAndTellsTheNewShape)
{
    auto* consumer = stream.createConsumer ("view");
    Recorder r;
    ASSERT_TRUE (consumer->subscribe ("magnitudes", r.format(), r.data(), manualRate));
    ASSERT_TRUE (write (1.0f));
    ASSERT_TRUE (write (2.0f));

    // The two queued packets have the old shape, which subscribers told of 3 x 332 could no longer
    // read correctly, so they are dropped. The rate in the announcement stays the same.
    stream.setFormat ("magnitudes", 3, 332);
    EXPECT_THAT (r.formats, ElementsAre (FormatCall { manualRate, 2, 3 }, FormatCall { manualRate, 3, 332 }));

    stream.hiResTimerCallback();
    EXPECT_TRUE (r.firstValues.empty());

    auto* channels = stream.beginWrite ("magnitudes");
    ASSERT_NE (channels, nullptr);
    EXPECT_EQ (channels->size(), 3u);
    EXPECT_EQ ((*channels)[2].size(), 332u);
}

TEST_F (MemoryStreamTest, AFailingSubscriberDoesNotStopTheOthers)
{
    LogCapture log;
    auto* consumer = stream.createConsumer ("view");
    Recorder r;
    // The throwing callback is subscribed first, so the recorder is reached only if the tick goes
    // on after the exception.
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, [] (const ReadChannels&)
                                      { throw std::runtime_error ("boom"); }, manualRate));
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, r.data(), manualRate));

    ASSERT_TRUE (write (3.0f));
    stream.hiResTimerCallback();
    EXPECT_THAT (r.firstValues, ElementsAre (3.0f));
    // The exception does not leave the tick; it ends as one log line.
    EXPECT_EQ (log.getLines().size(), 1u);
}

TEST_F (MemoryStreamTest, UnknownStreamIdsFailEverywhere)
{
    auto* consumer = stream.createConsumer ("view");
    // FAIL() returns from the enclosing function, which must return void. Inside this lambda it
    // ends only the one check, and the calls after it are still tried.
    const auto expectInvalidKey = [] (auto&& call)
    {
        try
        {
            call();
            FAIL() << "no error";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "invalid map<K, T> key");
        }
    };

    // Gives the consumer a live subscription, so the failures below come from the id and not from
    // a table without subscribers.
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, [] (const ReadChannels&) {}, manualRate));
    expectInvalidKey ([&] { stream.hasSubscribers ("spectrum"); });
    expectInvalidKey ([&] { stream.setRateNegotiator ("spectrum", identityRate); });
    expectInvalidKey ([&] { stream.getRate ("spectrum"); });
    expectInvalidKey ([&] { stream.setFormat ("spectrum", 1, 1); });
    expectInvalidKey ([&] { stream.beginWrite ("spectrum"); });
    expectInvalidKey ([&] { stream.finishWrite ("spectrum"); });
    expectInvalidKey ([&] { consumer->subscribe ("spectrum", {}, [] (const ReadChannels&) {}, 60.0f); });
    expectInvalidKey ([&] { consumer->unsubscribe ("spectrum"); });
}

TEST_F (MemoryStreamTest, TheRealTimerDeliversOnItsOwnThread)
{
    auto* consumer = stream.createConsumer ("view");
    // onMessageThread starts as true, so the final check can pass only if the callback ran and
    // stored false. It is stored before delivered, so a loop that sees delivered also sees the
    // answer.
    std::atomic<bool> delivered { false }, onMessageThread { true };
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, [&] (const ReadChannels&)
                                      {
                                          onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                                          delivered = true;
                                      }, 1000.0f));
    ASSERT_TRUE (write (1.0f));

    // Waits for about five seconds at least before giving up, but ends as soon as the packet has
    // arrived.
    for (int i = 0; i < 5000 && ! delivered; ++i)
        juce::Thread::sleep (1);

    EXPECT_TRUE (delivered);
    EXPECT_FALSE (onMessageThread);
    // The callback refers to locals of this test, while the stream is a fixture member that
    // outlives them. The consumer has to go before they do, as the timer is still running.
    stream.removeConsumers ("view");
}
