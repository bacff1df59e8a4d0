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
        editor.addChildComponent (*overlay);
        overlay->setBounds (editor.getLocalBounds());
        EXPECT_TRUE (editor.connectToProcessor (processor, {}));
    }

    ~LoadingOverlay() override
    {
        overlay.reset();
        editor.setLookAndFeel (nullptr);
    }

    void startLoading (const juce::String& path)
    {
        notices().notify (Requests::setReferenceTrackLoadingStarted,
                          { { ReferenceTrackViewController::fileId (path), ReferenceTrackViewController::makeLoadingEntry (path, "") } });
    }
    void finish (const juce::String& path, int code)
    {
        notices().notify (Requests::setReferenceTrackLoadingResult, { ReferenceTrackViewController::fileId (path), code });
    }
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
    for (const auto& [code, expected] : cases)
        EXPECT_EQ (Overlay::classify (code), expected) << code;
}

TEST_F (LoadingOverlay, DragShowsHintAndGroupedRows)
{
    processor.setInt (numTracksId, 6);
    editor.controller.checkDraggedFiles ({ "/a/b.txt", "/a/track10.wav", "/a/track9.wav", "/a/x.wav" });
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getMessage(), hintMessage);
    EXPECT_TRUE (overlay->getDropHint().isVisible());
    EXPECT_FALSE (overlay->getCancelButton().isVisible());
    EXPECT_TRUE (overlay->needsAttention());

    std::vector<juce::String> texts;
    for (const auto& list : overlay->getClassLists())
        for (auto id : list)
            texts.push_back (overlay->getItem (id)->getText());
    // Natural order within a class: 9 before 10.
    EXPECT_THAT (texts, ElementsAre ("track9.wav: marked for analyzing", "track10.wav: marked for analyzing",
                                     "x.wav: maximum number of tracks reached", "b.txt: not supported"));
    EXPECT_EQ (overlay->getItem (ReferenceTrackViewController::fileId ("/a/b.txt"))->getTextColour(), juce::Colour (0xffff4f4f));

    editor.controller.cancelFileDrag();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (overlay->needsAttention());
}

TEST_F (LoadingOverlay, LoadingThatEndsCleanClosesByItself)
{
    editor.controller.checkDraggedFiles ({ "/a/1.wav", "/a/2.wav" });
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
    first->textWidth = 200;
    EXPECT_EQ (first->getProgressLineWidth(), 100);
    EXPECT_EQ (first->getText(), "1.wav: analyzing");

    finish ("/a/1.wav", 0);
    finish ("/a/2.wav", 0);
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
    overlay->getCancelButton().onClick();
    EXPECT_FALSE (overlay->needsAttention());
    EXPECT_THAT (processor.sent, ElementsAre ("cancel"));
}

TEST_F (LoadingOverlay, OnlyUnsupportedFilesGoStraightToResults)
{
    editor.controller.checkDraggedFiles ({ "/a/x.txt" });
    editor.controller.loadDroppedFiles();
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_TRUE (overlay->getCloseButton().isVisible());
}

TEST_F (LoadingOverlay, TitlesEqualToTheFileNameShowOnce)
{
    notices().notify (Requests::setReferenceTrackLoadingStarted,
                      { { 1, ReferenceTrackViewController::makeLoadingEntry ("/a/song.wav", "song.wav") },
                        { 2, ReferenceTrackViewController::makeLoadingEntry ("/a/other.wav", "Other") } });
    EXPECT_EQ (overlay->getItem (1)->getText(), "song.wav: analyzing");
    notices().notify (Requests::setReferenceTrackLoadingStarted, { { 2, ReferenceTrackViewController::makeLoadingEntry ("/a/other.wav", "Other") } });
    EXPECT_EQ (overlay->getItem (2)->getText(), "other.wav (Other): analyzing");
}
