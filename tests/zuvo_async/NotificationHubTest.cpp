/*
 * Tests how the notification hub chooses which dialog to show on which host component, and when. A
 * test registers hosts, enqueues notifications and reads back the name of the dialog in front,
 * which the fixture's factories set to the notification's title. On the message thread enqueueing,
 * dismissing and registering a host take effect before they return, so most checks need no
 * pumping; the last test enqueues from a worker. The hub is a singleton, so the fixture replaces
 * it for each test.
 */
#include <zuvo_async/zuvo_async.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "../zuvo_utilities/TemporaryHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// As the tests below use them, queueMode 0 is dropped when a dialog is showing, 1 waits its turn
// and 2 interrupts. showMode 0 shows once per typeId, 1 sets no such condition and 2 shows until
// the preference named by preferenceKey has a value.
zuvo::Notification makeNotification (const std::string& title, int queueMode = 1, int showMode = 1, const std::string& typeId = "test")
{
    zuvo::Notification n;
    n.title = title;
    n.queueMode = queueMode;
    n.showMode = showMode;
    n.typeId = typeId;
    return n;
}

class NotificationHubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arvo::test::TemporaryHome::get();
        zuvo::PreferencesManager::getInstance()->initialise ("com.korvane.arvoquintel.hubtests");

        // Deletes the hub left from earlier, or one made just for this, so the next getInstance
        // must build one with no hosts and an empty queue.
        delete zuvo::NotificationHub::getInstance();
        hub = zuvo::NotificationHub::getInstance();
        ASSERT_NE (hub, nullptr);

        host.setSize (400, 300);
        otherHost.setSize (200, 100);

        for (const char* typeId : { "test", "once" })
            hub->registerDialogFactory (typeId, [] (const zuvo::Notification& n, juce::Component&)
            {
                auto dialog = std::make_unique<juce::Component>();
                dialog->setName (n.title);
                return dialog;
            });
    }

    void TearDown() override
    {
        // The hosts are members and outlive this method, so the hub lets go of them before either
        // is destroyed. Many tests never register otherHost, so unregistering an unknown host has
        // to be harmless.
        hub->unregisterHost (&host);
        hub->unregisterHost (&otherHost);
        delete hub;
    }

    /** Title of the dialog on the host, empty when none. */
    static juce::String shownOn (juce::Component& h)
    {
        // JUCE keeps the front-most child last.
        const auto count = h.getNumChildComponents();
        return count > 0 ? h.getChildComponent (count - 1)->getName() : juce::String();
    }

    zuvo::NotificationHub* hub = nullptr;
    juce::Component host, otherHost;
};

TEST_F (NotificationHubTest, WaitsForTheFirstHostAndCoversIt)
{
    hub->enqueueFor (makeNotification ("A"), nullptr);
    EXPECT_EQ (hub->getNumQueued(), 1);

    hub->registerHost (&host);
    ASSERT_EQ (host.getNumChildComponents(), 1);
    auto* dialog = host.getChildComponent (0);
    EXPECT_EQ (dialog->getName(), "A");
    EXPECT_EQ (dialog->getBounds(), host.getLocalBounds());
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (hub->getNumQueued(), 0);
}

TEST_F (NotificationHubTest, QueueModes)
{
    hub->registerHost (&host);
    hub->enqueueFor (makeNotification ("first"), nullptr);
    hub->enqueueFor (makeNotification ("second"), nullptr);
    EXPECT_EQ (shownOn (host), "first");

    hub->enqueueFor (makeNotification ("dropped when busy", 0), nullptr);
    // Takes the place of "first", which goes back to waiting ahead of "second"; the child count
    // below shows that dialogs are not stacked.
    hub->enqueueFor (makeNotification ("interrupting", 2), nullptr);
    EXPECT_EQ (shownOn (host), "interrupting");
    EXPECT_EQ (host.getNumChildComponents(), 1);

    std::vector<juce::String> order;

    // Two dismissals bring back the waiting pair, the third empties the host and the fourth finds
    // nothing to dismiss. The mode 0 notification never turns up, so it was not queued.
    for (int i = 0; i < 4; ++i)
    {
        hub->dismissAll (true);
        order.push_back (shownOn (host));
    }

    EXPECT_EQ (order, (std::vector<juce::String> { "first", "second", "", "" }));
    EXPECT_FALSE (hub->isShowingDialog());
}

TEST_F (NotificationHubTest, ExpiredOrUnreadableExpiryIsNeverShown)
{
    hub->registerHost (&host);

    for (const char* expiry : { "2000-01-01T00:00:00Z", "not a date" })
    {
        auto n = makeNotification (expiry);
        n.expiry = expiry;
        hub->enqueueFor (std::move (n), nullptr);
        EXPECT_EQ (shownOn (host), "") << expiry;
        // The refused notification must not stay behind in the queue either.
        EXPECT_EQ (hub->getNumQueued(), 0);
    }

    auto n = makeNotification ("future");
    n.expiry = "2999-01-01T00:00:00Z";
    hub->enqueueFor (std::move (n), nullptr);
    EXPECT_EQ (shownOn (host), "future");
}

TEST_F (NotificationHubTest, ShowOnceAndUntilPreferenceSet)
{
    hub->registerHost (&host);
    hub->enqueueFor (makeNotification ("once", 1, 0, "once"), nullptr);
    EXPECT_EQ (shownOn (host), "once");
    hub->dismissAll (false);
    // The title differs but the type id is the same, and it is the type id that counts as shown.
    hub->enqueueFor (makeNotification ("once again", 1, 0, "once"), nullptr);
    EXPECT_EQ (shownOn (host), "");

    auto* preferences = zuvo::PreferencesManager::getInstance();
    preferences->setValue ("hubTestAnswered", "");

    auto untilAnswered = [] (const std::string& title)
    {
        auto n = makeNotification (title, 1, 2);
        n.preferenceKey = "hubTestAnswered";
        return n;
    };

    hub->enqueueFor (untilAnswered ("ask"), nullptr);
    EXPECT_EQ (shownOn (host), "ask");
    hub->dismissAll (false);

    // The text "false" also counts as an answer: what matters is that the value is no longer
    // empty.
    preferences->setValue ("hubTestAnswered", "false");
    hub->enqueueFor (untilAnswered ("ask again"), nullptr);
    EXPECT_EQ (shownOn (host), "");
}

TEST_F (NotificationHubTest, WaitingNotificationIsTestedWhenItsTurnComes)
{
    auto* preferences = zuvo::PreferencesManager::getInstance();
    preferences->setValue ("hubTestWaiting", "");
    hub->registerHost (&host);

    hub->enqueueFor (makeNotification ("on screen"), nullptr);
    auto waiting = makeNotification ("suppressed while waiting", 1, 2);
    waiting.preferenceKey = "hubTestWaiting";
    hub->enqueueFor (std::move (waiting), nullptr);
    EXPECT_EQ (hub->getNumQueued(), 1);

    // The preference was still empty when the notification was queued, so this change can suppress
    // it only if the condition is tested again at its turn.
    preferences->setValue ("hubTestWaiting", "true");
    hub->enqueueFor (makeNotification ("due"), nullptr);

    hub->dismissAll (true);
    EXPECT_EQ (shownOn (host), "due");
    // The suppressed notification was discarded on the way to "due", not put back.
    EXPECT_EQ (hub->getNumQueued(), 0);
}

TEST_F (NotificationHubTest, StaleNewestEntryDoesNotHideADueOlderOne)
{
    zuvo::PreferencesManager::getInstance()->setValue ("hubTestStale", "set");

    struct Case
    {
        const char* what;
        // Queue mode of the "due" notification. With 0, a stale entry must not make the hub count
        // as busy and drop it.
        int olderQueueMode;
        std::function<zuvo::Notification()> makeStale;
    };

    const Case cases[] = {
        { "expired", 1, [] { auto n = makeNotification ("stale"); n.expiry = "2000-01-01T00:00:00Z"; return n; } },
        { "shown once already", 1, [] { return makeNotification ("stale", 1, 0, "once"); } },
        { "preference set", 1, [] { auto n = makeNotification ("stale", 1, 2); n.preferenceKey = "hubTestStale"; return n; } },
        { "expired behind a drop-when-busy one", 0, [] { auto n = makeNotification ("stale", 0); n.expiry = "not a date"; return n; } },
    };

    // Marks the show-once type id as shown.
    hub->registerHost (&otherHost);
    hub->enqueueFor (makeNotification ("once", 1, 0, "once"), nullptr);
    hub->dismissAll (false);
    hub->unregisterHost (&otherHost);

    for (const auto& c : cases)
    {
        // No host is registered at this point, so both entries wait, with the stale one newest;
        // registering the host then makes the hub choose.
        hub->enqueueFor (makeNotification ("due", c.olderQueueMode), nullptr);
        hub->enqueueFor (c.makeStale(), nullptr);

        hub->registerHost (&host);
        EXPECT_EQ (shownOn (host), "due") << c.what;
        EXPECT_EQ (hub->getNumQueued(), 0) << c.what;

        // Takes the dialog off the host as well, so the next case starts with nothing showing and
        // its entries wait again.
        hub->unregisterHost (&host);
    }
}

TEST_F (NotificationHubTest, TargetsAndMissingFactories)
{
    hub->registerHost (&host);
    hub->registerHost (&otherHost);

    hub->enqueueFor (makeNotification ("only other"), &otherHost);
    EXPECT_EQ (shownOn (otherHost), "only other");
    EXPECT_EQ (shownOn (host), "");

    // Mode 2 with no target covers both hosts: it interrupts the dialog on otherHost and fills the
    // idle host.
    hub->enqueueFor (makeNotification ("everywhere", 2), nullptr);
    EXPECT_EQ (shownOn (otherHost), "everywhere");
    EXPECT_EQ (shownOn (host), "everywhere");
    EXPECT_EQ (otherHost.getNumChildComponents(), 1);

    hub->dismissAll (true);
    EXPECT_EQ (shownOn (otherHost), "only other") << "the interrupted one comes back to its own host";
    EXPECT_EQ (shownOn (host), "");

    hub->dismissAll (false);
    hub->enqueueFor (makeNotification ("no factory", 1, 1, "unregistered type"), nullptr);
    // A type without a factory is dropped, as it would otherwise wait for ever.
    EXPECT_EQ (hub->getNumQueued(), 0);
    EXPECT_EQ (host.getNumChildComponents() + otherHost.getNumChildComponents(), 0);
}

TEST_F (NotificationHubTest, EnqueueFromAnyThread)
{
    hub->registerHost (&host);
    std::thread ([this] { hub->enqueueFor (makeNotification ("from a worker"), nullptr); }).join();
    EXPECT_EQ (shownOn (host), "");
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return shownOn (host) == "from a worker"; }));

    // A hub deleted before its posted presentation runs is left alone.
    std::thread ([this] { hub->enqueueFor (makeNotification ("late"), nullptr); }).join();
    hub->unregisterHost (&host);
    delete hub;
    // TearDown uses and deletes hub, so it needs a live one again.
    hub = zuvo::NotificationHub::getInstance();
    arvo::test::pumpMessages (30);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}
} // namespace
