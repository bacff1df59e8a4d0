/*
 * Builds a small tree of recording views, connects, reconnects and destroys it, and compares the
 * lines written on the way with the expected order. The views and their tracked attachments write
 * to one shared Log, so an order across several views shows as the order of one list. The
 * fixture's connect() empties that log before it asks for a link, so what follows it covers the
 * latest walk alone. The test endpoint's links are told apart by number, 1 for the first and 2 for
 * the second, and it counts those alive. Further tests cover refused connections, a link held on
 * another thread, orphaned views, highlight targets and attachment ids.
 */
#include "ViewTestSupport.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace viewtest;
using ::testing::ElementsAre;

namespace
{
/** root → A → B, root → C, in that order of construction. */
class TestEditor : public movra::TopLevelViewComponent
{
public:
    TestEditor (movra::Endpoint& endpoint, Log& logToUse)
        : movra::TopLevelViewComponent (endpoint), log (logToUse)
    {
        // The callbacks hold the address of the Log itself and not the editor: the root's detach
        // is recorded after the child views, which are members of the editor, have been destroyed.
        addTrackedAttachment (
            [l = &log] (movra::LinkToProcessor& link) { l->push_back ("attach root " + std::to_string (linkNumber (link))); },
            [l = &log] (movra::LinkToProcessor& link) { l->push_back ("detach root " + std::to_string (linkNumber (link))); });
    }

    void connectedToNewProcessor (movra::LinkToProcessor& link) override { log.push_back ("connected root " + std::to_string (linkNumber (link))); }
    void disconnectedFromProcessor() override { log.push_back ("disconnected root"); }
    void processSpecChanged (const movra::ProcessSpec&) override { log.push_back ("spec root"); }
    juce::NamedValueSet getViewState() const override { return state; }
    void setViewState (const juce::NamedValueSet& restored) override { state = restored; log.push_back ("restored root"); }

    // Must stay above the views, whose initialisers pass it on. In the same way a must come before
    // b, which takes it as its parent.
    Log& log;
    juce::NamedValueSet state;
    RecordingView a { *this, "A", log };
    RecordingView b { a, "B", log };
    RecordingView c { *this, "C", log };
};

class ViewTree : public ::testing::Test
{
protected:
    TestProcessorEndpoint processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    Log log;
    // Declared last so that it is destroyed first, while the log and both endpoints that it works
    // with still exist.
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor> (viewEndpoint, log);

    // Clears the log even when the connection is then refused, so an empty log after a refusal
    // means that no view was called.
    bool connect()
    {
        log.clear();
        return editor->connectToProcessor (processor, {});
    }
};
} // namespace

TEST_F (ViewTree, ConnectsEverySubtreeBeforeItsRootAndEachViewBeforeItsAttachments)
{
    ASSERT_TRUE (connect());
    // The walk is post-order, with siblings in order of construction: B is done before its parent
    // A, then C, then the root. Within one view the callback comes before the attachment.
    EXPECT_THAT (log, ElementsAre ("connected B 1", "attach B 1", "connected A 1", "attach A 1",
                                   "connected C 1", "attach C 1", "connected root 1", "attach root 1"));
}

TEST_F (ViewTree, ASecondConnectionDisconnectsEverythingFromTheOldLinkDestroysItThenConnectsTheNew)
{
    ASSERT_TRUE (connect());
    ASSERT_TRUE (connect());
    // The first connection's lines were cleared by the second connect(). Leaving visits the views
    // in the same order as joining, but within a view the order is turned round: the attachment is
    // detached first, then the view is told.
    EXPECT_THAT (log, ElementsAre ("detach B 1", "disconnected B", "detach A 1", "disconnected A",
                                   "detach C 1", "disconnected C", "detach root 1", "disconnected root",
                                   "connected B 2", "attach B 2", "connected A 2", "attach A 2",
                                   "connected C 2", "attach C 2", "connected root 2", "attach root 2"));
    // Two links have been made by now, so a count of one shows that the old one is gone, and
    // number 2 that the editor holds the new one.
    EXPECT_EQ (processor.linksAlive, 1);
    EXPECT_EQ (linkNumber (editor->lockLinkToProcessor()), 2);
}

TEST_F (ViewTree, ClosingDisconnectsEachAttachmentOnceFromTheLeavesUpAndDestroysTheLinkLast)
{
    ASSERT_TRUE (connect());
    log.clear();
    editor.reset();
    // Members go in reverse order (C, then B before its parent A), then the root; no view is told
    // it was disconnected, and the link goes after all of them.
    EXPECT_THAT (log, ElementsAre ("detach C 1", "detach B 1", "detach A 1", "detach root 1"));
    EXPECT_EQ (processor.linksAlive, 0);
}

TEST_F (ViewTree, AViewDestroyedWhileConnectedLeavesAtOnceAndIsNotVisitedAgain)
{
    // This view is not a member of the editor, so the test can destroy it alone while the rest
    // stays connected. Constructing it is enough to enter it as the root's last child.
    auto extra = std::make_unique<RecordingView> (*editor, "D", log);
    ASSERT_TRUE (connect());
    ASSERT_EQ (editor->getChildViewLinks().back(), extra.get());

    log.clear();
    extra.reset();
    EXPECT_THAT (log, ElementsAre ("detach D 1"));
    // A and C remain. B does not count here because it is a child of A.
    EXPECT_EQ (editor->getChildViewLinks().size(), 2u);

    ASSERT_TRUE (connect());
    // The space before the capital letter makes this match a view name and not the start of a
    // word: "attach D 2" would match, "detach A 1" does not.
    for (const auto& line : log)
        EXPECT_EQ (line.find (" D"), std::string::npos) << line;
}

TEST_F (ViewTree, ARefusedConnectionKeepsWhateverLinkThereWas)
{
    // Both kinds of refusal start from an unconnected tree here. Nothing may be linked afterwards,
    // neither at the root nor in a view below it.
    for (auto answer : { TestProcessorEndpoint::Answer::nothing, TestProcessorEndpoint::Answer::wrongKind })
    {
        processor.answer = answer;
        EXPECT_FALSE (connect());
        EXPECT_FALSE (editor->lockLinkToProcessor().has_value());
        EXPECT_FALSE (editor->a.lockLinkToProcessor().has_value());
        EXPECT_TRUE (log.empty());
    }

    processor.answer = TestProcessorEndpoint::Answer::link;
    ASSERT_TRUE (connect());
    // Now the refusal meets an existing link. B must still reach number 1, so the old link may not
    // be given up before the new one is known to be good.
    processor.answer = TestProcessorEndpoint::Answer::nothing;
    EXPECT_FALSE (connect());
    EXPECT_EQ (linkNumber (editor->b.lockLinkToProcessor()), 1);
    EXPECT_EQ (processor.linksAlive, 1);
}

TEST_F (ViewTree, AttachmentsRegisteredAfterAConnectionWaitForTheNextOne)
{
    ASSERT_TRUE (connect());
    log.clear();
    // Adds a second attachment to C that writes the same text as the first, which is why the
    // checks below count lines.
    editor->c.track();
    EXPECT_TRUE (log.empty());

    ASSERT_TRUE (connect());
    // On link 2 both attachments of C attach, giving two lines. Link 1 saw one detach, because the
    // late attachment had never been attached to it.
    EXPECT_EQ (std::count (log.begin(), log.end(), "attach C 2"), 2);
    EXPECT_EQ (std::count (log.begin(), log.end(), "detach C 1"), 1);
}

TEST_F (ViewTree, ViewsGetTheirNameAsComponentIdAndShareTheRootOfTheirTree)
{
    // The first two arguments are the parent view and the view's name; the rest goes to the
    // wrapped button.
    movra::ViewComponentOfType<juce::TextButton> button (editor->a, "SettingsPage::useOpenGlButton", "Use OpenGL");
    EXPECT_EQ (button.getComponentID(), "SettingsPage::useOpenGlButton");
    EXPECT_EQ (button.getButtonText(), "Use OpenGL");
    EXPECT_EQ (button.getName(), "Use OpenGL"); // the name stays as the kind sets it
    EXPECT_EQ (editor->a.getChildViewLinks().back(), &button);
    EXPECT_EQ (button.getParentViewLink(), &editor->a);
    EXPECT_EQ (button.getTopLevelView(), editor.get());
    // The cast selects the endpoint base of the editor, whose address may differ from that of the
    // editor object.
    EXPECT_EQ (button.getTopLevelEndpoint(), static_cast<movra::TopLevelViewEndpoint*> (editor.get()));

    EXPECT_EQ (editor->getComponentID(), "TopLevelView");
    EXPECT_EQ (editor->getViewLinkName(), "TopLevelView");
    EXPECT_EQ (editor->getParentViewLink(), nullptr);
    EXPECT_EQ (editor->getTopLevelView(), editor.get());
}

TEST_F (ViewTree, ViewsReachTheNewLinkFromInsideTheConnectionWalk)
{
    struct Probe : RecordingView
    {
        using RecordingView::RecordingView;
        void connectedToNewProcessor (movra::LinkToProcessor& link) override
        {
            // Each walk overwrites the result, so the final value speaks for the second
            // connection, where a stale link would give 1 against 2. It also shows that a lock
            // taken on the connecting thread during the walk returns.
            seen = linkNumber (lockLinkToProcessor()) == linkNumber (link);
        }
        bool seen = false;
    };

    Probe probe (editor->c, "Probe", log);
    ASSERT_TRUE (connect());
    ASSERT_TRUE (connect());
    EXPECT_TRUE (probe.seen);
}

// A handle held on another thread keeps the link: a new connection waits until it is released.
TEST_F (ViewTree, ALockedLinkHoldsOffANewConnectionUntilReleased)
{
    ASSERT_TRUE (connect());
    // The first flag keeps the main thread from connecting before the reader has its handle. The
    // second is set while the handle is still held, so a connect() that waited for the release
    // must find it true.
    std::atomic<bool> holding { false }, released { false };
    int numberWhileHeld = 0;

    std::thread reader ([&]
    {
        auto locked = editor->a.lockLinkToProcessor();
        holding = true;
        // Gives the main thread time to reach connect() and wait there; the number read afterwards
        // must still be that of the old link.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        numberWhileHeld = linkNumber (*locked);
        released = true;
    });

    while (! holding)
        std::this_thread::yield();
    ASSERT_TRUE (connect());
    EXPECT_TRUE (released.load());
    // The number is a plain int written by the reader, so it may be read only after the join.
    reader.join();
    EXPECT_EQ (numberWhileHeld, 1);
}

TEST (ViewTreeAlone, AViewLinkThatOutlivesItsParentIsLeftWithoutOne)
{
    Log log;
    movra::MemoryViewEndpoint viewEndpoint ("MainView-test");
    auto editor = std::make_unique<TestEditor> (viewEndpoint, log);
    auto orphan = std::make_unique<RecordingView> (editor->a, "Orphan", log);
    // Destroys A, the orphan's parent, together with the editor. The log was declared before both
    // and stays valid for the orphan.
    editor.reset();
    EXPECT_EQ (orphan->getParentViewLink(), nullptr);
    EXPECT_FALSE (orphan->lockLinkToProcessor().has_value());
    orphan.reset(); // must not reach the destroyed parent
}

TEST_F (ViewTree, HighlightTargetsAndComponentIds)
{
    juce::Component target, slider, thumb, other;
    slider.addChildComponent (thumb);

    EXPECT_EQ (editor->getParameterIdOfComponent (&slider), "-");

    editor->registerParameterComponent (target, slider, "hose_target_mean", true);
    // Both ids now share one target, although the lookup by component keeps giving the first.
    editor->registerParameterComponent (target, slider, "general_bypass", false); // slider keeps its first id
    EXPECT_EQ (editor->getParameterIdOfComponent (&slider), "hose_target_mean");
    // The thumb was never registered; its id is found by going up to its parent component.
    EXPECT_EQ (editor->getParameterIdOfComponent (&thumb), "hose_target_mean");
    EXPECT_EQ (editor->getParameterIdOfComponent (&other), "-");

    // A JUCE component starts invisible, so being visible now is the effect of this call. Hiding
    // it through the other id then works because the target is shared.
    editor->setParameterHighlight ("hose_target_mean", true);
    EXPECT_TRUE (target.isVisible());
    editor->setParameterHighlight ("general_bypass", false);
    EXPECT_FALSE (target.isVisible());
    editor->setParameterHighlight ("view_axis_y_offset", true); // unknown: nothing
    EXPECT_FALSE (target.isVisible());
}

TEST (AttachmentIds, ComeFromOneCountingSequence)
{
    // Other tests may have drawn ids before, so the first number is unknown and only the step to
    // the next is checked.
    const auto first = movra::AttachmentHolder::makeUniqueTrackedAttachmentId();
    const auto second = movra::AttachmentHolder::makeUniqueTrackedAttachmentId();
    ASSERT_EQ (first.rfind ("UniqueTrackedAttachment", 0), 0u);
    // The prefix is 23 characters long, so the rest is the number: an id ending in 7 must be
    // followed by one ending in 8.
    const auto number = std::stoull (first.substr (23));
    EXPECT_GE (number, 1u);
    EXPECT_EQ (second, "UniqueTrackedAttachment" + std::to_string (number + 1));
}
