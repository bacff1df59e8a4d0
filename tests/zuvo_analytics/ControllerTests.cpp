// The analytics controller: consent, the user id, installing and withdrawing destinations, and
// the user's answer surviving every instance's end.
#include "AnalyticsTestSupport.h"

namespace
{
using namespace arvo::test;

// Each test starts from a deleted preferences file and an empty destination list, so it has to set
// the consent it needs itself.
class Controller : public AnalyticsTest
{
protected:
    // The list is handed back to the caller, who keeps it after setDestinations. An entry that has
    // become null shows that the controller took that destination, and one that is still set shows
    // that it was left with the caller.
    static zuvo::AnalyticsController::Destinations relayedTo (const juce::String& address, const juce::String& userId = {})
    {
        zuvo::AnalyticsController::Destinations destinations;
        destinations.push_back (std::make_unique<zuvo::RelayedGoogleAnalyticsDestination> (analyticsTestApplicationId,
                                                                                           userId, false, address));
        return destinations;
    }

    juce::String consent() { return preferences.getValue (zuvo::PreferenceKeys::analyticsConsentGiven); }
    juce::String userId() { return preferences.getValue (zuvo::PreferenceKeys::analyticsUserId); }
};
} // namespace

TEST_F (Controller, DestinationsAreInstalledOnlyWithConsentAndOncePerProcess)
{
    TestRelay relay;

    // Only the exact text "true" counts as consent. "TRUE" and "yes" are refused, so the
    // comparison is case-sensitive and accepts no synonyms.
    for (const auto* answer : { "", "false", "TRUE", "yes" })
    {
        setConsent (answer);
        zuvo::AnalyticsController controller;
        auto destinations = relayedTo (relay.address());
        controller.setDestinations (destinations);
        EXPECT_NE (destinations[0], nullptr) << answer;
        EXPECT_EQ (destinationCount(), 0) << answer;
    }

    setConsent ("true");
    zuvo::AnalyticsController first;
    auto firstDestinations = relayedTo (relay.address(), "first");
    first.setDestinations (firstDestinations);
    EXPECT_EQ (firstDestinations[0], nullptr);
    EXPECT_EQ (destinationCount(), 1);

    // A second instance keeps its own destination; its events reach the installed one.
    zuvo::AnalyticsController second;
    auto secondDestinations = relayedTo (relay.address(), "second");
    second.setDestinations (secondDestinations);
    EXPECT_NE (secondDestinations[0], nullptr);
    EXPECT_EQ (destinationCount(), 1);

    second.logEditorStartup();
    ASSERT_TRUE (relay.waitForPosts (1));
    // The event was logged through the second controller, yet cid carries the first one's user id.
    // Events go through the process-wide destination list, whichever instance logs them.
    EXPECT_EQ (relay.posts()[0].body, "ec=info&ea=editorStarted&el=editorStarted&cid=first&v=1&aip=1&t=event");
    // One GET for the settings and one POST for the event. The four refused destinations and the
    // second instance's one sent nothing.
    EXPECT_EQ (relay.server.getRequests().size(), 2u);
}

TEST_F (Controller, GivingConsentCreatesTheUserIdOnceAndWithdrawingClearsEverything)
{
    TestRelay relay;
    zuvo::AnalyticsController controller;

    setConsent ("true");
    pumpMessages (20);
    const auto id = userId();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    // A UUID's version digit follows its first 8 + 4 hex digits, which is index 12 when it is
    // written without dashes.
    EXPECT_EQ (id[12], '4') << "random (version 4) id";
    EXPECT_EQ (destinationCount(), 0) << "giving consent installs nothing by itself";

    setConsent ("true");
    pumpMessages (20);
    EXPECT_EQ (userId(), id) << "an existing id stays";

    auto destinations = relayedTo (relay.address(), id);
    controller.setDestinations (destinations);
    controller.logException ("oops");
    ASSERT_TRUE (relay.waitForPosts (1));

    setConsent ("false");
    pumpMessages (20);
    EXPECT_EQ (userId(), "");
    EXPECT_EQ (destinationCount(), 0);
    EXPECT_EQ (consent(), "false");

    // Nothing is queued any more: a later event goes nowhere.
    controller.logException ("after withdrawal");
    // That something does not arrive cannot be polled for, so a fixed pause gives a stray post
    // time to show up. The count must stay at the one post from "oops".
    juce::Thread::sleep (1200);
    EXPECT_EQ (relay.posts().size(), 1u);
}

TEST_F (Controller, ClosingAnInstanceNeverRewritesTheAnswer)
{
    struct Case
    {
        const char* what;
        std::string settings;
        int settingsDelayMs;
    };
    const Case cases[] = {
        { "closed before the settings arrived", R"({"enabled":true})", 3000 },
        { "relay switched sending off", R"({"enabled":false})", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearDestinations();
        setConsent ("true");
        TestRelay relay (c.settings);
        // Set before the relay's address is given to a destination, so the first GET already sees
        // the delay.
        relay.settingsDelayMs = c.settingsDelayMs;

        {
            zuvo::AnalyticsController controller;
            auto destinations = relayedTo (relay.address());
            controller.setDestinations (destinations);
            controller.logEditorStartup();
            // Returns once the settings request has come in. In the first case the reply is held
            // for 3000 ms, so the controller is destroyed at the end of this scope while it is
            // still outstanding.
            ASSERT_TRUE (relay.server.waitForRequests (1, 5000));
        }

        pumpMessages (20);
        EXPECT_EQ (consent(), "true");
        // The relay ends with this pass of the loop, so a destination still pointing at its
        // address has to go first.
        clearDestinations();
    }
}

TEST_F (Controller, WithoutConsentLoggingReachesNoDestination)
{
    std::vector<AnalyticsEvent> events;
    // JUCE's analytics owns the destination from here on, and clearing the list in TearDown
    // deletes it.
    juce::Analytics::getInstance()->addDestination (new RecordingDestination (events));

    // The destination is already installed, so this shows that consent is checked when an event is
    // logged and not just when destinations are set.
    setConsent ("false");
    zuvo::AnalyticsController controller;
    controller.logEditorStartup();
    controller.logException ("x");
    EXPECT_TRUE (events.empty());

    setConsent ("true");
    controller.logException ("x");
    // Exactly one event: the two logged without consent were dropped, not kept for later.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "x");
    EXPECT_EQ (events[0].eventType, 3);
    EXPECT_EQ (events[0].parameters["ErrorMessage"], "x");
}

TEST_F (Controller, StartupNamesTheFormatOfTheProcessor)
{
    std::vector<AnalyticsEvent> events;
    juce::Analytics::getInstance()->addDestination (new RecordingDestination (events));
    setConsent ("true");

    // As JUCE's format glue does before it builds the processor; a graph is the smallest
    // concrete processor there is.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    // The constructor picks up the type set just before it. The reset that follows keeps
    // processors built later from inheriting Standalone.
    const juce::AudioProcessorGraph processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    zuvo::AnalyticsController controller;
    controller.logStartup (processor);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "startup");
    EXPECT_EQ (events[0].eventType, 0);
    EXPECT_EQ (events[0].parameters["wrapperType"], "Standalone");
}

TEST (AnalyticsController, WrapperTypeTextsFollowTheEnumerators)
{
    using P = juce::AudioProcessor;
    // LV2 is a valid enumerator that reads "Unknown", while values outside the enumeration, -1 and
    // one past LV2, give an empty text.
    const std::pair<P::WrapperType, const char*> cases[] = {
        { P::wrapperType_Undefined, "Undefined" },   { P::wrapperType_VST, "VST" },
        { P::wrapperType_VST3, "VST3" },             { P::wrapperType_AudioUnit, "AU" },
        { P::wrapperType_AudioUnitv3, "AUv3" },      { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" }, { P::wrapperType_Unity, "Unity" },
        { P::wrapperType_LV2, "Unknown" },           { static_cast<P::WrapperType> (-1), "" },
        { static_cast<P::WrapperType> (P::wrapperType_LV2 + 1), "" },
    };

    for (const auto& [type, text] : cases)
        EXPECT_EQ (zuvo::AnalyticsController::getWrapperTypeText (type), text) << (int) type;
}
