/*
 * Checks the overlay that accompanies dropping and loading reference tracks, from the first drag
 * to the results. Files go in through the controller as a drag and then a drop; after that the
 * tests play the processor and notify the view of the number loading, of starts, progress and
 * results, and finally of zero loading. That last notice decides the end: the overlay closes by
 * itself when nothing needs attention and otherwise stays open with the results. The second half
 * feeds in very long titles and counts measured characters and layouts, so that neither repaints
 * nor title length can make loading slow.
 */
#include "FakeProcessor.h"
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "editor/targets/ReferenceTrackOverlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace targetviews;
using ::testing::ElementsAre;
using Overlay = ReferenceTrackOverlay;
using Requests = ReferenceTrackViewController::Requests;

namespace
{
// Compared with the overlay's message in full, so a change of wording there has to be made here
// too.
constexpr const char* hintMessage = "Drop audio file(s) to load them as reference track(s)...";
constexpr const char* loadingMessage = "Loading and analyzing reference track(s)...";

class LoadingOverlay : public ::testing::Test
{
protected:
    LoadingOverlay()
    {
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::accentColourId, juce::Colour (0xff00c79c));
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::warningColourId, juce::Colour (0xffffff61));
        lookAndFeel.setColour (LookAndFeel_ArvoMeters::errorColourId, juce::Colour (0xffff4f4f));
        lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
        editor.setLookAndFeel (&lookAndFeel);
        editor.setBounds (0, 0, 800, 600);
        overlay = std::make_unique<Overlay> (editor, "ReferenceTrackOverlay", editor.controller, nullptr);
        // addChildComponent leaves the overlay hidden, unlike addAndMakeVisible, so a test that
        // finds it visible knows that the overlay showed itself.
        editor.addChildComponent (*overlay);
        overlay->setBounds (editor.getLocalBounds());
        EXPECT_TRUE (editor.connectToProcessor (processor, {}));
    }

    ~LoadingOverlay() override
    {
        // The overlay refers to the editor's controller and so goes first; the look and feel is
        // cleared from the editor while both still exist.
        overlay.reset();
        editor.setLookAndFeel (nullptr);
    }

    // The notice carries a map from file id to entry, here with a single file and an empty title.
    // The id is derived from the path, so finish() and getItem() reach the same row when given the
    // same path.
    void startLoading (const juce::String& path)
    {
        notices().notify (Requests::setReferenceTrackLoadingStarted,
                          { { ReferenceTrackViewController::fileId (path), ReferenceTrackViewController::makeLoadingEntry (path, "") } });
    }
    void finish (const juce::String& path, int code)
    {
        notices().notify (Requests::setReferenceTrackLoadingResult, { ReferenceTrackViewController::fileId (path), code });
    }
    // Sent above zero before the starts and as zero after the last result, since zero is what ends
    // a run. It only notifies the view; the fake's own numLoading stays as it was.
    void setLoading (int n) { notices().notify (Requests::setNumReferenceTracksBeingLoaded, n); }
    movra::Requests& notices() { return processor.memory.requests; }

    juce::LookAndFeel_V4 lookAndFeel;
    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<Overlay> overlay;
};
} // namespace

TEST_F (LoadingOverlay, ErrorClassesOfTheCodes)
{
    const std::vector<std::pair<int, Overlay::TrackErrorClass>> cases {
        { 0, Overlay::TrackErrorClass::neutral }, { 8, Overlay::TrackErrorClass::neutral }, { 18, Overlay::TrackErrorClass::neutral },
        { 19, Overlay::TrackErrorClass::neutral }, { 7, Overlay::TrackErrorClass::warning }, { 17, Overlay::TrackErrorClass::warning },
        { 3, Overlay::TrackErrorClass::error }, { 16, Overlay::TrackErrorClass::error }, { 99, Overlay::TrackErrorClass::error },
    };
    // classify() is static and depends on the code alone, so no row is needed. Code 0 is neutral
    // like 8, 18 and 19, while 7 and 17 only warn.
    for (const auto& [code, expected] : cases)
        EXPECT_EQ (Overlay::classify (code), expected) << code;
}

TEST_F (LoadingOverlay, DragShowsHintAndGroupedRows)
{
    // Six tracks leave room for two more. The first two .wav files are marked for analyzing, x.wav
    // is one too many, and b.txt is refused for its extension.
    processor.setInt (numTracksId, 6);
    editor.controller.checkDraggedFiles ({ "/a/b.txt", "/a/track10.wav", "/a/track9.wav", "/a/x.wav" });
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getMessage(), hintMessage);
    EXPECT_TRUE (overlay->getDropHint().isVisible());
    EXPECT_FALSE (overlay->getCancelButton().isVisible());
    EXPECT_TRUE (overlay->needsAttention());

    // Joins the lists of all classes in order, so the comparison below covers both the grouping
    // and the order within each class. b.txt was dragged first and still comes last.
    std::vector<juce::String> texts;
    for (const auto& list : overlay->getClassLists())
        for (auto id : list)
            texts.push_back (overlay->getItem (id)->getText());
    // Natural order within a class: 9 before 10.
    EXPECT_THAT (texts, ElementsAre ("track9.wav: marked for analyzing", "track10.wav: marked for analyzing",
                                     "x.wav: maximum number of tracks reached", "b.txt: not supported"));
    EXPECT_EQ (overlay->getItem (ReferenceTrackViewController::fileId ("/a/b.txt"))->getTextColour(), juce::Colour (0xffff4f4f));

    // Abandoning the drag has to clear the attention raised by the refused files as well, or the
    // overlay would stay open.
    editor.controller.cancelFileDrag();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (overlay->needsAttention());
}

TEST_F (LoadingOverlay, LoadingThatEndsCleanClosesByItself)
{
    editor.controller.checkDraggedFiles ({ "/a/1.wav", "/a/2.wav" });
    // The message, spinner and cancel button must change with the drop itself, before the
    // processor has reported anything.
    editor.controller.loadDroppedFiles();
    EXPECT_EQ (overlay->getMessage(), loadingMessage);
    EXPECT_TRUE (overlay->getSpinner().isSpinning());
    EXPECT_TRUE (overlay->getCancelButton().isVisible());

    setLoading (2);
    startLoading ("/a/1.wav");
    startLoading ("/a/2.wav");
    notices().notify (Requests::setReferenceTrackLoadingProgress, { ReferenceTrackViewController::fileId ("/a/1.wav"), 50 });
    auto* first = overlay->getItem (ReferenceTrackViewController::fileId ("/a/1.wav"));
    ASSERT_NE (first, nullptr);
    // A fixed text width makes the line predictable without depending on a font: 50 percent of 200
    // is 100. The status text itself carries no percentage.
    first->textWidth = 200;
    EXPECT_EQ (first->getProgressLineWidth(), 100);
    EXPECT_EQ (first->getText(), "1.wav: analyzing");

    finish ("/a/1.wav", 0);
    finish ("/a/2.wav", 0);
    // Both results are 0, so the notice that nothing is loading any more closes the overlay and
    // empties the controller's rows.
    setLoading (0);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (editor.controller.getRows().empty());
}

TEST_F (LoadingOverlay, AWarningKeepsTheResultsOpenUntilClosed)
{
    editor.controller.checkDraggedFiles ({ "/a/1.wav" });
    editor.controller.loadDroppedFiles();
    setLoading (1);
    startLoading ("/a/1.wav");
    // Code 7 is only a warning, yet it is enough to keep the overlay open once the count reaches
    // zero.
    finish ("/a/1.wav", 7);
    setLoading (0);

    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getMessage(), "Not all files could be loaded as requested, see below for results.");
    EXPECT_TRUE (overlay->getCloseButton().isVisible());
    EXPECT_FALSE (overlay->getSpinner().isSpinning());
    EXPECT_EQ (overlay->getItem (ReferenceTrackViewController::fileId ("/a/1.wav"))->getTextColour(), juce::Colour (0xffffff61));

    overlay->getCloseButton().onClick();
    EXPECT_FALSE (overlay->isVisible());
}

TEST_F (LoadingOverlay, CancelClearsAttentionSoCancelledRowsClose)
{
    processor.setInt (numTracksId, 8);
    editor.controller.checkDraggedFiles ({ "/a/1.wav" });   // refused: attention
    EXPECT_TRUE (overlay->needsAttention());
    // The fake only logs "cancel" and sends no answer, so the attention has to be cleared by the
    // click itself.
    overlay->getCancelButton().onClick();
    EXPECT_FALSE (overlay->needsAttention());
    EXPECT_THAT (processor.sent, ElementsAre ("cancel"));
}

TEST_F (LoadingOverlay, OnlyUnsupportedFilesGoStraightToResults)
{
    // With nothing to load, no start or result will ever arrive from the processor. The overlay
    // therefore has to offer the close button right after the drop.
    editor.controller.checkDraggedFiles ({ "/a/x.txt" });
    editor.controller.loadDroppedFiles();
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_TRUE (overlay->getCloseButton().isVisible());
}

TEST_F (LoadingOverlay, TitlesEqualToTheFileNameShowOnce)
{
    // Uses plain ids instead of ones derived from the path, as the view only needs them to be
    // distinct. One notice starts both rows.
    notices().notify (Requests::setReferenceTrackLoadingStarted,
                      { { 1, ReferenceTrackViewController::makeLoadingEntry ("/a/song.wav", "song.wav") },
                        { 2, ReferenceTrackViewController::makeLoadingEntry ("/a/other.wav", "Other") } });
    EXPECT_EQ (overlay->getItem (1)->getText(), "song.wav: analyzing");
    // The same start is sent once more for row 2. The row must still show the file name with its
    // differing title in brackets.
    notices().notify (Requests::setReferenceTrackLoadingStarted, { { 2, ReferenceTrackViewController::makeLoadingEntry ("/a/other.wav", "Other") } });
    EXPECT_EQ (overlay->getItem (2)->getText(), "other.wav (Other): analyzing");
}

namespace
{
// A single character, so removing one character from the end takes it off whole. The track
// dropdown uses three dots instead.
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

/** A file's title as the view receives it: thousands of characters without a space. */
juce::String longTitle (const char* utf8Character) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8Character), 16000); }

// Adds eight files with a common title and the counters for what their rows cost. The inherited
// fixture has already connected the view and sized the overlay to 800 by 600.
class LongTitles : public LoadingOverlay
{
protected:
    static juce::String pathOf (int i) { return "/music/reference" + juce::String (i) + ".ogg"; }

    void startEight (const juce::String& title)
    {
        // The processor reports each start on its own, as its reads begin.
        for (int i = 0; i < 8; ++i)
            notices().notify (Requests::setReferenceTrackLoadingStarted,
                              { { ReferenceTrackViewController::fileId (pathOf (i)), ReferenceTrackViewController::makeLoadingEntry (pathOf (i), title) } });
    }

    /** What the screen does after each change: the overlay and its rows painted whole. */
    void paintOverlay() { (void) overlay->createComponentSnapshot (overlay->getLocalBounds()); }

    // Dereferences without a check, so the row must exist: call startEight() first, and do not use
    // it after the rows were cleared.
    Overlay::TrackItem& item (int i) { return *overlay->getItem (ReferenceTrackViewController::fileId (pathOf (i))); }

    int layoutsOfAll()
    {
        // The counters run over a row's whole life, so tests compare totals taken before and after
        // a step.
        int n = 0;
        for (int i = 0; i < 8; ++i)
            n += item (i).getNumLayouts();
        return n;
    }

    /** Eight files dropped at once, each analysed in 32 progress steps with a paint after every
        step, then completed: what the rows measured and laid out for it. */
    struct Work
    {
        int charactersMeasured = 0, charactersLaidOut = 0, layouts = 0;
        // Lets EXPECT_EQ compare whole runs: two titles cost the same only if all three counters
        // agree.
        bool operator== (const Work& other) const
        {
            return charactersMeasured == other.charactersMeasured && charactersLaidOut == other.charactersLaidOut && layouts == other.layouts;
        }
    };

    Work loadEight (const juce::String& title)
    {
        Work work;
        // Adds up the current figures of all eight rows. It is called once after the start and
        // once after the results, because the row texts differ between the two.
        const auto count = [&]
        {
            for (int i = 0; i < 8; ++i)
            {
                work.charactersMeasured += item (i).getNumCharactersMeasured();
                work.charactersLaidOut += item (i).getText().length();
            }
        };
        setLoading (8);
        startEight (title);
        paintOverlay();
        count();
        for (int step = 1; step <= 32; ++step)
        {
            // Integer percentages: step 1 gives 3, step 16 gives 50 and step 32 gives 100.
            for (int i = 0; i < 8; ++i)
                notices().notify (Requests::setReferenceTrackLoadingProgress, { ReferenceTrackViewController::fileId (pathOf (i)), step * 100 / 32 });
            paintOverlay();
        }
        for (int i = 0; i < 8; ++i)
            finish (pathOf (i), 0);
        paintOverlay();
        count();
        // Read before the count drops to zero, because a clean end clears the rows and their
        // counters with them. Layouts are taken once, as they already cover the whole run.
        work.layouts = layoutsOfAll();
        setLoading (0);
        return work;
    }
};
} // namespace

TEST_F (LongTitles, AreCutToTheRowWithAnEllipsisAndShortOnesShownWhole)
{
    struct Case
    {
        const char* what;
        juce::String title;
        // Whether the title is expected uncut at a width of 800 and at 400. Only the middle-length
        // title differs between the two.
        bool wholeInAWideRow, wholeInANarrowRow;
    };
    const std::vector<Case> cases {
        { "short", "Morning Light", true, true },
        { "of middle length", "Live at the Royal Albert Hall, Second Night", true, false },
        { "ASCII without spaces", longTitle ("x"), false, false },
        { "two-byte characters", longTitle ("\xc3\xa9"), false, false },
        { "three-byte characters", longTitle ("\xe9\x9f\xb3"), false, false },
        { "words", juce::String::repeatedString ("la ", 5000), false, false },
    };
    const juce::String prefix = "reference0.ogg (", suffix = "): analyzing";

    for (const auto& c : cases)
    {
        // Drops the row of the previous case. Without this, the lookup below would find it and the
        // new title would never be started.
        editor.controller.cancelFileDrag();
        for (const auto width : { 800, 400, 800 }) // narrowed and widened again: cut anew each time
        {
            overlay->setBounds (0, 0, width, 600);
            // The row is started at the first width only; the next two widths have to cut the same
            // row again from its full title.
            if (overlay->getItem (ReferenceTrackViewController::fileId (pathOf (0))) == nullptr)
                startEight (c.title);
            auto& row = item (0);
            const auto text = row.getText();
            ASSERT_TRUE (text.startsWith (prefix) && text.endsWith (suffix)) << c.what << ": " << text;
            // What remains between the brackets: "reference0.ogg (Morning Light): analyzing" gives
            // "Morning Light".
            const auto shownTitle = text.substring (prefix.length(), text.length() - suffix.length());

            if (width == 800 ? c.wholeInAWideRow : c.wholeInANarrowRow)
            {
                EXPECT_EQ (shownTitle, c.title) << c.what << " at " << width;
            }
            else
            {
                EXPECT_TRUE (shownTitle.endsWith (ellipsis)) << c.what << ": " << text;
                const auto start = shownTitle.dropLastCharacters (1);
                EXPECT_TRUE (start.isNotEmpty()) << c.what << " at " << width;
                // Cutting inside a two-byte or three-byte character would leave a different last
                // character, and the title would no longer start with it.
                EXPECT_TRUE (c.title.startsWith (start)) << c.what << ": only whole characters of the title are shown";
            }
            // The limit covers the whole line, so the file name and the status have to fit beside
            // the title.
            EXPECT_LE (row.textWidth, row.getWidth()) << c.what << " at " << width << ": " << text;
        }
    }
}

TEST_F (LongTitles, ProgressStepsPaintWithoutLayingTheRowsOutAgain)
{
    setLoading (8);
    startEight (longTitle ("x"));
    paintOverlay();
    const auto afterFirstPaint = layoutsOfAll();
    EXPECT_EQ (afterFirstPaint, 8) << "one layout per row for its first paint";

    // Runs 15 rounds, with 1, 8, 15 and so on up to 99.
    for (int step = 1; step < 100; step += 7)
    {
        for (int i = 0; i < 8; ++i)
            notices().notify (Requests::setReferenceTrackLoadingProgress, { ReferenceTrackViewController::fileId (pathOf (i)), step });
        paintOverlay();
    }
    // Shows that the progress did arrive; without this, an unchanged layout count would prove
    // nothing.
    EXPECT_EQ (item (3).getProgress(), 99);
    EXPECT_EQ (layoutsOfAll(), afterFirstPaint) << "progress steps laid rows out";

    finish (pathOf (2), 3);                     // the status changed: that row is laid out anew
    paintOverlay();
    EXPECT_EQ (layoutsOfAll(), afterFirstPaint + 1);
    // The longer status text must still be shown in full, with the title giving way to it.
    EXPECT_TRUE (item (2).getText().endsWith (ellipsis + "): " + ReferenceTrackViewController::getResultText (3))) << item (2).getText();
    overlay->setBounds (0, 0, 700, 600);        // and a new size lays every row out once
    paintOverlay();
    // One layout for the row whose status changed and eight for the new size, nine in all.
    EXPECT_EQ (layoutsOfAll(), afterFirstPaint + 9);
}

TEST_F (LongTitles, EightAtOnceCostNoMoreThanTitlesOfAThousandCharacters)
{
    // Uncut, each of these titles took a second or more to lay out, and every progress step laid
    // every row out again: what the rows measure and lay out must not grow with a title's length,
    // and the progress steps lay nothing out.
    for (const auto* character : { "x", "\xe9\x9f\xb3" })
    {
        const auto thousands = loadEight (longTitle (character));
        // Eight rows laid out twice. The 32 painted progress steps between start and end add
        // nothing.
        EXPECT_EQ (thousands.layouts, 16) << character << ": a layout per row when it starts and when it ends";
        // The titles of 2,000 and 160,000 characters must cost exactly what 16,000 cost, so the
        // work depends on the row and not on the title. Each run begins with new rows, as the
        // previous one ended clean.
        EXPECT_EQ (thousands, loadEight (juce::String::repeatedString (juce::String::fromUTF8 (character), 2000))) << character;
        EXPECT_EQ (thousands, loadEight (juce::String::repeatedString (juce::String::fromUTF8 (character), 160000))) << character;
        EXPECT_FALSE (overlay->isVisible()) << "the run ended clean";
    }
}
