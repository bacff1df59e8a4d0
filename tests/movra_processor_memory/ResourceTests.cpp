#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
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

// A set racing a registration: whichever comes first, the new listener ends with the value set,
// as the table holds it. Each round starts both sides at once.
TEST (ResourcesRace, ANewListenerEndsWithTheValueOfASetThatRacedItsRegistration)
{
    MemoryResources table;
    constexpr int rounds = 2000;
    int stale = 0;

    for (int round = 1; round <= rounds; ++round)
    {
        const auto value = (float) -(round % 90) - 0.5f;
        std::atomic<int> ready { 0 };
        const auto startTogether = [&ready]
        {
            ready.fetch_add (1);
            while (ready.load() < 2)
                std::this_thread::yield();
        };

        std::thread setter ([&] {
            startTogether();
            table.setResource ("hose_target_mean", Value (value));
        });

        std::atomic<float> heard { 1.0f };
        startTogether();
        table.registerListener ("hose_target_mean", "view", [&heard] (const Value& v) { heard.store (std::get<float> (v)); });
        setter.join();

        if (heard.load() != value || std::get<float> (table.getResource ("hose_target_mean")) != value)
            ++stale;
        table.unregisterListener ("hose_target_mean", "view");
    }

    EXPECT_EQ (stale, 0) << "of " << rounds << " rounds";
}

// A listener that changes its own table from inside its call is refused on the spot: the change
// would wait for the very call it is made from. The listener runs on a thread of its own, so a
// change that waits instead fails the test rather than hanging it.
TEST (ResourcesReentry, ChangesFromInsideAListenerCallOfTheSameTableAreRefusedAndChangeNothing)
{
    enum class Change { unregisterItself, registerAnother, setANewName, setAKnownName, changeAnotherTable };
    enum class During { aSet, itsRegistration };

    const struct Case
    {
        const char* name;
        Change change;
        During during;
        bool refused;
    } cases[] = {
        { "unregister itself in a set", Change::unregisterItself, During::aSet, true },
        { "register another in a set", Change::registerAnother, During::aSet, true },
        { "set a new name in a set", Change::setANewName, During::aSet, true },
        { "unregister itself in its registration", Change::unregisterItself, During::itsRegistration, true },
        { "register another in its registration", Change::registerAnother, During::itsRegistration, true },
        { "set a new name in its registration", Change::setANewName, During::itsRegistration, true },
        { "set a known name in a set", Change::setAKnownName, During::aSet, false },
        { "change another table in a set", Change::changeAnotherTable, During::aSet, false },
    };

    struct Outcome
    {
        std::atomic<bool> armed { false };
        std::promise<void> done;
        std::atomic<int> refusals { 0 }, otherErrors { 0 }, changes { 0 }, selfCalls { 0 }, anotherCalls { 0 };
    };

    for (const auto& c : cases)
    {
        // Shared with the worker: when a change never returns, its thread keeps them.
        auto table = std::make_shared<MemoryResources>();
        auto other = std::make_shared<MemoryResources>();
        auto outcome = std::make_shared<Outcome>();
        auto finished = outcome->done.get_future();

        std::thread worker ([c, table, other, outcome] {
            auto* t = table.get();
            t->setResource ("known", Value (0));

            outcome->armed = c.during == During::itsRegistration;
            t->registerListener ("hose_target_mean", "self", [c, t, other, outcome] (const Value&) {
                ++outcome->selfCalls;
                if (! outcome->armed.exchange (false))
                    return;

                const auto another = [outcome] (const Value&) { ++outcome->anotherCalls; };
                try
                {
                    switch (c.change)
                    {
                        case Change::unregisterItself: t->unregisterListener ("hose_target_mean", "self"); break;
                        case Change::registerAnother: t->registerListener ("hose_target_mean", "another", another); break;
                        case Change::setANewName: t->setResource ("new", Value (1)); break;
                        case Change::setAKnownName: t->setResource ("known", Value (1)); break;
                        case Change::changeAnotherTable: other->registerListener ("hose_target_mean", "another", another); break;
                    }
                    ++outcome->changes;
                }
                catch (const std::logic_error&)
                {
                    ++outcome->refusals;
                }
                catch (...)
                {
                    ++outcome->otherErrors;
                }
            });

            outcome->armed = c.during == During::aSet;
            t->setResource ("hose_target_mean", Value (-10.0f));
            outcome->armed = false;
            outcome->done.set_value();
        });

        // A guard against a hang, not a time limit: a refusal returns at once.
        if (finished.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            worker.detach();
            ADD_FAILURE() << c.name << ": the change never returned";
            continue;
        }
        worker.join();

        EXPECT_EQ (outcome->refusals.load(), c.refused ? 1 : 0) << c.name;
        EXPECT_EQ (outcome->changes.load(), c.refused ? 0 : 1) << c.name;
        EXPECT_EQ (outcome->otherErrors.load(), 0) << c.name;
        EXPECT_EQ (outcome->selfCalls.load(), 2) << c.name << ": its registration and the set";

        // The table works on, and a refused change changed nothing: the listener is still there
        // once, no other was added, no name was made.
        int heard = 0;
        table->registerListener ("hose_target_mean", "probe", [&heard] (const Value&) { ++heard; });
        table->setResource ("hose_target_mean", Value (-20.0f));
        EXPECT_EQ (heard, 2) << c.name;
        EXPECT_EQ (outcome->selfCalls.load(), 3) << c.name;
        table->unregisterListener ("hose_target_mean", "probe");

        if (c.refused)
        {
            EXPECT_EQ (outcome->anotherCalls.load(), 0) << c.name;
            EXPECT_THROW (table->getResource ("new"), std::out_of_range) << c.name;
        }
        else if (c.change == Change::setAKnownName)
        {
            EXPECT_EQ (std::get<std::int32_t> (table->getResource ("known")), 1);
        }
        else
        {
            EXPECT_EQ (outcome->anotherCalls.load(), 1) << c.name << ": told at its registration";
        }
    }
}
