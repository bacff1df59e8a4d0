/*
 * Checks the menu of loaded reference tracks: one row per track, with a target button that
 * switches the track on or off and a dustbin button that asks for its removal. Tests drive it from
 * the processor's side by changing the track count and the set of active tracks, and from the
 * user's side by calling the buttons' handlers. A new count rebuilds the rows, while a change of
 * the active set shows in the row's colours. Name cutting is measured as well as checked, because
 * it runs again for rebuilt rows.
 */
#include "ButtonStateRendering.h"
#include "FakeProcessor.h"
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "editor/targets/ReferenceTrackDropdown.h"
#include "editor/targets/TargetViewHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace targetviews;
using ::testing::ElementsAre;

namespace
{
constexpr juce::uint32 grey = 0xff666666;
constexpr juce::uint32 dustbin = 0xff3399cc;

class TrackMenu : public ::testing::Test
{
protected:
    TrackMenu()
    {
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::separatorColourId, juce::Colour (grey));
        lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::lightGreyColourId, juce::Colour (dustbin));
        editor.setLookAndFeel (&lookAndFeel);
        editor.setBounds (0, 0, 800, 600);
        // Created here rather than in a member initialiser, so that the editor already has its
        // look and feel and its colours when the dropdown is built.
        dropdown = std::make_unique<ReferenceTrackDropdown> (editor, "TargetContainer::ReferenceTrackDropdown", editor.controller);
        editor.addAndMakeVisible (*dropdown);
    }

    ~TrackMenu() override
    {
        // The dropdown goes first, as it refers to the editor and its controller. JUCE then wants
        // the look and feel cleared from the component before the look and feel itself is
        // destroyed.
        dropdown.reset();
        editor.setLookAndFeel (nullptr);
    }

    // Both values are set before connecting, so they are what the view first reads. activeSet is a
    // bit mask with bit i for track i: 0b101 makes tracks 0 and 2 active and leaves 1 inactive.
    void connectWith (int tracks, int activeSet)
    {
        processor.setInt (numTracksId, tracks);
        processor.setInt (activeSetId, activeSet);
        ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    }

    // Throws for a missing index or another item type instead of returning null. Fetch the row
    // again after the track count changes, since the rebuild replaces the items.
    ReferenceTrackItem& item (size_t i) { return dynamic_cast<ReferenceTrackItem&> (*dropdown->getMenu()->getItems().at (i)); }
    size_t numItems() { return dropdown->getMenu()->getItems().size(); }

    juce::LookAndFeel_V4 lookAndFeel;
    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<ReferenceTrackDropdown> dropdown;
};
} // namespace

TEST_F (TrackMenu, ItemsFollowTheTracksAndTheirActiveState)
{
    connectWith (3, 0b101);
    ASSERT_EQ (numItems(), 3u);
    EXPECT_EQ (item (1).getTextColour(), juce::Colour (grey));
    EXPECT_EQ (item (2).getTextColour(), juce::Colours::white);
    EXPECT_TRUE (item (2).getTargetButton().getToggleState());
    // The fake processor answers with 0xff000010 plus the index, hence 0xff000011 for track 1.
    EXPECT_EQ (item (1).getTargetButton().findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0xff000011));

    processor.setInt (activeSetId, 0b111);
    EXPECT_EQ (item (1).getTextColour(), juce::Colours::white);

    // The toggle is switched silently and the handler then called by hand, which together stand
    // for a click. Clearing bit 0 of 0b111 leaves 0b110.
    item (0).getTargetButton().setToggleState (false, juce::dontSendNotification);
    item (0).getTargetButton().onClick();
    EXPECT_EQ (processor.getInt (activeSetId), 0b110);

    // The fake only logs the request, so the track count stays at 3 and no row disappears.
    item (2).getMistkuebelButton().onClick();
    EXPECT_THAT (processor.sent, ElementsAre ("unload 2"));
}

TEST_F (TrackMenu, AnOpenMenuIsRebuiltOpenWhileTracksRemainAndAFileDragClosesIt)
{
    connectWith (2, 0b11);
    // The same menu object is used across the rebuilds below; only its items change.
    auto& menu = *dropdown->getMenu();
    menu.show();
    processor.setInt (numTracksId, 1);
    EXPECT_EQ (numItems(), 1u);
    EXPECT_TRUE (menu.isVisible());

    processor.setInt (numTracksId, 0);
    EXPECT_EQ (numItems(), 0u);
    EXPECT_FALSE (menu.isVisible());

    processor.setInt (numTracksId, 2);
    menu.show();
    editor.controller.checkDraggedFiles ({ "/a/1.wav" });
    EXPECT_FALSE (menu.isVisible());
}

TEST_F (TrackMenu, LongNamesAreCutWithTheFullNameInTheTooltip)
{
    connectWith (1, 1);
    auto& first = item (0);
    first.setSize (400, 20);
    EXPECT_EQ (first.getShownText(), "Track 0");
    EXPECT_EQ (first.getTooltip(), "");

    first.setSize (40, 20);
    EXPECT_TRUE (first.getShownText().endsWith ("..."));
    // "Track 0" has 7 characters and the dots add 3, so a length below 10 proves that at least one
    // character was cut.
    EXPECT_LT (first.getShownText().length(), juce::String ("Track 0").length() + 3);
    EXPECT_EQ (first.getTooltip(), "Track 0");
}

TEST_F (TrackMenu, ATitleOfThousandsOfCharactersCostsNoMoreToCutThanOneOfAThousand)
{
    // A file's title names its track, and one can be 16,000 characters without a space. The
    // menu is built anew for every track count as eight files load, and every row cuts its name
    // each time: what a row measures must not grow with the length of the name.
    const auto loadEight = [this] (const juce::String& name)
    {
        for (std::int32_t i = 0; i < 8; ++i)
            processor.names[i] = name.toStdString();
        int measured = 0;
        // Row counts of 1 to 8 make 1 + 2 + ... + 8 = 36 cuts in all, each adding to the total.
        for (int n = 1; n <= 8; ++n)
        {
            processor.setInt (numTracksId, n);
            for (size_t i = 0; i < numItems(); ++i)
            {
                item (i).setSize (400, 20);
                measured += item (i).getNumCharactersMeasured();
            }
        }
        // Back to no tracks, so that the next run also starts from an empty menu.
        processor.setInt (numTracksId, 0);
        return measured;
    };
    connectWith (0, 0);

    for (const auto* character : { "x", "\xc3\xa9" })
    {
        const auto named = [character] (int length) { return juce::String::repeatedString (juce::String::fromUTF8 (character), length); };
        const auto name = named (16000);
        const auto ofTwoThousand = loadEight (named (2000));
        EXPECT_EQ (loadEight (named (160000)), ofTwoThousand) << character << ": characters measured";
        EXPECT_EQ (loadEight (name), ofTwoThousand) << character << ": characters measured";

        // Track 0 still has the name from the last loadEight call, the one with 16,000 characters.
        // The comparisons below rely on that order.
        processor.setInt (numTracksId, 1);
        auto& first = item (0);
        first.setSize (400, 20);
        const auto shown = first.getShownText();
        ASSERT_TRUE (shown.endsWith ("...")) << character;
        const auto start = shown.dropLastCharacters (3);
        EXPECT_TRUE (start.isNotEmpty() && name.startsWith (start)) << character;
        EXPECT_EQ (first.getTooltip(), name) << character;

        // The widest start that fits three quarters of the row, less two characters.
        const auto font = TargetViewHelpers::styleFont (*dropdown, zuvo::LookAndFeel::smallTextFontId);
        // A start of 40 characters, for example, means that 42 fit into 300 pixels, three quarters
        // of 400, and 43 do not.
        const auto widest = start.length() + 2;
        EXPECT_LE ((int) std::ceil (font.getStringWidthFloat (name.substring (0, widest))), 300) << character;
        EXPECT_GT ((int) std::ceil (font.getStringWidthFloat (name.substring (0, widest + 1))), 300) << character;
        processor.setInt (numTracksId, 0);
    }
}

TEST_F (TrackMenu, TheTargetAndDustbinIconsShowEachStatesColour)
{
    connectWith (1, 1);
    using TargetViewHelpers::brightened;
    using TargetViewHelpers::darkened;
    // Both icons follow one pattern over the eight states: darkened first, the plain colour in the
    // second, third and fifth, brightened in the sixth and seventh, and transparent in the fourth
    // and eighth.
    const auto white = juce::Colours::white, transparent = juce::Colours::transparentBlack, c = juce::Colour (dustbin);
    const struct
    {
        const char* name;
        juce::DrawableButton& button;
        std::array<juce::Colour, 8> colours;
    } buttons[] = {
        { "target", item (0).getTargetButton(), { darkened (white), white, white, transparent, white, brightened (white), brightened (white), transparent } },
        { "dustbin", item (0).getMistkuebelButton(), { darkened (c), c, c, transparent, c, brightened (c), brightened (c), transparent } },
    };

    for (const auto& b : buttons)
    {
        b.button.setSize (48, 48);
        EXPECT_EQ (arvo::test::checkStateColours (b.button, b.colours, 40), "") << b.name;
    }
}
