#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
/** Records every call as text, and on which thread it came. */
class RecordingListener : public ParameterListener
{
public:
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override
    {
        record (std::string (id) + "=" + text (value));
    }
    void parameterGestureStarted (std::string_view id) override { record ("start " + std::string (id)); }
    void parameterGestureEnded (std::string_view id) override { record ("end " + std::string (id)); }

    static std::string text (const ParameterValue& value)
    {
        if (const auto* f = std::get_if<float> (&value)) return juce::String (*f).toStdString();
        if (const auto* i = std::get_if<int> (&value)) return std::to_string (*i);
        return std::get<bool> (value) ? "true" : "false";
    }

    void record (std::string call)
    {
        offMessageThread = offMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();
        calls.push_back (std::move (call));
    }

    std::vector<std::string> calls;
    bool offMessageThread = false;
};

constexpr std::string_view meanId = "hose_target_mean";
constexpr std::string_view modeId = "general_quality_check_mode";

class MessageThreadParameterLinkTest : public ::testing::Test
{
protected:
    MessageThreadParameterLinkTest()
    {
        registerParameterIndices (registry, parameters);
        link = std::make_unique<MemoryMessageThreadParameterLink> (parameters, registry);
        const std::string_view ids[] = { meanId, modeId };
        link->addListener (ids, &listener);
    }

    ~MessageThreadParameterLinkTest() override
    {
        const std::string_view ids[] = { meanId, modeId };
        link->removeListener (ids, &listener);
    }

    /** Runs on a thread of its own, as the audio thread or a host thread would. */
    template <typename Function>
    static void onAnotherThread (Function&& function)
    {
        std::thread thread (std::forward<Function> (function));
        thread.join();
    }

    /** The registry's numbering, as the processor gives it (automatable first). */
    static void registerParameterIndices (MemoryViewParameterHelpers& r, const ParameterInstanceSet& set)
    {
        int index = 0;
        const auto add = [&] (const auto&... instances) { (r.add (index++, instances.getId()), ...); };
        std::apply (add, set.automatableParameters);
        std::apply (add, set.internalParameters);
    }

    ParameterInstanceSet parameters;
    MemoryViewParameterHelpers registry;
    std::unique_ptr<MemoryMessageThreadParameterLink> link;
    RecordingListener listener;
};
} // namespace

TEST_F (MessageThreadParameterLinkTest, AChangeOnTheMessageThreadArrivesBeforeSetValueReturns)
{
    link->setValue (meanId, -20.0f);
    EXPECT_THAT (listener.calls, ElementsAre ("hose_target_mean=-20"));
    EXPECT_EQ (link->getNumWaitingMessages(), 0);
}

TEST_F (MessageThreadParameterLinkTest, ChangesOnAnotherThreadArriveOnTheMessageThreadOnceWithTheLatestValue)
{
    onAnotherThread ([this]
    {
        parameters.hose_target_mean.setValue (-30.0f);
        parameters.hose_target_mean.setValue (-31.0f);
        parameters.hose_target_mean.setValue (-32.0f);
        parameters.general_quality_check_mode.setValue (2);
        parameters.general_bypass.setValue (true); // nobody listens: queued, delivered to nobody
    });
    EXPECT_TRUE (listener.calls.empty());

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.calls.size() >= 2; }));
    arvo::test::pumpMessages (3 * MemoryMessageThreadParameterLink::deliveryIntervalMs);
    EXPECT_THAT (listener.calls, ElementsAre ("hose_target_mean=-32", "general_quality_check_mode=2"));
    EXPECT_FALSE (listener.offMessageThread);
}

TEST_F (MessageThreadParameterLinkTest, GesturesAndTheirChangeKeepTheirOrder)
{
    onAnotherThread ([this]
    {
        parameters.hose_target_mean.notifyGesture (ParameterGesture::started);
        parameters.hose_target_mean.setValue (-12.5f);
        parameters.hose_target_mean.notifyGesture (ParameterGesture::ended);
    });
    link->deliverWaitingMessages();
    EXPECT_THAT (listener.calls, ElementsAre ("start hose_target_mean", "hose_target_mean=-12.5", "end hose_target_mean"));
}

// The audio thread changes parameters far more often than the message thread looks: it never
// waits, and every listener ends with every parameter's last value.
TEST_F (MessageThreadParameterLinkTest, ThousandsOfChangesNeitherBlockNorLoseTheLastValue)
{
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        for (int i = 0; i < 10000; ++i)
        {
            parameters.hose_target_mean.setValue (-96.0f + (float) (i % 960) * 0.1f);
            parameters.general_quality_check_mode.setValue (i % 3);
        }
        parameters.hose_target_mean.setValue (-7.0f);
        parameters.general_quality_check_mode.setValue (1);
        done = true;
    });
    audio.join(); // finished without the message thread taking anything
    EXPECT_TRUE (done.load());
    EXPECT_LE (link->getNumWaitingMessages(), 2);

    ASSERT_TRUE (arvo::test::pumpUntil ([&]
    {
        return std::find (listener.calls.begin(), listener.calls.end(), "hose_target_mean=-7") != listener.calls.end()
            && std::find (listener.calls.begin(), listener.calls.end(), "general_quality_check_mode=1") != listener.calls.end();
    }));
}

// A full queue refuses a value report, yet the change is delivered: its mark makes the next tick
// catch up from the parameter itself.
TEST_F (MessageThreadParameterLinkTest, AChangeThatFindsTheQueueFullIsStillDelivered)
{
    onAnotherThread ([this]
    {
        for (int i = 0; i < 1100; ++i)
        {
            parameters.general_quality_check_mode.notifyGesture (ParameterGesture::started);
            parameters.general_quality_check_mode.notifyGesture (ParameterGesture::ended);
        }
        parameters.hose_target_mean.setValue (-3.0f);
    });
    EXPECT_GT (link->getNumDroppedGestures(), 0);

    link->deliverWaitingMessages();
    EXPECT_EQ (listener.calls.back(), "hose_target_mean=-3");
    EXPECT_EQ (std::count (listener.calls.begin(), listener.calls.end(), "hose_target_mean=-3"), 1);
}

TEST_F (MessageThreadParameterLinkTest, ARestoreOnAHostThreadIsDeliveredTogetherAfterItEnds)
{
    onAnotherThread ([this]
    {
        registry.notifyRestoreStarted();
        parameters.hose_target_mean.setValue (-60.0f);
        parameters.general_quality_check_mode.setValue (1);
    });
    // The timer runs all along, yet nothing is delivered while the restore is going on.
    arvo::test::pumpMessages (5 * MemoryMessageThreadParameterLink::deliveryIntervalMs);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE (link->isDeliveryEnabled());

    onAnotherThread ([this]
    {
        parameters.hose_target_mean.setValue (-61.0f);
        registry.notifyRestoreEnded();
    });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.calls.size() == 2; }));
    EXPECT_THAT (listener.calls, ElementsAre ("hose_target_mean=-61", "general_quality_check_mode=1"));
}

// The listener stays registered on the link that is destroyed, with a change of another thread
// still waiting in its queue: neither that change nor any later one or a restore reaches it.
TEST_F (MessageThreadParameterLinkTest, ALinkLeavesTheRegistryAndTheInstancesWhenDestroyed)
{
    onAnotherThread ([this] { parameters.hose_target_mean.setValue (-4.0f); });
    ASSERT_EQ (link->getNumWaitingMessages(), 1);
    link.reset();

    onAnotherThread ([this]
    {
        parameters.hose_target_mean.setValue (-5.0f);
        registry.notifyRestoreStarted();
        parameters.general_quality_check_mode.setValue (2);
        registry.notifyRestoreEnded();
    });
    parameters.hose_target_mean.setValue (-6.0f);
    arvo::test::pumpMessages (5 * MemoryMessageThreadParameterLink::deliveryIntervalMs);
    EXPECT_TRUE (listener.calls.empty()) << listener.calls.front();

    // A new link hears only what changes after it was made.
    link = std::make_unique<MemoryMessageThreadParameterLink> (parameters, registry);
    link->addListener (std::array<std::string_view, 2> { meanId, modeId }, &listener);
    onAnotherThread ([this] { parameters.hose_target_mean.setValue (-7.0f); });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! listener.calls.empty(); }));
    arvo::test::pumpMessages (3 * MemoryMessageThreadParameterLink::deliveryIntervalMs);
    EXPECT_THAT (listener.calls, ElementsAre ("hose_target_mean=-7"));
    EXPECT_FALSE (listener.offMessageThread);
}

// Links come and go on the message thread while another thread keeps changing parameters. Each
// link delivers what was reported to it, on the message thread, and once destroyed nothing more:
// half of them go with their listener still registered and a report still waiting.
TEST_F (MessageThreadParameterLinkTest, LinksCanBeDestroyedWhileAnotherThreadReports)
{
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            parameters.hose_target_mean.setValue ((float) -(i % 900) * 0.1f);
            parameters.hose_target_mean.notifyGesture (i % 2 == 0 ? ParameterGesture::started : ParameterGesture::ended);
        }
    });
    // The other thread never stops reporting (it never waits for a slot): a report always comes.
    const auto untilAReportWaits = [] (MemoryMessageThreadParameterLink& l)
    {
        while (l.getNumWaitingMessages() == 0)
            std::this_thread::yield();
    };

    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::vector<std::size_t> heardWhileLinked;
    for (int round = 0; round < 200; ++round)
    {
        auto extraListener = std::make_unique<RecordingListener>();
        {
            MemoryMessageThreadParameterLink extra (parameters, registry);
            const std::string_view ids[] = { meanId };
            extra.addListener (ids, extraListener.get());
            while (extraListener->calls.empty())
            {
                extra.deliverWaitingMessages();
                std::this_thread::yield();
            }
            if (round % 2 == 0)
                extra.removeListener (ids, extraListener.get());
            else
                untilAReportWaits (extra);
        }
        heardWhileLinked.push_back (extraListener->calls.size());
        listeners.push_back (std::move (extraListener));
    }

    stop = true;
    audio.join();
    arvo::test::pumpMessages (5 * MemoryMessageThreadParameterLink::deliveryIntervalMs);

    for (std::size_t round = 0; round < listeners.size(); ++round)
    {
        const auto& heard = *listeners[round];
        EXPECT_GT (heardWhileLinked[round], 0u) << "round " << round;
        EXPECT_EQ (heard.calls.size(), heardWhileLinked[round]) << "round " << round << " heard its destroyed link";
        EXPECT_FALSE (heard.offMessageThread) << "round " << round;
        for (const auto& call : heard.calls)
        {
            if (call == "start hose_target_mean" || call == "end hose_target_mean")
                continue;
            ASSERT_EQ (call.rfind ("hose_target_mean=", 0), 0u) << call;
            const auto value = std::stof (call.substr (std::string ("hose_target_mean=").size()));
            EXPECT_TRUE (value >= -89.9f && value <= 0.0f) << call;
        }
    }
}
