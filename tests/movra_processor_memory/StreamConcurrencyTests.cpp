// A producer thread and the delivery thread working one stream together, with the message thread
// changing subscriptions meanwhile. Run under ThreadSanitizer by scripts/test.d; in the plain
// build it still checks that packets arrive whole and in order.
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <thread>

using namespace movra;

namespace
{
constexpr int packetsToDeliver = 2000;

/** Checks every packet is whole (all values equal) and later than the one before. */
struct PacketChecker
{
    std::atomic<int> delivered { 0 };
    std::atomic<int> torn { 0 };
    std::atomic<int> outOfOrder { 0 };
    float last = -1.0f; // delivery thread only

    void check (const ReadChannels& channels)
    {
        const float first = channels[0][0];

        for (const auto& channel : channels)
            for (auto value : channel)
                if (value != first)
                    ++torn;

        if (first <= last)
            ++outOfOrder;

        last = first;
        ++delivered;
    }
};
} // namespace

TEST (StreamConcurrency, WriterAndDeliveryThreadsShareTheFifos)
{
    ProcessorMemory memory;
    auto& stream = memory.memoryStream;
    prepareStream<SpectrumTriple> (stream);
    prepareStream<LevelTriple> (stream);

    PacketChecker spectra, levels;
    auto* view = memory.createStreamConsumer ("MainView-1");
    ASSERT_TRUE (view->subscribe ("magnitudes", {}, [&] (const ReadChannels& c) { spectra.check (c); }, 1000.0f));
    ASSERT_TRUE (view->subscribe ("meter_levels", {}, [&] (const ReadChannels& c) { levels.check (c); }, 1000.0f));

    std::atomic<bool> stop { false };
    std::thread writer ([&]
                        {
                            // Advances only when something was published, so it stays far
                            // below float's exact-integer limit however long the thread spins.
                            float sequence = 1.0f;

                            while (! stop.load())
                            {
                                bool published = false;

                                for (auto id : { StreamIds::magnitudes, StreamIds::meterLevels })
                                {
                                    if (auto* channels = stream.beginWrite (id))
                                    {
                                        for (auto& channel : *channels)
                                            for (auto& value : channel)
                                                value = sequence;

                                        stream.finishWrite (id);
                                        published = true;
                                    }
                                }

                                if (published)
                                    sequence += 1.0f;

                                std::this_thread::yield();
                            }
                        });

    // Meanwhile a second view comes and goes on the message thread.
    std::atomic<int> secondViewCalls { 0 };
    while (spectra.delivered.load() < packetsToDeliver || levels.delivered.load() < packetsToDeliver)
    {
        auto* other = memory.createStreamConsumer ("MainView-2");
        ASSERT_TRUE (other->subscribe ("magnitudes", {}, [&] (const ReadChannels&) { ++secondViewCalls; }, 60.0f));
        juce::Thread::sleep (1);
        memory.releaseStreamConsumers ("MainView-2");
    }

    // Once removal returns, no callback of the removed view runs any more.
    const int callsAtRemoval = secondViewCalls.load();
    juce::Thread::sleep (20);
    EXPECT_EQ (secondViewCalls.load(), callsAtRemoval);

    memory.releaseStreamConsumers ("MainView-1");
    const int deliveredAtStop = spectra.delivered.load();
    EXPECT_EQ (stream.getTimerInterval(), 0);
    EXPECT_EQ (stream.beginWrite ("magnitudes"), nullptr);

    stop = true;
    writer.join();

    EXPECT_EQ (spectra.delivered.load(), deliveredAtStop);
    EXPECT_EQ (spectra.torn.load() + levels.torn.load(), 0);
    EXPECT_EQ (spectra.outOfOrder.load() + levels.outOfOrder.load(), 0);
}
