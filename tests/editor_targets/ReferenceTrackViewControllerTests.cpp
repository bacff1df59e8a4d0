/*
 * Checks the controller that stands between the editor's track views and the processor, by
 * recording what it tells a listener and what it sends. Dragged files become rows keyed by an id
 * made from the path, each with a code that says whether it may load; a drop sends the accepted
 * ones, and later notices from the processor move the rows on. Track count and active set arrive
 * as parameter changes and are passed on per track. The listener's log is compared as text, so the
 * order of messages is part of what is tested.
 */
#include "FakeProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace targetviews;
using ::testing::ElementsAre;
using Row = ReferenceTrackViewController::FileRow;
using Requests = ReferenceTrackViewController::Requests;

namespace
{
class ViewController : public ::testing::Test
{
protected:
    void SetUp() override { editor.controller.addListener (&listener); }
    // The listener is declared after the editor and so destroyed before it; removing it here keeps
    // the controller from holding a dangling pointer.
    void TearDown() override { editor.controller.removeListener (&listener); }

    void connect()
    {
        ASSERT_TRUE (editor.connectToProcessor (processor, {}));
        // Connecting reports the current state to the listener. That is dropped, so a test's log
        // starts with its own actions.
        listener.log.clear();
    }

    ReferenceTrackViewController& controller() { return editor.controller; }
    // The processor's own notice channel: notifying through it plays the part of the processor
    // reporting to the editor.
    movra::Requests& notices() { return processor.memory.requests; }

    /** The code of each path's row, in the order of the paths. */
    std::vector<int> codesOf (const juce::StringArray& paths)
    {
        std::vector<int> codes;
        // A path without a row makes at() throw, which fails the test instead of yielding a
        // made-up code.
        for (const auto& path : paths)
            codes.push_back (controller().getRows().at (ReferenceTrackViewController::fileId (path)).code);
        return codes;
    }

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    RecordingListener listener;
};

// One drag: the tracks held and files loading beforehand, the paths in drag order, the code
// expected for each path and how many are accepted. In these cases 18 marks an accepted file, 17
// one without a free slot and 3 an unsupported one.
struct DropCase
{
    const char* name;
    int tracks;
    int loading;
    std::vector<const char*> paths;
    std::vector<int> codes;
    int accepted;
};
} // namespace

TEST_F (ViewController, DragChecksMarkFilesByFreeSlotsAndSupport)
{
    // Free slots are 8 less the tracks held less the files loading: 8 - 6 - 0 leaves 2, 8 - 5 - 2
    // leaves 1. In the last case 8 - 8 - 2 is -2, which must count as none and not wrap or accept
    // files.
    const std::vector<DropCase> cases {
        { "slots run out in drag order", 6, 0, { "/a/1.wav", "/a/2.wav", "/a/3.wav", "/a/4.wav", "/a/5.wav" }, { 18, 18, 17, 17, 17 }, 2 },
        { "files being loaded take slots", 5, 2, { "/a/1.wav", "/a/2.flac" }, { 18, 17 }, 1 },
        { "unsupported files never take a slot", 7, 0, { "/a/x.txt", "/a/1.wav", "/a/2.wav" }, { 3, 18, 17 }, 1 },
        { "no extension, or a dot only in a folder", 0, 0, { "/a/noext", "/a.b/file" }, { 3, 3 }, 0 },
        { "more files loading than free slots refuses all", 8, 2, { "/a/1.wav", "/a/2.wav" }, { 17, 17 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // From the second case on the editor is still connected, so this change is reported at
        // once; connect() clears it from the log.
        processor.setInt (numTracksId, c.tracks);
        processor.numLoading = c.loading;
        connect();

        juce::StringArray paths;
        for (const auto* p : c.paths)
            paths.add (p);

        EXPECT_EQ (controller().checkDraggedFiles (paths), c.accepted);
        EXPECT_EQ (codesOf (paths), c.codes);
        // Each check drops the rows of the one before, then reports the new rows, and gives the
        // total last.
        EXPECT_EQ (listener.log.front(), "cleared");
        EXPECT_EQ (listener.log.back(), "checked " + std::to_string (c.accepted));
    }
    // A name without an extension is still put to the processor, as an empty string, rather than
    // refused beforehand.
    EXPECT_THAT (processor.extensionsAsked, ::testing::Contains (""));
}

TEST_F (ViewController, DropSendsOnlyAcceptedFilesAndRowsWaitForTheProcessor)
{
    processor.setInt (numTracksId, 7);
    connect();
    controller().checkDraggedFiles ({ "/a/1.wav", "/a/2.wav", "/a/x.txt" });

    EXPECT_TRUE (controller().loadDroppedFiles());
    EXPECT_THAT (processor.sent, ElementsAre ("load /a/1.wav"));
    EXPECT_EQ (listener.log.back(), "submitted");
    // Sending does not change the code. The row stays at 18 until the processor reports that
    // loading has started.
    EXPECT_EQ (codesOf ({ "/a/1.wav" }), std::vector<int> { 18 });

    // Only refused files: nothing is sent.
    processor.sent.clear();
    // With all eight slots taken the supported file is refused too, so the drop has nothing to
    // send and returns false.
    processor.setInt (numTracksId, 8);
    controller().checkDraggedFiles ({ "/a/1.wav", "/a/x.txt" });
    EXPECT_FALSE (controller().loadDroppedFiles());
    EXPECT_TRUE (processor.sent.empty());
    EXPECT_EQ (listener.log.back(), "submitted none");
}

TEST_F (ViewController, CopiesOfOnePathAreOneFileAndFilesLoadInDragOrder)
{
    // With one slot free, a path dragged twice still fits: one row, marked once.
    processor.setInt (numTracksId, 7);
    connect();
    EXPECT_EQ (controller().checkDraggedFiles ({ "/a/1.wav", "/a/1.wav" }), 1);
    EXPECT_EQ (controller().getRows().size(), 1u);
    // A row entry reads name, a number for what changed, code, progress and title. A new row gives
    // 15, and its title is still empty, hence the trailing space.
    EXPECT_THAT (listener.log, ElementsAre ("cleared", "row 1.wav 15 18 0 ", "checked 1"));

    // Nine copies on an empty editor load that one file.
    processor.setInt (numTracksId, 0);
    // Nine copies are more than the eight slots, so copies have to be merged before slots are
    // counted.
    juce::StringArray nine;
    for (int i = 0; i < 9; ++i)
        nine.add ("/a/1.wav");
    EXPECT_EQ (controller().checkDraggedFiles (nine), 1);
    EXPECT_TRUE (controller().loadDroppedFiles());
    EXPECT_THAT (processor.sent, ElementsAre ("load /a/1.wav"));

    // The ids of these paths ascend in another order than they are dragged in.
    processor.sent.clear();
    // The repeated path keeps its first place, so five dragged paths give four loads.
    controller().checkDraggedFiles ({ "/a/1.wav", "/c/x.wav", "/b/z.wav", "/a/1.wav", "/a/y.flac" });
    EXPECT_TRUE (controller().loadDroppedFiles());
    EXPECT_THAT (processor.sent, ElementsAre ("load /a/1.wav", "load /c/x.wav", "load /b/z.wav", "load /a/y.flac"));
}

TEST_F (ViewController, ProcessorReportsMoveRowsThroughTheirCodes)
{
    connect();
    // A line break is legal in a file name, so neither path nor title may be cut at one when the
    // loading entry is taken apart.
    const juce::String path ("/a/odd\nname.wav");
    const auto id = ReferenceTrackViewController::fileId (path);
    controller().checkDraggedFiles ({ path });
    listener.log.clear();

    notices().notify (Requests::setReferenceTrackLoadingStarted,
                      { { id, ReferenceTrackViewController::makeLoadingEntry (path, "Title\nTwo") } });
    notices().notify (Requests::setReferenceTrackLoadingProgress, { id, 40 });
    notices().notify (Requests::setReferenceTrackLoadingProgress, { id, 40 });     // unchanged: silent
    notices().notify (Requests::setReferenceTrackLoadingResult, { id + 1, 0 });    // unknown row: ignored
    notices().notify (Requests::setReferenceTrackLoadingResult, { id });           // too short: ignored
    notices().notify (Requests::setReferenceTrackLoadingResult, { id, 0 });
    notices().notify (Requests::setReferenceTrackLoadingResult, { id, 0 });        // repeated: silent

    // The number after the name is 3 where code and title changed, 4 where only the progress did
    // and 2 where only the code did. The result leaves the progress at 40.
    EXPECT_THAT (listener.log, ElementsAre ("row odd\nname.wav 3 19 0 Title\nTwo", "row odd\nname.wav 4 19 40 Title\nTwo",
                                            "row odd\nname.wav 2 0 40 Title\nTwo"));
    EXPECT_EQ (controller().getRows().at (id).path, path);
}

TEST_F (ViewController, LoadingEntriesSplitAtTheSeparatorOnly)
{
    using C = ReferenceTrackViewController;
    // An entry without a separator is all path; its title comes back empty, just as when an empty
    // title was joined on.
    EXPECT_EQ (C::splitLoadingEntry ("/a/b.wav"), std::make_pair (juce::String ("/a/b.wav"), juce::String()));
    EXPECT_EQ (C::splitLoadingEntry (C::makeLoadingEntry ("/a\nb.wav", "T")), std::make_pair (juce::String ("/a\nb.wav"), juce::String ("T")));
    EXPECT_EQ (C::splitLoadingEntry (C::makeLoadingEntry ("/a/b.wav", "")), std::make_pair (juce::String ("/a/b.wav"), juce::String()));
    EXPECT_EQ (C::getResultText (17), "maximum number of tracks reached");
    EXPECT_EQ (C::getResultText (9), "decoder could not be started");
    // A code that has no text gives an empty string.
    EXPECT_EQ (C::getResultText (14), "");
}

TEST_F (ViewController, AnEditorOpenedWhileFilesLoadShowsTheirRows)
{
    processor.numLoading = 2;
    processor.loadingList = { { 5, ReferenceTrackViewController::makeLoadingEntry ("/a/x.wav", "X") },
                              { 3, ReferenceTrackViewController::makeLoadingEntry ("/a/y.wav", "Y") } };
    // Connects directly, as connect() would clear the very messages checked here.
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    // Rows are reported by ascending id, so y with id 3 comes before x with id 5, though x is
    // listed first.
    EXPECT_THAT (listener.log, ElementsAre ("count 0", "loading 2", "row y.wav 15 19 0 Y", "row x.wav 15 19 0 X"));
}

TEST_F (ViewController, CountChangesRefreshOnlyTheTracksThatMoved)
{
    processor.setInt (activeSetId, 0b10101);
    processor.setInt (numTracksId, 5);
    connect();

    processor.infoRequests.clear();
    processor.setInt (numTracksId, 6);
    // Growing from 5 to 6 leaves the first five tracks in place, so only track 5 is asked for. The
    // first number of each pair is the track.
    EXPECT_THAT (processor.infoRequests, ElementsAre (std::make_pair (5, 1)));
    // The fake's colours count up from ff000010, so track 5 has ff000015. Bit 5 is clear in
    // 0b10101, so it is reported as off.
    EXPECT_THAT (listener.log, ElementsAre ("count 6", "info 5 Track 5 ff000015", "active 5 off"));

    processor.infoRequests.clear();
    processor.setInt (numTracksId, 4);
    // After a drop from 6 to 4 the count alone does not tell which tracks went, so all four that
    // remain are asked for again.
    EXPECT_THAT (processor.infoRequests, ElementsAre (std::make_pair (0, 1), std::make_pair (1, 1), std::make_pair (2, 1), std::make_pair (3, 1)));
}

TEST_F (ViewController, ActiveSetChangesAreToldPerTrackAndWrittenThroughTheParameter)
{
    processor.setInt (numTracksId, 3);
    connect();

    processor.setInt (activeSetId, 0b1000101);   // bit 6 lies beyond the tracks held
    EXPECT_THAT (listener.log, ElementsAre ("active 0 on", "active 2 on"));

    controller().setReferenceTrackActive (1, true);
    // Only the bit of the given track is changed: 0b1000101 with bit 1 set is 0b1000111. Bit 6 is
    // kept although no track is held there.
    EXPECT_EQ (processor.getInt (activeSetId), 0b1000111);
    controller().setReferenceTrackActive (0, false);
    EXPECT_EQ (processor.getInt (activeSetId), 0b1000110);
    // Indices run from 0 to 7, so 8 is the first one refused.
    EXPECT_THROW (controller().setReferenceTrackActive (8, true), std::out_of_range);
}

TEST_F (ViewController, ForwardsUnloadCancelAndRestoreAndStopsListeningOnDetach)
{
    processor.setInt (numTracksId, 2);
    connect();
    controller().unloadReferenceTrack (1);
    controller().cancelLoadingReferenceTracks();
    EXPECT_THAT (processor.sent, ElementsAre ("unload 1", "cancel"));

    notices().notify (Requests::referenceFileTargetsRestored);
    notices().notify (Requests::setNumReferenceTracksBeingLoaded, 3);
    // The restore notice carries no value; the 2 is the current track count.
    EXPECT_THAT (listener.log, ElementsAre ("restored 2", "loading 3"));

    controller().detach();
    listener.log.clear();
    // After detaching, both routes have to be silent: the notice here and the parameter change
    // below.
    notices().notify (Requests::setNumReferenceTracksBeingLoaded, 1);
    processor.setInt (numTracksId, 1);
    EXPECT_TRUE (listener.log.empty());
    controller().attach();   // the editor's destructor detaches again
}

TEST_F (ViewController, WithoutAProcessorOnlyTheRowsAreCleared)
{
    EXPECT_EQ (controller().checkDraggedFiles ({ "/a/1.wav" }), 0);
    EXPECT_FALSE (controller().loadDroppedFiles());
    EXPECT_EQ (controller().getNumReferenceTracksBeingLoaded(), 0);
    // No "checked" message comes without a processor, while the drop still reports that nothing
    // was submitted.
    EXPECT_THAT (listener.log, ElementsAre ("cleared", "submitted none"));
}

TEST_F (ViewController, UpdateListenerSendsTheWholeStateAndListenersMayLeaveWhileTold)
{
    processor.setInt (numTracksId, 1);
    processor.setInt (activeSetId, 1);
    connect();

    RecordingListener fresh;
    // The listener is not registered yet. The state goes to it alone, in an order that gives the
    // count before the details of each track.
    controller().updateListener (&fresh);
    EXPECT_THAT (fresh.log, ElementsAre ("count 1", "info 0 Track 0 ff000010", "active 0 on", "loading 0", "cleared"));

    struct Leaving : ReferenceTrackViewController::Listener
    {
        ReferenceTrackViewController* c = nullptr;
        RecordingListener* other = nullptr;
        // Removes itself and another listener in the middle of a call, so the controller's loop
        // has to survive its list shrinking.
        void rowsCleared() override { c->removeListener (this); c->removeListener (other); }
    } leaving;
    leaving.c = &controller();
    leaving.other = &listener;
    controller().addListener (&fresh);
    controller().addListener (&leaving);
    fresh.log.clear();
    controller().cancelFileDrag();
    EXPECT_THAT (fresh.log, ElementsAre ("cleared"));
    // Stays empty because the leaving listener, added last, is told before this one, added first,
    // and removes it in time. The fresh one must still be told exactly once.
    EXPECT_TRUE (listener.log.empty());
    // It is a local and would be destroyed while still registered; the leaving one has removed
    // itself already.
    controller().removeListener (&fresh);
}

TEST_F (ViewController, AReconnectionReportsEachProcessorNoticeOnce)
{
    connect();
    // The second connection has to replace the first subscription. If both stayed, the notice
    // below would be logged twice.
    connect();
    notices().notify (Requests::setNumReferenceTracksBeingLoaded, 2);
    EXPECT_THAT (listener.log, ElementsAre ("loading 2"));
}
