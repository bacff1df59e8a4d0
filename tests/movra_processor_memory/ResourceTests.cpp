#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
class ResourcesTest : public ::testing::Test
{
protected:
    MemoryResources table;
    Resources::Manager& resources = table;
    std::vector<std::string> calls;

    Resources::Listener::Callback recorder (std::string tag)
    {
        return [this, tag] (const Value& v)
        {
            calls.push_back (tag + ":" + (std::holds_alternative<float> (v) ? juce::String (std::get<float> (v)).toStdString() : "?"));
        };
    }
};
} // namespace

TEST_F (ResourcesTest, StartsWithTheCorridorMeanAndRejectsUnknownNames)
{
    const auto value = resources.getResource ("hose_target_mean");
    ASSERT_EQ (value.index(), 1u);
    EXPECT_EQ (std::get<float> (value), -48.0f);
    EXPECT_EQ (resources.getResource (ResourceSpecs::hoseTargetMean), -48.0f);

    try
    {
        resources.getResource ("hose_target_width");
        FAIL() << "no error";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }

    resources.setResource ("hose_target_mean", makeValue (-20.0f)); // the lock was released
    EXPECT_EQ (resources.getResource (ResourceSpecs::hoseTargetMean), -20.0f);
}

TEST_F (ResourcesTest, ListenersHearTheCurrentValueAtOnceAndEveryChangeInOrder)
{
    resources.registerListener ("hose_target_mean", "SpectralAnalysisController", recorder ("a"));
    EXPECT_THAT (calls, ElementsAre ("a:-48"));

    std::vector<float> typed;
    resources.registerListener (ResourceSpecs::hoseTargetMean, "UniqueTrackedAttachment1",
                                [&] (float mean) { typed.push_back (mean); });

    resources.setResource (ResourceSpecs::hoseTargetMean, -30.0f);
    resources.setResource ("hose_target_mean", makeValue (-12.5f));
    EXPECT_THAT (calls, ElementsAre ("a:-48", "a:-30", "a:-12.5"));
    EXPECT_THAT (typed, ElementsAre (-48.0f, -30.0f, -12.5f));

    // Removal by owner leaves the others; an owner registered twice cannot be removed.
    resources.unregisterListener ("hose_target_mean", "SpectralAnalysisController");
    resources.registerListener ("hose_target_mean", "UniqueTrackedAttachment1", recorder ("b"));
    resources.unregisterListener ("hose_target_mean", "UniqueTrackedAttachment1");
    calls.clear();
    resources.setResource (ResourceSpecs::hoseTargetMean, -6.0f);
    EXPECT_THAT (calls, ElementsAre ("b:-6"));
    EXPECT_EQ (typed.back(), -6.0f);
}

TEST_F (ResourcesTest, TypedListenersFailOnOtherAlternatives)
{
    // A name never set holds nothing: a typed listener fails at once and is not added.
    bool called = false;
    EXPECT_THROW (resources.registerListener (ResourceSpecConstants<float> { "unset", 0.0f }, "owner",
                                              [&] (float) { called = true; }),
                  std::bad_variant_access);
    resources.setResource ("unset", makeValue (1.0f));
    EXPECT_FALSE (called);

    // A setter with the wrong alternative: the error reaches it, later listeners are skipped, and
    // the value stays stored.
    resources.registerListener (ResourceSpecs::hoseTargetMean, "first", [] (float) {});
    resources.registerListener ("hose_target_mean", "second", recorder ("second"));
    calls.clear();

    try
    {
        resources.setResource ("hose_target_mean", makeValue (std::string ("loud")));
        FAIL() << "no error";
    }
    catch (const std::bad_variant_access& e)
    {
        EXPECT_STREQ (e.what(), "bad variant access");
    }

    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (std::get<std::string> (resources.getResource ("hose_target_mean")), "loud");
}

// Numbers set from the audio thread and texts from a host's thread while the message thread reads
// and registers and unregisters listeners: every read is a whole value of one of the setters,
// and a listener removed is never called after its removal returned.
TEST_F (ResourcesTest, SetsFromAnotherThreadWhileListenersComeAndGoGiveWholeValuesAndNoCallAfterRemoval)
{
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        for (int frame = 0; running.load(); ++frame)
            table.setResource ("hose_target_mean", Value ((float) -(frame % 90)));
    });
    std::thread host ([&] {
        for (int i = 0; running.load(); ++i)
            table.setResource ("track_name", Value (std::string (64, (char) ('a' + i % 26))));
    });

    int torn = 0;
    std::atomic<int> callsAfterRemoval { 0 };
    for (int round = 0; round < 200; ++round)
    {
        auto removed = std::make_shared<std::atomic<bool>> (false);
        table.registerListener ("hose_target_mean", "view", [removed, &callsAfterRemoval] (const Value&) {
            if (removed->load())
                ++callsAfterRemoval;
        });
        for (int i = 0; i < 20; ++i)
        {
            const auto mean = table.getResource ("hose_target_mean");
            if (! std::holds_alternative<float> (mean))
                ++torn;
            try
            {
                const auto text = std::get<std::string> (table.getResource ("track_name"));
                if (text.size() != 64 || text.find_first_not_of (text[0]) != std::string::npos)
                    ++torn;
            }
            catch (const std::out_of_range&) // not set yet
            {
            }
        }
        table.unregisterListener ("hose_target_mean", "view");
        removed->store (true);
    }
    running = false;
    audio.join();
    host.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (callsAfterRemoval.load(), 0);
}
