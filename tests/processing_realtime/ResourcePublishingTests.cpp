// The audio thread publishes the automatic corridor mean after every analysis frame while the
// message thread registers and unregisters listeners (an editor opening and closing): the audio
// thread never waits on a thread that allocates, frees or calls out, so it locks nothing, gives
// up no turn and allocates nothing, and every registered listener hears values.
#include "AllocationCounter.h"
#include "AudioThreadScope.h"
#include "TestSupport.h"

#include <movra_processor_memory/movra_processor_memory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST (ResourcePublishing, TheAudioThreadPublishingWhileListenersComeAndGoNeitherWaitsNorLocksNorAllocates)
{
    movra::MemoryResources resources;
    const auto& mean = movra::ResourceSpecs::hoseTargetMean;
    std::atomic<bool> publishing { true };
    std::atomic<int> published { 0 };
    std::size_t locks = 0, yields = 0, allocations = 0;

    std::thread audio ([&] {
        arvo::test::AudioThreadScope scope;
        arvo::test::AllocationCounter counter;
        for (int frame = 0; publishing.load(); ++frame)
        {
            resources.setResource (mean.name, movra::Value ((float) -(frame % 90)));
            ++published;
        }
        locks = scope.locks();
        yields = scope.yields();
        allocations = counter.count();
    });

    std::atomic<int> heard { 0 };
    for (int round = 0; round < 300; ++round)
    {
        const auto owner = "view" + std::to_string (round % 4);
        resources.registerListener (mean.name, owner, [&] (const movra::Value&) { ++heard; });
        const int before = published.load();
        while (published.load() < before + 3)
            std::this_thread::yield();
        resources.unregisterListener (mean.name, owner);
    }
    publishing = false;
    audio.join();

    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (yields, 0u);
    EXPECT_EQ (allocations, 0u);
    EXPECT_GE (heard.load(), 300 * 2) << "every listener hears its current value and the sets while it is registered";

    // Nothing is left registered: a last set tells no one.
    const int after = heard.load();
    resources.setResource (mean.name, movra::Value (-12.0f));
    EXPECT_EQ (heard.load(), after);
    EXPECT_EQ (resources.getResource (mean.name), movra::Value (-12.0f));
}
