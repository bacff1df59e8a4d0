// The root controller: preference defaults, the start-up event and consent, the wrapper type,
// and the repair of states written by 1.0.0 to 1.0.2.
#include "ControllerTestSupport.h"

#include "processing/ProcessingRequests.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

namespace
{
using arvo::test::LocalHttpServer;
using arvo::test::ProcessorFixture;

/** The shared preferences manager on a fresh, empty preferences file. */
zuvo::PreferencesManager& freshPreferences()
{
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    // The first initialise makes the file known so that it can be deleted; the second starts again
    // from the missing file, dropping what the manager had loaded. The manager is a singleton, so
    // without this one test's values would reach the next.
    preferences.initialise (MainProcessingController::applicationId);
    preferences.getFile().deleteFile();
    preferences.initialise (MainProcessingController::applicationId);
    return preferences;
}

/** The wrapper type JUCE's format glue sets before it creates an instance. */
struct ScopedWrapperType
{
    // JUCE reads this type in the AudioProcessor constructor, so the object must exist before the
    // processor is created. The destructor resets it, or later instances would take on the same
    // type.
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};
} // namespace

TEST (MainProcessingController, PreferenceDefaultsAreWrittenOnlyWhereNoValueIsStored)
{
    auto& preferences = freshPreferences();
    {
        // Creating the processor is what writes the defaults; nothing else is done with it.
        ProcessorFixture first;
    }
    for (const auto& key : MainProcessingController::defaultTruePreferences)
        EXPECT_EQ (preferences.getValue (key), "true") << key;

    preferences.setValue ("UseOpenGL", "false", 1);
    // "no" is neither "true" nor "false", which shows that any stored text counts as a value and
    // is not normalised.
    preferences.setValue ("ShowTooltips", "no", 1);
    {
        ProcessorFixture second;
    }
    EXPECT_EQ (preferences.getValue ("UseOpenGL"), "false");
    EXPECT_EQ (preferences.getValue ("ShowTooltips"), "no");
    EXPECT_EQ (preferences.getValue ("normalizeReferenceTrackTargets"), "true");

    // The defaults are in the file itself, not only in the manager's memory.
    preferences.initialise (MainProcessingController::applicationId);
    EXPECT_EQ (preferences.getValue ("UseOpenGL"), "false");
    EXPECT_EQ (preferences.getValue ("normalizeReferenceTrackTargets"), "true");
}

TEST (MainProcessingController, StartupEventReachesTheRelayOnlyWithConsentAndTheAnswerIsKept)
{
    struct Case
    {
        const char* consent;
        bool expectEvent;
    };
    // Only the exact text "true" is consent. A missing value, an empty one and "TRUE" all count as
    // no.
    const Case cases[] = { { nullptr, false }, { "false", false }, { "", false }, { "TRUE", false }, { "true", true } };

    LocalHttpServer relay ([] (const LocalHttpServer::Request& request)
    {
        LocalHttpServer::Reply reply;

        // The GET fetches the settings, which switch sending and the event type on; the POST with
        // the event gets the default reply.
        if (request.method == "GET")
            reply.body = R"({"enabled":true,"eventTypes":{"0":true}})";

        return reply;
    });

    for (const auto& c : cases)
    {
        const auto answer = juce::String (c.consent != nullptr ? c.consent : "no value");
        auto& preferences = freshPreferences();
        // Has to be stored before the processor is created, as the start-up event is sent from
        // there.
        preferences.setValue (zuvo::ServerAddresses::relayPreferenceKey, relay.url());

        if (c.consent != nullptr)
            preferences.setValue ("AnalyticsConsentGiven", c.consent, 1);

        // Read back before the instance exists, so that the comparison also covers the case with
        // no value stored.
        const auto storedAnswer = preferences.getValue ("AnalyticsConsentGiven");
        {
            const ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
            ProcessorFixture p;
        }
        arvo::test::pumpMessages (20);

        // Closing the instance at once, before the relay's settings could arrive, leaves the
        // user's answer as it was.
        EXPECT_EQ (preferences.getValue ("AnalyticsConsentGiven"), storedAnswer) << answer;

        // Plain getInstance would create the object, and the check is also meant for the case
        // where nobody did.
        auto* analytics = juce::Analytics::getInstanceWithoutCreating();
        const auto installed = analytics != nullptr ? analytics->getDestinations().size() : 0;

        if (! c.expectEvent)
        {
            // Without consent no destination is installed and the relay gets no request, not even
            // the one for the settings.
            EXPECT_EQ (installed, 0) << answer;
            EXPECT_TRUE (relay.getRequests().empty()) << answer;
            continue;
        }

        EXPECT_EQ (installed, 1);
        // Two requests are needed: the settings come first, the event second, hence index 1 below.
        // The sending outlives the processor, which is already gone here.
        ASSERT_TRUE (relay.waitForRequests (2, 5000));
        const auto post = relay.getRequests()[1];
        EXPECT_EQ (post.method, "POST");
        EXPECT_EQ (post.target, "/ga/com.korvane.arvoquintel");
        EXPECT_TRUE (juce::String (post.body).startsWith ("ec=info&ea=processorStarted&")) << post.body;
        EXPECT_TRUE (juce::String (post.body).contains ("&cd11=VST3&")) << post.body;
        // One line in the body means one event was sent.
        EXPECT_EQ (juce::StringArray::fromLines (juce::String (post.body)).size(), 1);
        // The analytics object is a singleton that outlives the processor; a destination left in
        // it would still be there for later tests, after this relay has gone.
        analytics->getDestinations().clear();
    }
    // Removes the relay's address and the consent, so that processors in later tests do not use
    // them.
    freshPreferences();
}

TEST (MainProcessingController, WrapperTypeRequestAnswersTheFormatText)
{
    const std::pair<juce::AudioProcessor::WrapperType, std::string> cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
        { juce::AudioProcessor::wrapperType_Undefined, "Unknown" },
    };

    for (const auto& [type, text] : cases)
    {
        // Declared before the fixture, so the type is set when the processor is constructed.
        const ScopedWrapperType scoped (type);
        ProcessorFixture p;
        auto& requests = p.memory().requests;
        EXPECT_EQ (requests.request (ProcessingRequests::getPluginWrapperType), text);
        // The same request by its literal id, which pins the text that callers may use in place of
        // the constant.
        EXPECT_EQ (std::get<std::string> (requests.request ("get_plugin_wrapper_type", movra::makeValue (5))), text)
            << "whatever the argument";
    }
}

TEST (MainProcessingController, StatesOf100To102TakeTheReferenceZoneFromTheInternalParameter)
{
    struct Case
    {
        movra::StateVersion version;
        bool repaired;
    };
    // The repair applies from 1.0.0 up to and including 1.0.2. Neighbours on both sides are
    // listed, and 2.0.1 shows that the fix number alone does not decide.
    const Case cases[] = {
        { { 1, 0, 0 }, true }, { { 1, 0, 2 }, true }, { { 1, 0, 3 }, false },
        { { 0, 0, 0 }, false }, { { 1, 1, 0 }, false }, { { 2, 0, 1 }, false },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture p;
        auto& main = p.main();
        const auto resourceBefore = p.memory().resources.getResource (movra::ResourceSpecs::hoseTargetMean);

        // What a restore of such a state leaves before it ends.
        auto tree = movra::StateTree::createRoot();
        // The order is that of a restore: the version first, then the restoring flag, then the
        // values. Clearing the flag triggers the repair, so both parameters must hold their loaded
        // values by then.
        main.setLoadedStateVersion (tree, c.version);
        main.setRestoringState (true);
        EXPECT_TRUE (main.isRestoringState());
        // The two values differ so that the result tells which parameter it came from: -42 after a
        // repair, -30 without one.
        p.link().setValue ("hose_target_mean", -30.0f);
        p.link().setValue ("hose_target_mean_internal", -42.0f);
        main.setRestoringState (false);

        const auto label = std::to_string (c.version.major) + "." + std::to_string (c.version.minor) + "." + std::to_string (c.version.fix);
        EXPECT_FALSE (main.isRestoringState()) << label;
        EXPECT_EQ (p.value<float> ("hose_target_mean"), c.repaired ? -42.0f : -30.0f) << label;
        // The repair also has to reach the resource. Without it the resource keeps its earlier
        // value, although the parameter was set to -30.
        EXPECT_EQ (p.memory().resources.getResource (movra::ResourceSpecs::hoseTargetMean), c.repaired ? -42.0f : resourceBefore)
            << label;
        // The repair leaves the loaded version as it was.
        EXPECT_EQ (main.getLoadedStateVersion(), c.version);
    }
}

TEST (MainProcessingController, NewInstanceListsAndSelectsThePresetDefault)
{
    ProcessorFixture p;
    auto& requests = p.memory().requests;
    // Nothing is loaded or saved first: the selection and the list come from creating the
    // processor alone.
    EXPECT_EQ (requests.request (PresetRequests::getSelectedPreset), "default");
    EXPECT_EQ (requests.request (PresetRequests::getPresetList), std::vector<std::string> { "default" });
}

TEST (MainProcessingController, LatencyIsRoundedAndReportedOnlyWhenItChanges)
{
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
            // Any other flag raised along with the latency would count here and fail the test.
            otherChanges += (details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged) ? 1 : 0;
        }
        int latencyChanges = 0, otherChanges = 0;
    };

    ProcessorFixture p;
    LatencyListener listener;
    p.processor->addListener (&listener);

    p.main().setLatency (12.4f);
    // 12.4 and 11.6 both round to 12, so the second call changes nothing and must not notify the
    // host again.
    p.main().setLatency (11.6f);
    EXPECT_EQ (p.processor->getLatencySamples(), 12);
    EXPECT_EQ (listener.latencyChanges, 1);
    EXPECT_EQ (listener.otherChanges, 0);

    // The listener is destroyed before the fixture, so the processor must not keep its pointer.
    p.processor->removeListener (&listener);
}
