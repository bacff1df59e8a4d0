/*
 * Runs the strip of numbered track buttons and its + button against a fake processor and editor,
 * with no window or file dialog. Tests put the track count and the bit mask of active tracks into
 * the processor's parameters, connect the editor, then read the buttons back. Clicks go the other
 * way: they must end up in the mask parameter or in the processor's list of sent commands. The
 * fixture's file chooser answers at once, so results can be checked right after the click.
 */
#include "FakeProcessor.h"
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "editor/targets/ReferenceTrackSelector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace targetviews;
using ::testing::ElementsAre;
using Selector = ReferenceTrackSelector<ReferenceTrackViewController::maximumTracks>;

namespace
{
constexpr juce::uint32 grey = 0xff666666;

class TrackSelector : public ::testing::Test
{
protected:
    TrackSelector()
    {
        // A plain V4 look does not define the product's colour id, so it is registered here,
        // before the selector is built and looks it up.
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::separatorColourId, juce::Colour (grey));
        editor.setLookAndFeel (&lookAndFeel);
        selector = std::make_unique<Selector> (editor, "TargetContainer::ReferenceTrackSelector", editor.controller);
        editor.addAndMakeVisible (*selector);
        // Calling done before returning makes the choice synchronous. An empty chosen list plays a
        // cancelled dialog, and the counter rises for that too.
        selector->setFileChooser ([this] (auto done) { ++choosersOpened; done (chosen); });
    }

    ~TrackSelector() override
    {
        // The selector goes first, so clearing the look below sends no look change through it.
        selector.reset();
        editor.setLookAndFeel (nullptr);
    }

    void connectWith (int tracks, int activeSet)
    {
        processor.setInt (numTracksId, tracks);
        processor.setInt (activeSetId, activeSet);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    }

    /** A click as the button gets it: the toggle flips first, then the click arrives. */
    void click (int index, juce::ModifierKeys modifiers = {})
    {
        auto& button = selector->getTrackButton (index);
        // Without a notification the flip itself tells no listener, so the clicked call alone
        // carries the change.
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        button.clicked (modifiers);
    }

    std::vector<bool> toggles()
    {
        std::vector<bool> states;
        for (int i = 0; i < 8; ++i)
            states.push_back (selector->getTrackButton (i).getToggleState());
        return states;
    }

    juce::LookAndFeel_V4 lookAndFeel;
    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<Selector> selector;
    juce::StringArray chosen;
    int choosersOpened = 0;
};
} // namespace

TEST_F (TrackSelector, TrackButtonsFollowTheTrackCount)
{
    struct Case
    {
        int tracks;
        int enabledButtons;
        bool plusEnabled;
        const char* plusTooltip;
    };
    const std::vector<Case> cases {
        { 0, 0, true, "Add another reference track." },
        { 3, 3, true, "Add another reference track." },
        { 8, 8, false, "You cannot load another reference track. All reference track slots are filled." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tracks);
        // The same editor is connected again for each case, so going from 3 to 8 tracks must also
        // enable buttons that the previous case left disabled.
        connectWith (c.tracks, 0);
        for (int i = 0; i < 8; ++i)
        {
            auto& button = selector->getTrackButton (i);
            EXPECT_EQ (button.isEnabled(), i < c.enabledButtons) << i;
            if (! button.isEnabled())
            {
                EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
                // The outline is stored as hex text of the ARGB value, so this string has to match
                // the grey constant.
                EXPECT_EQ (button.getProperties()["button_outlineColour"].toString(), "ff666666");
                EXPECT_EQ (button.getTooltip(), "Click the + button on the right to add another reference track.");
            }
        }
        auto& plus = selector->getPlusButton();
        EXPECT_EQ (plus.isEnabled(), c.plusEnabled);
        EXPECT_EQ (plus.getTooltip(), c.plusTooltip);
        EXPECT_EQ (plus.findColour (juce::TextButton::textColourOffId), c.plusEnabled ? juce::Colours::white : juce::Colour (grey));
    }
}

TEST_F (TrackSelector, EnabledButtonsShowTheTrackColourAndName)
{
    // Two tracks are held and only bit 0 is set: track 0 is active, track 1 is not.
    connectWith (2, 0b01);
    auto& button = selector->getTrackButton (1);   // colour 0xff000011 from the fake processor
    EXPECT_EQ (button.getTrackColour(), juce::Colour (0xff000011));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff000011));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff00000c));   // 17 * 5/7 truncated
    EXPECT_EQ (button.getProperties()["button_outlineColour"].toString(), "0");
    EXPECT_EQ (button.getProperties()["button_textDisabledColour"].toString(), "0");
    EXPECT_TRUE (button.getTooltip().startsWith ("Track 1\n\nClick the number to activate or deactivate the reference track. Active"));
    EXPECT_EQ (button.getTooltip (3), "Track 1");
    // Button texts count from one while indices and the fake's names count from zero: index 1 is
    // "Track 1" but reads "2".
    EXPECT_EQ (button.getButtonText(), "2");
    // Slots 2 to 7 hold no track, yet their toggles are on; a toggle that is off means a held but
    // inactive track.
    EXPECT_THAT (toggles(), ElementsAre (true, false, true, true, true, true, true, true));
}

TEST_F (TrackSelector, ClicksToggleTracksAndAltClickSolosOne)
{
    connectWith (5, 0b10101);
    // Track 2 is active already, so the flip before the click turns its toggle off. The solo has
    // to turn it on again as well as switch off tracks 0 and 4.
    click (2, juce::ModifierKeys::altModifier);
    EXPECT_EQ (processor.getInt (activeSetId), 0b00100);
    EXPECT_THAT (toggles(), ElementsAre (false, false, true, false, false, true, true, true));

    click (2);
    EXPECT_EQ (processor.getInt (activeSetId), 0);
    click (2);
    EXPECT_EQ (processor.getInt (activeSetId), 0b00100);
}

TEST_F (TrackSelector, CellsAreANinthOfTheWidth)
{
    selector->setBounds (0, 0, 100, 20);
    // Cells have whole widths: 100 / 9 gives 11, so button 3 starts at 33 and the + cell, the
    // ninth, at 88. The last pixel stays unused.
    EXPECT_EQ (selector->getTrackButton (3).getBounds(), juce::Rectangle<int> (33, 0, 11, 20));
    EXPECT_EQ (selector->getPlusButton().getBounds(), juce::Rectangle<int> (88, 0, 11, 20));
}

TEST_F (TrackSelector, ChosenFilesAreCheckedAndSentAndACancelSendsNothing)
{
    // Seven of eight slots are taken, so only the first of the two chosen files is sent.
    connectWith (7, 0);
    chosen = { "/a/1.wav", "/a/2.wav" };
    selector->getPlusButton().onClick();
    EXPECT_THAT (processor.sent, ElementsAre ("load /a/1.wav"));

    chosen.clear();
    selector->getPlusButton().onClick();
    EXPECT_THAT (processor.sent, ElementsAre ("load /a/1.wav"));
    EXPECT_TRUE (editor.controller.getRows().empty());

    selector->setEnabled (false);
    // Calling onClick directly bypasses the button's own enabled check, so the handler itself must
    // refuse. The count stays at the two choosers opened above.
    selector->getPlusButton().onClick();
    EXPECT_EQ (choosersOpened, 2);
}
