// The analytics controller: consent, the user id, installing and withdrawing destinations, and
// the user's answer surviving every instance's end.
#include "AnalyticsTestSupport.h"

namespace
{
using namespace arvo::test;

class Controller : public AnalyticsTest
{
protected:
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
    EXPECT_EQ (relay.posts()[0].body, "ec=info&ea=editorStarted&el=editorStarted&cid=first&v=1&aip=1&t=event");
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
        relay.settingsDelayMs = c.settingsDelayMs;

        {
            zuvo::AnalyticsController controller;
            auto destinations = relayedTo (relay.address());
            controller.setDestinations (destinations);
            controller.logEditorStartup();
            ASSERT_TRUE (relay.server.waitForRequests (1, 5000));
        }

        pumpMessages (20);
        EXPECT_EQ (consent(), "true");
        clearDestinations();
    }
}

TEST_F (Controller, WithoutConsentLoggingReachesNoDestination)
{
    std::vector<AnalyticsEvent> events;
    juce::Analytics::getInstance()->addDestination (new RecordingDestination (events));

    setConsent ("false");
    zuvo::AnalyticsController controller;
    controller.logEditorStartup();
    controller.logException ("x");
    EXPECT_TRUE (events.empty());

    setConsent ("true");
    controller.logException ("x");
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "x");
    EXPECT_EQ (events[0].eventType, 3);
    EXPECT_EQ (events[0].parameters["ErrorMessage"], "x");
}

TEST (AnalyticsController, WrapperTypeTexts)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "Undefined" }, { 1, "VST" },  { 2, "VST3" },       { 3, "AU" },   { 4, "AUv3" },
        { 5, "RTAS" },      { 6, "AAX" },  { 7, "Standalone" }, { 8, "Unity" }, { 9, "" }, { -1, "" },
    };

    for (const auto& [type, text] : cases)
        EXPECT_EQ (zuvo::AnalyticsController::getWrapperTypeText (type), text) << type;
}
