/*
 * Puts an editor with nested views into a ViewWrapper and checks what the wrapper does between
 * host and editor: size, connection, saved state, process spec and parameter highlights. open()
 * builds the editor and hands it over, and the wrapper connects it while being constructed, so a
 * test starts with link 1 unless the endpoint refuses. State is saved into a tree of nodes that
 * follows the view tree and is restored from it by name. The views record calls in a shared log,
 * which tests clear when they want to see later calls alone.
 */
#include "ViewTestSupport.h"
#include "NullAudioProcessor.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


using namespace viewtest;
using ::testing::ElementsAre;

namespace
{
using NullProcessor = arvo::test::NullAudioProcessor;

/** root → A → B (C below B), root → Twin, root → Twin: two siblings of one name. */
class StateEditor : public movra::TopLevelViewComponent
{
public:
    StateEditor (movra::Endpoint& endpoint, Log& logToUse, bool withExtraView = false)
        : movra::TopLevelViewComponent (endpoint), log (logToUse)
    {
        // The wrapper takes its first size from the editor, so the size has to be set before the
        // editor is handed over.
        setSize (300, 200);
        // Members are constructed before this body runs, so the extra view becomes the last child
        // of the root.
        if (withExtraView)
            extra = std::make_unique<RecordingView> (*this, "Extra", log);
    }

    juce::NamedValueSet getViewState() const override { return state; }
    void setViewState (const juce::NamedValueSet& restored) override { state = restored; log.push_back ("restored root"); }
    void processSpecChanged (const movra::ProcessSpec&) override { log.push_back ("spec root"); }

    Log& log;
    juce::NamedValueSet state;
    RecordingView a { *this, "A", log };
    RecordingView b { a, "B", log };
    RecordingView c { b, "C", log };
    RecordingView twin1 { *this, "Twin", log };
    RecordingView twin2 { *this, "Twin", log };
    std::unique_ptr<RecordingView> extra;
};

class ViewWrapperTest : public ::testing::Test
{
protected:
    // The endpoint, registry and log belong to the fixture and outlive the wrapper, which each
    // test keeps as a local.
    std::unique_ptr<movra::ViewWrapper> open (bool withExtraView = false)
    {
        auto editor = std::make_unique<StateEditor> (viewEndpoint, log, withExtraView);
        return std::make_unique<movra::ViewWrapper> (std::move (editor), processor, processorEndpoint, registry);
    }

    // The cast is to a reference, so an editor of another type throws instead of giving null.
    static StateEditor& editorOf (movra::ViewWrapper& wrapper) { return dynamic_cast<StateEditor&> (wrapper.getEditor()); }

    NullProcessor processor;
    TestProcessorEndpoint processorEndpoint;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    movra::MemoryViewParameterHelpers registry;
    Log log;
};

juce::String bytesOf (const juce::var& value)
{
    juce::MemoryOutputStream stream;
    value.writeToStream (stream);
    return juce::String::toHexString (stream.getData(), (int) stream.getDataSize());
}

juce::String bytesOf (const std::string& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size());
}

juce::NamedValueSet attributesOf (const movra::detail::state::Tree& node)
{
    // StateTree wants a node it may change, hence the cast; this helper only reads attributes
    // through it.
    return movra::StateTree (const_cast<movra::detail::state::Tree&> (node)).readAttributes();
}

// Looks the name up with find, because the map's index operator would add a missing child. Gives
// null when there is none; the pointer belongs to the tree passed in.
const movra::detail::state::Tree* childOf (const movra::detail::state::Tree& node, const std::string& name)
{
    const auto found = node.child_trees().find (name);
    return found != node.child_trees().end() ? &found->second : nullptr;
}
} // namespace

TEST_F (ViewWrapperTest, TakesTheEditorsSizeConnectsItAndFollowsItsBounds)
{
    auto wrapper = open();
    EXPECT_EQ (wrapper->getWidth(), 300);
    EXPECT_EQ (wrapper->getHeight(), 200);
    EXPECT_EQ (wrapper->getEditor().getParentComponent(), wrapper.get());
    EXPECT_EQ (linkNumber (wrapper->getEditor().lockLinkToProcessor()), 1);

    // The wrapper follows a resize that starts in the editor and keeps its origin at 0, 0.
    wrapper->getEditor().setSize (640, 480);
    EXPECT_EQ (wrapper->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
}

TEST_F (ViewWrapperTest, ARefusedConnectionStillGivesAWorkingEditor)
{
    // Must be set before open(), since the connection is attempted during construction.
    processorEndpoint.answer = TestProcessorEndpoint::Answer::wrongKind;
    auto wrapper = open();
    EXPECT_FALSE (wrapper->getEditor().lockLinkToProcessor().has_value());
    EXPECT_EQ (wrapper->getWidth(), 300);
}

TEST_F (ViewWrapperTest, SavesOneNodePerViewUnderItsName)
{
    auto wrapper = open();
    auto& editor = editorOf (*wrapper);
    editor.state.set ("editorWidth", 300);
    editor.a.state.set ("mode", "wide");
    editor.b.state.set ("level", -12.5);
    editor.c.state.set ("flag", true);

    const auto tree = wrapper->saveViewState();
    ASSERT_NE (tree, nullptr);

    // Root: the editor's own attributes and one child per direct child name (the twins share one).
    ASSERT_EQ (tree->attributes().size(), 1u);
    // The attribute is stored as the serialised var, so the raw bytes are compared.
    EXPECT_EQ (bytesOf (tree->attributes().at ("editorWidth")), bytesOf (juce::var (300)));
    // Three direct children give two nodes, as the twins have the same name. B and C must not
    // appear at this level but inside the nodes of their parents.
    EXPECT_EQ (tree->child_trees().size(), 2u);
    ASSERT_NE (childOf (*tree, "A"), nullptr);
    ASSERT_NE (childOf (*tree, "Twin"), nullptr);
    EXPECT_EQ (childOf (*tree, "B"), nullptr);
    EXPECT_EQ (childOf (*tree, "C"), nullptr);

    const auto& a = *childOf (*tree, "A");
    EXPECT_EQ (attributesOf (a)["mode"], juce::var ("wide"));
    ASSERT_EQ (a.child_trees().size(), 1u);
    const auto& b = *childOf (a, "B");
    EXPECT_EQ ((double) attributesOf (b)["level"], -12.5);
    ASSERT_NE (childOf (b, "C"), nullptr);
    EXPECT_TRUE ((bool) attributesOf (*childOf (b, "C"))["flag"]);
    EXPECT_TRUE (childOf (b, "C")->child_trees().empty());
    EXPECT_TRUE (childOf (*tree, "Twin")->attributes().empty()); // an empty state still gets its node
}

TEST_F (ViewWrapperTest, ClosingAndReopeningGivesEveryViewExactlyWhatItHadAndNewViewsTheirDefaults)
{
    // Declared outside the block because the close callback writes to both while the wrapper is
    // destroyed at the block's end.
    std::unique_ptr<movra::detail::state::Tree> kept;
    int closes = 0;
    {
        auto wrapper = open();
        auto& editor = editorOf (*wrapper);
        editor.state.set ("editorHeight", 444);
        editor.b.state.set ("level", -3.0);
        // The twins use different attribute names, so that both values can be found in the one
        // node they share.
        editor.twin1.state.set ("first", 1);
        editor.twin2.state.set ("second", 2);

        wrapper->onClose = [&] (movra::ViewWrapper& closing)
        {
            ++closes;
            // The editor and its link are still whole.
            EXPECT_TRUE (closing.getEditor().lockLinkToProcessor().has_value());
            kept = closing.saveViewState();
        };
    }
    ASSERT_EQ (closes, 1);
    ASSERT_NE (kept, nullptr);

    // The kept tree survives the plug-in state's bytes.
    movra::detail::state::Tree throughBytes;
    ASSERT_TRUE (throughBytes.ParseFromString (kept->SerializeAsString()));

    // Opening again with the extra view gives a tree that has no node for one of its views. The
    // counts below cover this second editor alone.
    log.clear();
    auto reopened = open (true);
    reopened->restoreViewState (throughBytes);
    auto& editor = editorOf (*reopened);

    EXPECT_EQ ((int) editor.state["editorHeight"], 444);
    EXPECT_EQ ((double) editor.b.state["level"], -3.0);
    // Twins shared one node holding both attributes; only the first twin is restored from it.
    EXPECT_EQ ((int) editor.twin1.state["first"], 1);
    EXPECT_EQ ((int) editor.twin1.state["second"], 2);
    EXPECT_EQ (std::count (log.begin(), log.end(), "restored Twin"), 1);
    // The view that did not exist has no node and is not called.
    EXPECT_EQ (std::count (log.begin(), log.end(), "restored Extra"), 0);
    EXPECT_EQ (std::count (log.begin(), log.end(), "restored C"), 1);

    // Saving again gives the same tree, apart from the view that was added.
    auto again = reopened->saveViewState();
    // A view with an empty state still gets a node when saving, so the extra view has one now that
    // the kept tree lacks.
    again->mutable_child_trees()->erase ("Extra");
    // The content is compared and not the bytes, because protobuf does not fix the order in which
    // map entries are written.
    EXPECT_TRUE (movra::PluginStateFormat::holdSameContent (*again, *kept));
}

TEST_F (ViewWrapperTest, AFreshEditorIsNotCalledWithAnyState)
{
    auto wrapper = open();
    // Searching backwards from position 0 can match only at the start, so this asks whether a line
    // begins with the word.
    for (const auto& line : log)
        EXPECT_EQ (line.rfind ("restored", 0), std::string::npos) << line;
}

TEST_F (ViewWrapperTest, TheProcessSpecReachesEachSubtreeBeforeItsRootAndTheEditorLast)
{
    auto wrapper = open();
    // Drops the lines written while the wrapper connected the views.
    log.clear();
    movra::ProcessSpec spec;
    spec.sampleRate = 48000.0;
    wrapper->processSpecChanged (spec);
    EXPECT_THAT (log, ElementsAre ("spec C", "spec B", "spec A", "spec Twin", "spec Twin", "spec root"));
}

TEST_F (ViewWrapperTest, HostHighlightAndControlIndexGoThroughTheRegistry)
{
    // Maps the host's parameter indices to parameter ids. The wrapper translates in both
    // directions: from a component to its id and index, and from an index to the id whose target
    // is shown.
    registry.add (2, "general_bypass");
    registry.add (7, "hose_target_mean");

    auto wrapper = open();
    auto& editor = editorOf (*wrapper);
    juce::Component marker;
    editor.registerParameterComponent (marker, editor.b, "hose_target_mean", false);

    EXPECT_EQ (wrapper->getControlParameterIndex (editor.b), 7);
    // C is a child view of B but gets no index from it, so the search does not follow the links
    // between views.
    EXPECT_EQ (wrapper->getControlParameterIndex (editor.c), -1);
    EXPECT_EQ (wrapper->getControlParameterIndex (editor), -1);

    wrapper->setControlHighlight ({ 7, true, {} });
    EXPECT_TRUE (marker.isVisible());
    wrapper->setControlHighlight ({ 2, false, {} }); // registered index, no target: nothing
    wrapper->setControlHighlight ({ 99, false, {} }); // unknown index: nothing
    EXPECT_TRUE (marker.isVisible());
    wrapper->setControlHighlight ({ 7, false, {} });
    EXPECT_FALSE (marker.isVisible());
}

TEST_F (ViewWrapperTest, AttributesKeepTheirTypesAndUnreadableOnesReadAsVoid)
{
    auto wrapper = open();
    auto& editor = editorOf (*wrapper);
    // The length is given because the data holds a zero byte, which would otherwise end it after
    // two bytes.
    juce::MemoryBlock blob ("\x01\x02\x00\x03", 4);
    editor.a.state.set ("width", 800);
    editor.a.state.set ("ratio", 0.25);
    editor.a.state.set ("name", "spectrum");
    editor.a.state.set ("on", true);
    editor.a.state.set ("blob", blob);
    auto tree = wrapper->saveViewState();
    (*tree->mutable_child_trees())["A"].mutable_attributes()->insert ({ "broken", "\xff\xff" });

    // Empties the view, so that what is read below can only come from the restore.
    editor.a.state.clear();
    wrapper->restoreViewState (*tree);
    const auto& values = editor.a.state;
    // Five values were set and one unreadable entry was put into the node by hand. That entry
    // keeps its name and comes back with a void value, so it counts as the sixth.
    EXPECT_EQ (values.size(), 6);
    EXPECT_TRUE (values["width"].isInt());
    EXPECT_EQ ((int) values["width"], 800);
    EXPECT_TRUE (values["ratio"].isDouble());
    EXPECT_EQ (values["name"].toString(), "spectrum");
    EXPECT_TRUE (values["on"].isBool());
    // A var that is not binary gives a null pointer here, so this has to hold before the
    // comparison follows it.
    ASSERT_NE (values["blob"].getBinaryData(), nullptr);
    EXPECT_EQ (*values["blob"].getBinaryData(), blob);
    EXPECT_TRUE (values["broken"].isVoid());
}
