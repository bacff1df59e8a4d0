/*
 * Drives the settings page, the settings button and the update notifier with real preference
 * writes, clicks and a local HTTP server, then compares what they show and store. Preference
 * changes and clicks take effect through the message loop, so a test has to pump messages before
 * it checks their results. A PreferenceLog hears only what is delivered while it exists, so the
 * place where it is created decides the counts. Opened links land in the inherited launched list
 * instead of a browser. Page and button both listen to a notifier passed in by reference, which
 * therefore has to outlive them.
 */
#include "SettingsTestSupport.h"

#include "ButtonStateRendering.h"
#include "HeldUpdateCheck.h"
#include "LocalHttpServer.h"

#include <processing/ProcessingRequests.h>

namespace
{
using namespace settingstest;
using arvo::test::LocalHttpServer;

// The editor is built from viewEndpoint, so the endpoint must stay declared before it. Pages are
// locals of the tests and are destroyed before the editor and notifier they refer to.
class SettingsPageTest : public PreferencesFixture
{
protected:
    // The caller owns the page, since addChildComponent takes no ownership and also leaves the
    // page hidden. The page gets the editor's full 700 x 700 area, so its children are laid out
    // before a test looks at them.
    std::unique_ptr<Common::SettingsPage> makePage()
    {
        auto page = std::make_unique<Common::SettingsPage> (editor, EditorPages::makeSettingsPageConfig(), notifier,
                                                            EditorPages::createCompanyLogo());
        editor.addChildComponent (*page);
        page->setBounds (editor.getLocalBounds());
        return page;
    }

    viewtest::TestProcessorEndpoint processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-settings" };
    TestEditor editor { viewEndpoint };
    UpdateNotifier notifier;
};

TEST_F (SettingsPageTest, SwitchesShowStoreAndFollowTheirPreferences)
{
    struct Case
    {
        // A pointer to the getter, not to a button, because the table is filled before the page
        // exists.
        Common::PreferenceButton& (Common::SettingsPage::*button)();
        juce::String key;
    };
    const Case cases[] = { { &Common::SettingsPage::getTooltipsEnabledButton, "ShowTooltips" },
                           { &Common::SettingsPage::getUseOpenGlButton, "UseOpenGL" },
                           { &Common::SettingsPage::getAnalyticsEnabledButton, "AnalyticsConsentGiven" } };

    // Stored before the page exists: only "true" is on, anything else (also garbage) off.
    preferences->setValue ("ShowTooltips", "true");
    // "yes" is the garbage case. The analytics key is not written at all, so it covers a missing
    // value, as SetUp has deleted the preferences file.
    preferences->setValue ("UseOpenGL", "yes");
    // These two writes must be delivered before the log starts listening, or they would be counted
    // as changes made by the page.
    deliver();

    PreferenceLog log;
    auto page = makePage();
    EXPECT_TRUE (page->getTooltipsEnabledButton().getToggleState());
    EXPECT_FALSE (page->getUseOpenGlButton().getToggleState());
    EXPECT_FALSE (page->getAnalyticsEnabledButton().getToggleState());
    deliver();
    EXPECT_TRUE (log.changes.empty()) << "showing the stored values writes nothing back";

    for (const auto& c : cases)
    {
        auto& button = ((*page).*c.button)();
        EXPECT_EQ (button.getPreferenceKey(), c.key);

        // Both directions get tested: ShowTooltips starts on and goes "true", "false", "true",
        // while the other two start off and go to "true" and back to "false".
        const bool before = button.getToggleState();
        button.triggerClick();
        deliver();
        EXPECT_EQ (button.getToggleState(), ! before) << c.key;
        EXPECT_EQ (preferences->getValue (c.key), before ? "false" : "true") << c.key;
        // One change for the click. The log keeps running through the loop, but each key is
        // counted by its own prefix, so the cases don't disturb each other.
        EXPECT_EQ (log.count (c.key), 1) << c.key;

        // Changed elsewhere (the consent dialog writes the analytics key): the switch follows
        // without writing a second time.
        preferences->setValue (c.key, before ? "true" : "false");
        deliver();
        EXPECT_EQ (button.getToggleState(), before) << c.key;
        // The click and the outside write make two. A third would mean that the switch answered
        // the notification by storing the value again.
        EXPECT_EQ (log.count (c.key), 2) << c.key;
    }

    // The file itself holds the answers: a fresh manager on the same file reads them.
    zuvo::PreferencesManager reread;
    // Each key was flipped twice in the loop, so the file should hold the starting states again.
    // UseOpenGL now reads "false" and no longer "yes", because the switch stores only the two
    // plain words.
    reread.initialise ("arvoquintel-settings-tests");
    EXPECT_EQ (reread.getValue ("ShowTooltips"), "true");
    EXPECT_EQ (reread.getValue ("UseOpenGL"), "false");
    EXPECT_EQ (reread.getValue ("AnalyticsConsentGiven"), "false");
}

// Notifications arrive after the write they report. Two writes in quick succession, seen by two
// pages, must settle on the last value instead of being handed back and forth between them.
TEST_F (SettingsPageTest, TwoQuickWritesSettleOnTheLastValueWithTwoPagesOpen)
{
    preferences->setValue ("UseOpenGL", "true");
    auto first = makePage();
    auto second = makePage();
    deliver();

    // Created after the initial "true" has been delivered, so that only the two writes below can
    // be counted.
    PreferenceLog log;
    preferences->setValue ("UseOpenGL", "false");
    preferences->setValue ("UseOpenGL", "true");
    // A value handed back and forth would need a new round of messages for each hop. Twenty rounds
    // give such a loop time to show up in the count or in a switch left in the wrong state.
    for (int i = 0; i < 20; ++i)
        deliver();

    EXPECT_EQ (preferences->getValue ("UseOpenGL"), "true");
    EXPECT_TRUE (first->getUseOpenGlButton().getToggleState());
    EXPECT_TRUE (second->getUseOpenGlButton().getToggleState());
    EXPECT_EQ (log.count ("UseOpenGL"), 2) << "only the two writes are reported, none written back";
}

TEST_F (SettingsPageTest, ShowTutorialForcesTheTourPreferenceAndOpenGlCanBeDisabled)
{
    preferences->setValue ("guidedTourTaken", "false");
    preferences->setValue ("UseOpenGL", "true");
    deliver();
    // The log exists before the page, so a write made while the page is being built would be
    // counted too.
    PreferenceLog log;
    auto page = makePage();

    // "false" is already stored, yet the editor must hear it to restart the tour.
    page->getShowTutorialButton().triggerClick();
    deliver();
    EXPECT_EQ (log.count ("guidedTourTaken"), 1);
    EXPECT_EQ (preferences->getValue ("guidedTourTaken"), "false");

    // Without a switch that is on at first, the off state checked below would prove nothing.
    ASSERT_TRUE (page->getUseOpenGlButton().getToggleState());
    page->disableOpenGlToggle();
    deliver();
    EXPECT_FALSE (page->getUseOpenGlButton().getToggleState());
    EXPECT_FALSE (page->getUseOpenGlButton().isEnabled());
    // Disabling changes only what the switch shows. The user's choice stays "true" in the file,
    // and the zero count confirms that nothing was written on the way.
    EXPECT_EQ (preferences->getValue ("UseOpenGL"), "true");
    EXPECT_EQ (log.count ("UseOpenGL"), 0);
}

/** What the update server answers, and what the page and the button must show for it. */
struct UpdateCase
{
    const char* name;
    int status;
    // Sent exactly as given, including the line break in the "newer patch" case, which must not
    // reach the displayed version.
    std::string body;
    // When true, the check is sent to an address where nobody answers, so status and body play no
    // part.
    bool serverDown;
    bool update;
    const char* versionText;
};

TEST_F (SettingsPageTest, VersionLineAndUpdateHintFollowOnlyANewerVersion)
{
    // "1.0.10" against "1.0.3" tells a numeric comparison from a textual one: 10 is greater than
    // 3, yet as text "1.0.10" sorts first. The 500 reply carries "2.0.0", so a body that would
    // count as newer must be ignored because of its status.
    const UpdateCase cases[] = {
        { "newer", 200, "1.1.0", false, true, "version 1.0.3 VST3 - update (1.1.0) available" },
        { "newer patch", 200, "1.0.10\n", false, true, "version 1.0.3 VST3 - update (1.0.10) available" },
        { "equal", 200, "1.0.3", false, false, "version 1.0.3 VST3" },
        { "older", 200, "1.0.2", false, false, "version 1.0.3 VST3" },
        { "not a version", 200, "<html>", false, false, "version 1.0.3 VST3" },
        { "server error", 500, "2.0.0", false, false, "version 1.0.3 VST3" },
        { "server down", 200, "", true, false, "version 1.0.3 VST3" },
    };

    processor.memory.requests.registerHandler (ProcessingRequests::getPluginWrapperType, "test", [] { return std::string ("VST3"); });
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));

    for (const auto& c : cases)
    {
        // Each case needs its own notifier. A shared one would still hold the previous version,
        // which would end the wait below at once, and its button could keep a dot from an earlier
        // case.
        UpdateNotifier caseNotifier;
        Common::SettingsPage page (editor, EditorPages::makeSettingsPageConfig(), caseNotifier, EditorPages::createCompanyLogo());
        Common::SettingsButton button ("SettingsButton", juce::Colours::white, juce::Colours::grey, juce::Colours::orange, caseNotifier);
        page.setSize (700, 700);
        button.setSize (21, 23);

        // Before the processor answered, the plain line ends in a blank.
        EXPECT_EQ (page.getPluginVersionLabel().getText(), "version 1.0.3 ") << c.name;
        {
            // The inner braces release the link as soon as the wrapper type has been fetched,
            // before the test starts to pump messages for the update check.
            auto link = editor.lockLinkToProcessor();
            ASSERT_TRUE (link.has_value());
            page.fetchWrapperType (*link);
        }

        // The handler refers to the current case, which is fine because the server ends with this
        // pass of the loop.
        LocalHttpServer server ([&c] (const LocalHttpServer::Request&)
        {
            LocalHttpServer::Reply reply;
            reply.status = c.status;
            reply.body = c.body;
            return reply;
        });
        const auto address = c.serverDown ? LocalHttpServer::unusedUrl() : server.url();
        caseNotifier.startCheck (std::make_unique<zuvo::UpdateChecker> (address, "20", "1.0.3", "device"));
        // Waiting for a non-empty version works for the failing cases too, as a check without a
        // usable answer must also publish a result. A timeout ends the whole test, not just this
        // case.
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return caseNotifier.getLatestVersion().isNotEmpty(); }, 8000)) << c.name;

        auto& label = page.getPluginVersionLabel();
        EXPECT_EQ (label.getText(), c.versionText) << c.name;
        EXPECT_EQ (page.isUpdateAvailable(), c.update) << c.name;
        EXPECT_EQ (label.getTooltip().isNotEmpty(), c.update) << c.name;
        EXPECT_EQ (label.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.update) << c.name;
        if (c.update)
        {
            EXPECT_EQ (label.getTooltip(), "Click to download the latest version of arvo:quintel.(v" + caseNotifier.getLatestVersion() + ").");
        }

        EXPECT_EQ (button.isUpdateAvailable(), c.update) << c.name;
        EXPECT_EQ (button.isDotShown(), c.update) << c.name;
        EXPECT_EQ (button.getTooltip(), c.update ? Common::SettingsButton::updateTooltipText : Common::SettingsButton::plainTooltipText) << c.name;

        // Clicking the line opens the download page only for an update.
        launched.clear();
        // The page's handler is called directly with an event whose component is the label, so no
        // real mouse input or visible window is needed.
        page.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &label, &label, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
        // Stops here on a wrong count, because the first entry is read next. The list was cleared
        // just before, so it holds this case's click only.
        ASSERT_EQ (launched.size(), c.update ? 1 : 0) << c.name;
        if (c.update)
        {
            const juce::URL opened (launched[0]);
            EXPECT_TRUE (launched[0].startsWith ("https://update.korvane.com/update.php?")) << launched[0];
            // Looks for the version among the parsed parameter values, so the test does not depend
            // on the parameter's name or position.
            EXPECT_TRUE (opened.getParameterValues().contains (caseNotifier.getLatestVersion()));
        }

        // The dot hides while the page is open and stays known afterwards.
        button.setToggleState (true, juce::dontSendNotification);
        // The toggled-on state stands for the open page. It is set without notification, so the
        // dot and the tooltip must be derived from the state itself and not from a click callback.
        EXPECT_FALSE (button.isDotShown());
        EXPECT_EQ (button.getTooltip(), Common::SettingsButton::closeTooltipText);
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (button.isDotShown(), c.update) << c.name;
    }
}

TEST_F (SettingsPageTest, ALaterPlainResultClearsTheHintButNotTheButtonsDot)
{
    auto page = makePage();
    Common::SettingsButton button ("SettingsButton", juce::Colours::white, juce::Colours::grey, juce::Colours::orange, notifier);

    // No messages are pumped in this test, so setLatestVersion has to inform its listeners before
    // it returns.
    notifier.setLatestVersion ("1.2");
    EXPECT_TRUE (page->isUpdateAvailable());
    notifier.setLatestVersion ("0");
    EXPECT_FALSE (page->isUpdateAvailable());
    EXPECT_EQ (page->getPluginVersionLabel().getText(), "version 1.0.3 ");
    // Unlike the page, the button keeps an update it has once heard of, even after the plain
    // result "0".
    EXPECT_TRUE (button.isUpdateAvailable());
}

TEST_F (SettingsPageTest, AWrapperTypeAnswerThatIsNotTextLeavesTheLineAsItWas)
{
    // Registered with a raw movra::Value, which lets the handler answer with the integer 3 where
    // the page expects text.
    processor.memory.requests.registerHandler ("get_plugin_wrapper_type", [] (const movra::Value&) { return movra::Value (std::int32_t { 3 }); });
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    auto page = makePage();

    auto link = editor.lockLinkToProcessor();
    ASSERT_TRUE (link.has_value());
    EXPECT_NO_THROW (page->fetchWrapperType (*link));
    EXPECT_TRUE (page->getWrapperType().empty());
}

TEST_F (SettingsPageTest, CompanyLogoOpensTheMakersSiteOrReportsTheFailure)
{
    auto page = makePage();
    auto* hub = zuvo::NotificationHub::getInstance();
    // The hub is shared by the whole process and may already hold entries, so the test compares
    // with this count instead of with zero.
    const auto queuedBefore = hub->getNumQueued();

    page->getCompanyLogo().triggerClick();
    arvo::test::pumpMessages (20);
    ASSERT_EQ (launched.size(), 1);
    EXPECT_TRUE (launched[0].startsWith ("https://korvane.com"));
    EXPECT_EQ (hub->getNumQueued(), queuedBefore);

    // The launcher reads this flag on each call, so the next click is reported as failed without
    // installing another launcher.
    launcherSucceeds = false;
    page->getCompanyLogo().triggerClick();
    arvo::test::pumpMessages (20);
    EXPECT_EQ (hub->getNumQueued(), queuedBefore + 1);
    // The hub outlives the test, so the notification queued here is removed before other tests
    // count theirs.
    hub->dismissAll (false);
}

TEST_F (SettingsPageTest, LayoutKeepsRowsApartAndCollapsesAtZeroHeight)
{
    auto page = makePage();
    page->setSize (700, 700);

    // At 700 x 700: content starts at (210, 161), rows of 28 px.
    EXPECT_EQ (page->getHeaderLabel().getBounds(), juce::Rectangle<int> (210, 161, 280, 28));
    // The switch sits 21 px inside the content edge, 210 + 21 = 231, and is centred in the second
    // row: the integer division (28 - 9) / 2 gives 9, so its top is 189 + 9 = 198.
    EXPECT_EQ (page->getTooltipsEnabledButton().getBounds(), juce::Rectangle<int> (231, 189 + (28 - 9) / 2, 14, 9));
    // The label gives up the switch's 14 px and an 18 px gap, so it runs from 263 to 511, the same
    // right edge as a full row starting at 231.
    EXPECT_EQ (page->getShowTooltipsLabel().getBounds(), juce::Rectangle<int> (231 + 14 + 18, 189, 280 - 14 - 18, 28));
    EXPECT_EQ (page->getDelimiter().getBounds(), juce::Rectangle<int> (210, 273, 280, 28));
    // Rows are counted from 161 in steps of 28: the delimiter at 273 is four rows down, this line
    // at 357 is seven.
    EXPECT_EQ (page->getPluginVersionLabel().getBounds(), juce::Rectangle<int> (231, 357, 280, 28));
    EXPECT_EQ (page->getShowTutorialButton().getBounds(), juce::Rectangle<int> (231, 385 + 10, 105, 21));

    page->setSize (700, 0);
    for (auto* child : page->getChildren())
        EXPECT_EQ (child->getHeight(), 0) << child->getName();
}
} // namespace

namespace
{
TEST_F (SettingsPageTest, ANotifierClosedWhileTheServerHoldsItsReplyReturnsAtOnceAndTellsNobody)
{
    // The check ends only when the test lets it, after the notifier is gone.
    arvo::test::HeldUpdateCheck check ("9.9.9");

    // The recorder and the held check are declared before the notifier, so both are still alive
    // when it is destroyed.
    struct Recorder : public UpdateNotifier::Listener
    {
        void latestVersionChanged (const juce::String& v) override { versions.add (v); }
        juce::StringArray versions;
    } recorder;

    auto closing = std::make_unique<UpdateNotifier>();
    closing->addListener (&recorder);
    closing->startCheck (check.makeChecker());
    EXPECT_TRUE (closing->isChecking());
    // A second check while one runs is ignored.
    closing->startCheck (std::make_unique<zuvo::UpdateChecker> (check.server.url(), "20", "1.0.3", "device"));

    // The notifier is destroyed inside this call, while its check is still waiting for the reply.
    check.closeWhileHeld ([&closing] { closing.reset(); });
    EXPECT_TRUE (recorder.versions.isEmpty());
    // The request may reach the server late, so the test waits for the first one before it counts
    // them.
    EXPECT_TRUE (check.server.waitForRequests (1, 5000));
    EXPECT_EQ (check.server.getRequests().size(), 1u) << "the second check was ignored";
}
} // namespace

TEST_F (SettingsPageTest, TheSettingsIconShowsEachStatesColour)
{
    const juce::Colour icon (0xff40c080), iconOn (0xffc04080), disabled (0xff555555);
    Common::SettingsButton button ("SettingsButton", icon, iconOn, juce::Colours::orange, notifier);
    button.setSize (48, 48);
    // The first four colours come from icon and the last four from iconOn. The disabled grey is
    // the same in both halves and is not one of the colours given to the button.
    EXPECT_EQ (arvo::test::checkStateColours (button, { icon, icon.brighter (0.4f), icon.brighter (0.4f), disabled,
                                                        iconOn, iconOn.brighter (0.4f), iconOn.brighter (0.4f), disabled }, 40), "");
}
