// The controller base: registrations undone on destruction, the values pushed at construction,
// and the controller tree saved and restored by child name.
#include "ControllerTestSupport.h"

#include <zuvo_processing/zuvo_processing.h>

namespace
{
using Tree = movra::detail::state::Tree;
using arvo::test::attributeOf;
using arvo::test::childKeys;
using arvo::test::childOf;
using arvo::test::setAttribute;

// Fills the template parameter where no model is needed; only its address is ever compared.
struct NoModel
{
};

/** A root on its own parameters and processor memory. */
struct TreeFixture
{
    movra::ParameterInstanceSet parameters;
    movra::ProcessorMemory memory;
    // Refers to the parameters above and must stay declared after them, since members are built in
    // order of declaration.
    movra::MemoryParameterLink link { parameters };
    NoModel model;

    // Sets only the three pointers and leaves the function members empty; calling one of those
    // throws std::bad_function_call. The pointers lead into this fixture, which has to outlive
    // each controller built on it.
    movra::ProcessingControllerContext<NoModel> context()
    {
        movra::ProcessingControllerContext<NoModel> c;
        c.model = &model;
        c.processorMemory = &memory;
        c.parameterLink = &link;
        return c;
    }
};

/** Records what reaches it. */
struct Recorder : zuvo::ProcessingController
{
    using zuvo::ProcessingController::ProcessingController;
    using zuvo::ProcessingController::registerActionHandler;
    using zuvo::ProcessingController::registerRequestHandler;

    // Keeps the changes in order of arrival, so tests can check both the number and the sequence.
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override
    {
        received.emplace_back (id, value);
    }

    juce::NamedValueSet getStateAttributes() override { return attributes; }

    void restoreStateAttributes (const juce::NamedValueSet& restored) override
    {
        ++restoreCount;
        // The restored set replaces the old one and is not merged into it, so restoring an empty
        // node leaves no attributes behind.
        attributes = restored;
    }

    std::vector<std::pair<std::string, movra::ParameterValue>> received;
    juce::NamedValueSet attributes;
    int restoreCount = 0;
};

// A plain listener outside the controller tree. It is not deregistered by itself, so a test has to
// do that.
struct RecordingListener : movra::ParameterListener
{
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override
    {
        received.emplace_back (id, value);
    }

    std::vector<std::pair<std::string, movra::ParameterValue>> received;
};

// The first request returns a number and needs a handler to do so; the second has no result and is
// only sent as a notification.
constexpr movra::RequestSpecConstants<int> answer { "test_answer" };
constexpr movra::RequestSpecConstants<void> ping { "test_ping" };
} // namespace

TEST (ControllerBase, ValuesPushedAtConstructionReachOnlyTheBaseLaterChangesReachTheController)
{
    TreeFixture f;
    auto context = f.context();
    zuvo::MainProcessingController<NoModel> root (context, {});
    f.link.setValue ("general_measurement_paused", true);

    // The paused flag is already true at this point. Nothing may arrive during construction, when
    // a derived controller is not yet ready for its own callbacks.
    Recorder controller (root, "Recorder", { Parameters::general_measurement_paused, Parameters::hose_target_mean });
    EXPECT_TRUE (controller.received.empty());

    f.link.setValue ("general_measurement_paused", false);
    f.link.setValue ("hose_target_mean", -30.0f);
    ASSERT_EQ (controller.received.size(), 2u);
    EXPECT_EQ (controller.received[0].second, movra::ParameterValue (false));
    EXPECT_EQ (controller.received[1].second, movra::ParameterValue (-30.0f));

    // A member listener registered through listenToParameters gets the current values first,
    // in the order given and with their own type tags.
    RecordingListener member;
    // The final true asks for the current values straight away; nothing is changed between this
    // call and the checks.
    zuvo::ProcessingController::listenToParameters (f.link, { Parameters::general_bypass, Parameters::hose_target_mean },
                                                    member, true);
    ASSERT_EQ (member.received.size(), 2u);
    EXPECT_EQ (member.received[0].first, "general_bypass");
    // Checks which alternative of the variant is held, so the same value delivered as another type
    // would fail.
    EXPECT_EQ (member.received[0].second.index(), 2u);
    EXPECT_EQ (member.received[1].second, movra::ParameterValue (-30.0f));
    // The listener goes out of scope before the parameter link does, so it has to be removed by
    // hand.
    zuvo::ProcessingController::removeListenerFromParameters (f.link, { Parameters::general_bypass, Parameters::hose_target_mean },
                                                              member);
}

TEST (ControllerBase, DestructionUndoesParameterRequestAndActionRegistrations)
{
    TreeFixture f;
    auto context = f.context();
    zuvo::MainProcessingController<NoModel> root (context, {});
    int actionCalls = 0;
    int pings = 0;

    {
        // Lives only inside this block, while the root, the link and the memory go on. That allows
        // the same calls to be repeated after its destruction.
        Recorder controller (root, "Recorder", { Parameters::general_bypass, Parameters::hose_target_mean });
        controller.registerRequestHandler (answer, [] { return 42; });
        controller.registerRequestHandler (ping, [&] { ++pings; });
        controller.registerActionHandler ("test_action", [&] (const movra::Actions::Arguments&) { ++actionCalls; });

        EXPECT_EQ (f.memory.requests.request (answer), 42);
        f.memory.requests.notify (ping);
        EXPECT_EQ (pings, 1);
        f.memory.actions.issueAction ("test_action", {});
        // Gives the action time to arrive before it is counted. The pump at the end of the test
        // gives a stray call the same chance, so unchanged counts there mean something.
        arvo::test::pumpMessages (20);
        EXPECT_EQ (actionCalls, 1);
    }

    // Nothing reaches the destroyed controller any more.
    f.link.setValue ("general_bypass", true);
    f.link.setValue ("hose_target_mean", -20.0f);
    // Without a handler a request has no result to give and throws, while the notification below
    // simply goes nowhere.
    EXPECT_THROW (f.memory.requests.request (answer), std::bad_function_call);
    f.memory.requests.notify (ping);
    f.memory.actions.issueAction ("test_action", {});
    arvo::test::pumpMessages (20);
    EXPECT_EQ (pings, 1);
    EXPECT_EQ (actionCalls, 1);
}

TEST (ControllerTree, SavesEveryControllerUnderItsNameAndRestoresByName)
{
    TreeFixture f;
    auto context = f.context();
    zuvo::MainProcessingController<NoModel> root (context, {});
    // The first argument is the parent: Nested hangs below First, while First and Second are
    // direct children of the root.
    Recorder first (root, "First");
    Recorder nested (first, "Nested");
    Recorder second (root, "Second");
    first.attributes.set ("gain", 0.5);
    nested.attributes.set ("list", juce::Array<juce::var> { 1, 2 });

    auto handle = movra::StateTree::createRoot();
    root.saveState (handle);
    auto& tree = handle.getNode();

    // The root itself writes no attributes; its node only holds those of its children.
    EXPECT_EQ (tree.attributes_size(), 0);
    EXPECT_EQ (childKeys (tree), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ (childKeys (childOf (tree, "First")), std::vector<std::string> { "Nested" });
    EXPECT_EQ ((double) attributeOf (childOf (tree, "First"), "gain"), 0.5);
    EXPECT_EQ (attributeOf (childOf (childOf (tree, "First"), "Nested"), "list"), juce::var (juce::Array<juce::var> { 1, 2 }));
    // A controller without attributes still gets its node, as the key list above shows for Second.
    EXPECT_EQ (childOf (tree, "Second").attributes_size(), 0);

    // Restore: an unknown key is skipped, a controller without a node is not called at all.
    Tree restored;
    setAttribute (childOf (restored, "First"), "gain", 0.25);
    // Reaching for the child is enough to create an empty node, so Nested is restored with nothing
    // in it.
    childOf (childOf (restored, "First"), "Nested");
    setAttribute (childOf (restored, "Unknown"), "gain", 1.0);
    // This node bears a known name under an unknown parent. A name counts only at its own place in
    // the tree, so the real Second must stay untouched.
    childOf (childOf (restored, "Unknown"), "Second");
    first.restoreCount = nested.restoreCount = second.restoreCount = 0;

    movra::StateTree restoredHandle (restored);
    root.restoreState (restoredHandle);

    EXPECT_EQ (first.restoreCount, 1);
    EXPECT_EQ ((double) first.attributes["gain"], 0.25);
    EXPECT_EQ (nested.restoreCount, 1);
    // The list set before saving is gone: an empty node is restored as an empty set, unlike a
    // missing one, which leaves the controller alone.
    EXPECT_TRUE (nested.attributes.isEmpty());
    EXPECT_EQ (second.restoreCount, 0);

    // An empty tree restores the root with no attributes and no child.
    Tree empty;
    movra::StateTree emptyHandle (empty);
    // The earlier restore left this at 1; without the reset the check below would say nothing.
    first.restoreCount = 0;
    root.restoreState (emptyHandle);
    EXPECT_EQ (first.restoreCount, 0);
}

TEST (ControllerTree, RootCarriesTheRestoreFlagAndTheStateFunctions)
{
    TreeFixture f;
    auto context = f.context();
    bool requestedViewTree = true;
    // Stands in for the plug-in's own function. It notes the argument in a flag that starts as
    // true, so reading false later proves that the argument was passed through.
    context.getStateAsBytes = [&] (bool includeViewTree)
    {
        requestedViewTree = includeViewTree;
        return std::vector<std::byte> (3);
    };
    zuvo::MainProcessingController<NoModel> root (context, {});
    Recorder child (root, "Child");

    EXPECT_EQ (root.getName(), "TopLevelController");
    EXPECT_EQ (&child.getMainController(), &root);
    EXPECT_EQ (root.getModel(), &f.model);
    EXPECT_EQ (child.getMainController().getStateAsBytes (false).size(), 3u);
    EXPECT_FALSE (requestedViewTree);
    // The context was given no latency function, and the root passes the call on without checking
    // for one.
    EXPECT_THROW (root.setLatency (12.0f), std::bad_function_call);

    // The flag is read through the child, which asks the root and holds no copy of its own.
    EXPECT_FALSE (child.getMainController().isRestoringState());
    root.setRestoringState (true);
    EXPECT_TRUE (child.getMainController().isRestoringState());
    root.setRestoringState (false);
    EXPECT_FALSE (root.isRestoringState());
}

// Pins the names under which the product saves its controllers. States are restored by these
// names, so renaming a controller would make its part of an older state an unknown key.
TEST (ControllerTree, ProductTreeKeys)
{
    arvo::test::ProcessorFixture p;
    auto handle = movra::StateTree::createRoot();
    p.main().saveState (handle);
    auto& tree = handle.getNode();

    EXPECT_EQ (tree.attributes_size(), 0);
    EXPECT_EQ (childKeys (tree), (std::vector<std::string> { "LevelMeterController", "PresetController",
                                                             "SpectralAnalysisController", "TargetControllerBase" }));
    EXPECT_EQ (childKeys (childOf (tree, "TargetControllerBase")), std::vector<std::string> { "ReferenceFileTargetsController" });
    EXPECT_EQ (childKeys (childOf (tree, "SpectralAnalysisController")),
               (std::vector<std::string> { "ProcessorActivityController", "TargetMeanController" }));
    EXPECT_TRUE (attributeOf (childOf (tree, "SpectralAnalysisController"), "spectralAnalysisModelId").isArray());
    EXPECT_TRUE (attributeOf (childOf (tree, "PresetController"), "selectedPresetIndex").isInt());
    // The meter controller keeps nothing, but its key is still part of the tree.
    EXPECT_EQ (childOf (tree, "LevelMeterController").attributes_size(), 0);

    // Children in construction order under the root.
    std::vector<std::string_view> names;
    // childKeys() sorts its result, so the order of construction can only be seen from the list of
    // children itself.
    for (auto* child : p.main().getChildren())
        names.push_back (child->getName());
    EXPECT_EQ (names, (std::vector<std::string_view> { "TargetControllerBase", "SpectralAnalysisController",
                                                       "LevelMeterController", "PresetController" }));
}

TEST (ControllerTree, UnknownKeysBesideKnownOnesAreSkippedOnRestore)
{
    arvo::test::ProcessorFixture p;

    Tree restored;
    // Uses the same attribute name with another number: if the unknown node were applied to the
    // preset controller, 3 could turn up instead of 7.
    setAttribute (childOf (restored, "Unknown"), "selectedPresetIndex", 3);
    childOf (restored, "LevelMeterController");
    setAttribute (childOf (restored, "PresetController"), "selectedPresetIndex", 7);
    movra::StateTree handle (restored);
    p.main().restoreState (handle);

    // The index comes back as it was stored, read from the attributes the controller would save
    // next.
    EXPECT_EQ ((int) p.main().getPresetController().getStateAttributes()["selectedPresetIndex"], 7);
}
