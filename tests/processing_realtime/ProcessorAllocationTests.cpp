// The processor's block callbacks allocate nothing once prepared, in every layout.
#include "PluginProcessor.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

// Checks the counter against one known allocation, then runs mono, stereo and 5.1 through a fresh
// processor each: set the buses, prepare, warm up, and sum the allocations of 400 alternating
// normal and bypassed blocks.
TEST (ProcessorRealtime, BlockCallbacksNeverAllocateInSteadyState)
{
    {
        // The counter itself works in this executable.
        static int* volatile escaped = nullptr;
        arvo::test::AllocationCounter counter;
        // The volatile pointer keeps the compiler from eliding the new/delete pair, which C++
        // otherwise permits.
        escaped = new int (1);
        delete escaped;
        // The delete adds nothing to the count. A counter stuck at zero stops the test here,
        // before it could make the checks below pass.
        ASSERT_EQ (counter.count(), 1u);
    }

    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1() })
    {
        PluginProcessor processor;
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));
        processor.prepareToPlay (48000.0, 512);

        const int channels = layout.size();
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        juce::Random random (1);
        auto fill = [&] {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
        };

        // Warm up past the first frames, then count over many frames.
        for (int i = 0; i < 20; ++i)
        {
            fill();
            processor.processBlock (buffer, midi);
        }

        size_t allocations = 0;
        for (int i = 0; i < 400; ++i)
        {
            fill();
            // Made anew after fill() and read right after the callback, so just the block call is
            // measured.
            arvo::test::AllocationCounter counter;
            if (i % 2 == 0)
                processor.processBlock (buffer, midi);
            else
                processor.processBlockBypassed (buffer, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0u) << layout.getDescription();
        processor.releaseResources();
    }
}
