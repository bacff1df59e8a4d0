// With an editor subscribed to every stream, publishing the measurement from the block callback
// allocates nothing either.
#include "PluginProcessor.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>

// Subscribes one consumer to four streams, then feeds noise blocks and sums the allocations of the
// 400 after the warm-up, pausing at times so packets can reach the callback. A second test
// measures the log queue alone.
TEST (ProcessorRealtime, PublishingToSubscribedStreamsNeverAllocates)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    auto& memory = processor.getProcessorMemory();
    auto* consumer = memory.createStreamConsumer ("RealtimeTest");
    std::atomic<int> packets { 0 };
    for (auto id : { "magnitudes", "band_quality", "stereo_properties", "meter_levels" })
        ASSERT_TRUE (consumer->subscribe (id, [] (float, std::uint64_t, std::uint64_t) {},
                                          [&] (const movra::ReadChannels&) { ++packets; }, 60.0f));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (2);
    size_t allocations = 0;

    for (int i = 0; i < 420; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (c, s, random.nextFloat() - 0.5f);

        if (i < 20) // warm-up
        {
            processor.processBlock (buffer, midi);
            continue;
        }

        arvo::test::AllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.count();

        // The count is already taken, so the pause stays out of it. It falls on i = 32, 48 and so
        // on to 416, 25 times.
        if (i % 16 == 0)
            juce::Thread::sleep (2); // let the delivery drain the queues now and then
    }

    EXPECT_EQ (allocations, 0u);
    // Without a delivered packet the zero above would prove nothing about publishing.
    EXPECT_GT (packets.load(), 0);
    // The callback refers to packets, which is destroyed before processor, so the consumer goes
    // first.
    memory.releaseStreamConsumers ("RealtimeTest");
    processor.releaseResources();
}

TEST (ProcessorRealtime, QueueingALogLineNeverAllocates)
{
    movra::LogToJuceLogger output;
    const juce::String line ("MOVRA - arvoQuintel: built before the measured part");

    // Starts after the string exists, as building it allocates.
    arvo::test::AllocationCounter allocations;
    for (int i = 0; i < 64; ++i)
        output.push (line);
    EXPECT_EQ (allocations.count(), 0u);
}
