#pragma once

#include <gtest/gtest.h>

#include <zuvo_analytics/zuvo_analytics.h>

#include "../zuvo_utilities/TemporaryHome.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

namespace arvo::test
{
inline const juce::String analyticsTestApplicationId { "com.korvane.arvoquintel" };

using AnalyticsEvent = juce::AnalyticsDestination::AnalyticsEvent;

inline AnalyticsEvent makeEvent (const juce::String& name, int type, juce::StringPairArray parameters = {})
{
    return { name, type, 0, parameters, {}, {} };
}

/** A relay of the test's own: GET answers the settings, POST the post reply; every request is
    recorded. */
class TestRelay
{
public:
    explicit TestRelay (std::string settingsBody = R"({"enabled":true,"eventTypes":{"0":true,"3":true,"20":true,"23":true,"24":true,"41":true}})")
        : settings (std::move (settingsBody))
    {
    }

    // A held post is let go first: the server's thread waits in it.
    ~TestRelay() { holdPosts = false; }

    std::vector<LocalHttpServer::Request> posts() const
    {
        std::vector<LocalHttpServer::Request> result;

        for (const auto& request : server.getRequests())
            if (request.method == "POST")
                result.push_back (request);

        return result;
    }

    bool waitForPosts (std::size_t count, int timeoutMs = 5000) const
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (posts().size() < count)
        {
            if (juce::Time::getMillisecondCounter() > until)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    juce::String address() const { return server.url(); }

    std::string settings;
    int settingsStatus = 200;
    int settingsDelayMs = 0;
    std::atomic<bool> hangUpOnPost { false };
    /** While set, a post is counted in postsHeld and answered only once the test clears it (or
        after a minute, which sets postHoldGaveUp): a relay that hangs. */
    std::atomic<bool> holdPosts { false };
    std::atomic<int> postsHeld { 0 };
    std::atomic<bool> postHoldGaveUp { false };

    LocalHttpServer server { [this] (const LocalHttpServer::Request& request)
    {
        LocalHttpServer::Reply reply;

        if (request.method == "GET")
        {
            reply.status = settingsStatus;
            reply.body = settings;
            reply.delayMs = settingsDelayMs;
        }
        else
        {
            reply.hangUp = hangUpOnPost.load();
            if (holdPosts.load())
            {
                ++postsHeld;
                const auto until = juce::Time::getMillisecondCounter() + 60000;
                while (holdPosts.load() && ! (postHoldGaveUp = juce::Time::getMillisecondCounter() > until))
                    juce::Thread::sleep (5);
            }
        }

        return reply;
    } };
};

/** Consent and preferences on a fresh file in a temporary home; JUCE's analytics emptied before
    and after each test. */
class AnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TemporaryHome::get();
        freshPreferences();
        clearDestinations();
    }

    void TearDown() override
    {
        clearDestinations();
        pumpMessages (10);
        preferences.getFile().deleteFile();
    }

    static void clearDestinations()
    {
        if (auto* analytics = juce::Analytics::getInstanceWithoutCreating())
            analytics->getDestinations().clear();
    }

    static int destinationCount()
    {
        auto* analytics = juce::Analytics::getInstanceWithoutCreating();
        return analytics != nullptr ? analytics->getDestinations().size() : 0;
    }

    void setConsent (const juce::String& value)
    {
        preferences.setValue (zuvo::PreferenceKeys::analyticsConsentGiven, value, 1);
    }

    static zuvo::PreferencesManager& freshPreferences()
    {
        auto& manager = *zuvo::PreferencesManager::getInstance();
        manager.initialise (analyticsTestApplicationId);
        manager.getFile().deleteFile();
        manager.initialise (analyticsTestApplicationId);
        return manager;
    }

    zuvo::PreferencesManager& preferences = *zuvo::PreferencesManager::getInstance();
};

/** Records every event JUCE's analytics hands it, on the logging thread. */
struct RecordingDestination : juce::AnalyticsDestination
{
    explicit RecordingDestination (std::vector<AnalyticsEvent>& target) : events (target) {}
    void logEvent (const AnalyticsEvent& event) override { events.push_back (event); }
    std::vector<AnalyticsEvent>& events;
};
} // namespace arvo::test
