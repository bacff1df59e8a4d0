// Which target is current: the factory selection, the reference tracks and the four target
// parameters kept consistent, the track requests, and restores.
#include "TargetTestSupport.h"

#include <thread>

namespace
{
using arvo::test::makeTrack;
using arvo::test::TargetChangeCounter;
using arvo::test::TargetFixture;
using arvo::test::attributeOf;
using arvo::test::childOf;
using arvo::test::setAttribute;

// Adds through the target controller rather than into the slots directly, so the parameters
// follow: afterwards the tracks are switched on and their combination is current. Levels fall by 5
// dB per track, starting at -20.
void addTracks (TargetController& targets, std::initializer_list<const char*> titles)
{
    float level = -20.0f;
    for (auto* title : titles)
    {
        targets.addReferenceTarget (makeTrack (title, level));
        level -= 5.0f;
    }
}

// Asks the parameter's own conversion for the text, which is the way a selector gets it, instead
// of reading the table.
std::string factoryText (TargetFixture& p, int value)
{
    return p.link().getConversionModel<int> ("target_selected_factory_reference").convertToText (value).toString();
}
} // namespace

TEST (TargetController, FactoryNamesAreTheSelectorTexts)
{
    TargetFixture p;
    const auto& table = p.targets().getFactoryTargets();

    // Keys need not be contiguous, so the loop goes by what the table holds, and the gaps are
    // checked by hand below.
    for (const auto& [key, target] : table.data)
        EXPECT_EQ (factoryText (p, (int) key), std::string (target.getName())) << key;

    EXPECT_EQ (factoryText (p, 12), "R&B");
    EXPECT_EQ (factoryText (p, 16), "n/a");
    EXPECT_EQ (factoryText (p, 40), "n/a");
    EXPECT_EQ (p.currentName(), "Universal") << "the default value 0 selects the first target";
}

TEST (TargetController, FactoryParameterSelectsFromTheTable)
{
    TargetFixture p;
    TargetChangeCounter changes (p.targets());

    // Set on the message thread, a parameter takes effect before setValue returns, so no messages
    // have to be pumped before the checks.
    p.link().setValue ("target_selected_factory_reference", 10);
    EXPECT_TRUE (p.currentIsFactory (10));
    EXPECT_EQ (p.currentName(), "Podcast");
    EXPECT_EQ (changes.count, 1);

    // A value the table does not hold is ignored entirely.
    p.link().setValue ("target_selected_factory_reference", 20);
    // The key stays on the last valid choice, so it can be used to find a target in the table even
    // after such a value.
    EXPECT_EQ (p.targets().getSelectedFactoryKey(), 10u);
    EXPECT_TRUE (p.currentIsFactory (10));
    EXPECT_EQ (changes.count, 1);

    // So are negative keys and values of another type handed in directly.
    p.targets().setSelectedFactoryTarget (-1);
    // These calls go past the parameter. The integer parameter is given a float here, which must
    // be turned away by type and not converted to 2.
    p.targets().parameterValueChanged ("target_selected_factory_reference", movra::ParameterValue (2.0f));
    EXPECT_EQ (p.targets().getSelectedFactoryKey(), 10u);
    EXPECT_EQ (changes.count, 1);
}

TEST (TargetController, AddedTracksBecomeTheCurrentCombination)
{
    TargetFixture p;
    TargetChangeCounter changes (p.targets());

    p.targets().addReferenceTarget (makeTrack ("A", -20.0f));
    EXPECT_EQ (p.numTracks(), 1);
    EXPECT_TRUE (p.useTracks());
    // The three parameters that describe the tracks are written by the controller itself: their
    // number, the switch and the active set.
    EXPECT_EQ (p.activeSet(), 0b1);
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from A");
    // Several parameters changed, yet the listeners hear of one change, because there is one new
    // current target.
    EXPECT_EQ (changes.count, 1);

    // With the switch already on, the new combination becomes current all the same.
    p.targets().addReferenceTarget (makeTrack ("B", -30.0f));
    EXPECT_EQ (p.numTracks(), 2);
    EXPECT_EQ (p.activeSet(), 0b11);
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from A, B");
    // The switch was on already, so its value cannot announce this change; the new combination has
    // to be made current explicitly.
    EXPECT_EQ (changes.count, 2);

    EXPECT_TRUE (p.targets().hasReferenceTrackNamed ("B"));
    // Titles are compared exactly, case included, and the name of the combination does not count
    // as a held track.
    EXPECT_FALSE (p.targets().hasReferenceTrackNamed ("b"));
    EXPECT_FALSE (p.targets().hasReferenceTrackNamed ("Combined Target from A, B"));
    EXPECT_EQ (p.targets().getNumReferenceTracks(), 2u);

    // A held title and a ninth track are refused, each with its own answer, and change nothing.
    using Added = TargetController::TrackAdded;
    // The level differs from the held B, so the refusal rests on the title alone.
    EXPECT_EQ (p.targets().addReferenceTarget (makeTrack ("B", -10.0f)), Added::sameName);
    EXPECT_EQ (p.numTracks(), 2);
    for (const auto* title : { "C", "D", "E", "F", "G", "H" })
        EXPECT_EQ (p.targets().addReferenceTarget (makeTrack (title, -20.0f)), Added::added);
    EXPECT_EQ (p.targets().addReferenceTarget (makeTrack ("I", -20.0f)), Added::slotsFull);
    EXPECT_EQ (p.targets().getNumReferenceTracks(), 8u);
    // Two tracks at first and six more give eight changes; the two refusals add none.
    EXPECT_EQ (changes.count, 8);
}

TEST (TargetController, ParametersSwitchBetweenFactoryAndTracks)
{
    TargetFixture p;
    addTracks (p.targets(), { "A", "B", "C" });
    // Adding the tracks turned the switch on, and this choice has to turn it off again.
    p.link().setValue ("target_selected_factory_reference", 7);

    // Choosing a factory target while tracks are in use leaves the tracks.
    EXPECT_FALSE (p.useTracks());
    EXPECT_TRUE (p.currentIsFactory (7));

    // An active set switches to the tracks and combines exactly those.
    p.link().setValue ("target_selected_references_tracks", 0b101);
    EXPECT_TRUE (p.useTracks());
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from A, C");

    // An empty set switches back to the factory target.
    p.link().setValue ("target_selected_references_tracks", 0);
    EXPECT_FALSE (p.useTracks());
    EXPECT_TRUE (p.currentIsFactory (7));

    // Tracks wanted but none active: the current target stays whatever it was.
    TargetChangeCounter changes (p.targets());
    p.link().setValue ("target_use_reference_tracks_reference", true);
    EXPECT_TRUE (p.currentIsFactory (7));
    EXPECT_EQ (changes.count, 0);

    // The switch alone follows the parameter.
    p.link().setValue ("target_selected_references_tracks", 0b10);
    EXPECT_EQ (p.currentName(), "Combined Target from B");
    // The active set survives while the switch is off, which is why turning it on again below
    // brings back the same combination.
    p.link().setValue ("target_use_reference_tracks_reference", false);
    EXPECT_TRUE (p.currentIsFactory (7));
    p.link().setValue ("target_use_reference_tracks_reference", true);
    EXPECT_EQ (p.currentName(), "Combined Target from B");
}

TEST (TargetController, TracksWantedButNoneHeldSelectTheFactoryTarget)
{
    TargetFixture p;
    p.link().setValue ("target_selected_factory_reference", 3);
    // The active set is empty as well, as no track was ever added, so the factory choice must hold
    // with the switch on.
    p.link().setValue ("target_use_reference_tracks_reference", true);
    EXPECT_TRUE (p.currentIsFactory (3));
}

TEST (TargetController, UnloadingKeepsTheParametersConsistent)
{
    TargetFixture p;
    addTracks (p.targets(), { "A", "B", "C" });
    auto& requests = p.memory().requests;

    // Tracks are removed by slot. B leaves slot 1, C moves into it, and the active set 0b111
    // shrinks to 0b11.
    requests.notify (TargetController::unloadReferenceTrackRequest, 1);
    EXPECT_EQ (p.numTracks(), 2);
    EXPECT_EQ (p.activeSet(), 0b11);
    EXPECT_EQ (p.currentName(), "Combined Target from A, C");

    // An index without a track changes nothing.
    requests.notify (TargetController::unloadReferenceTrackRequest, 5);
    // The request carries a signed index, so a negative one can arrive and must not reach a slot.
    requests.notify (TargetController::unloadReferenceTrackRequest, -1);
    EXPECT_EQ (p.numTracks(), 2);

    requests.notify (TargetController::unloadReferenceTrackRequest, 0);
    // Slot 0 again: after the first removal C has moved down into it.
    requests.notify (TargetController::unloadReferenceTrackRequest, 0);
    EXPECT_EQ (p.numTracks(), 0);
    EXPECT_EQ (p.activeSet(), 0);
    // With the last track gone the controller clears the active set and the switch itself. The
    // factory key was not touched in this test, so its default 0 becomes current.
    EXPECT_FALSE (p.useTracks());
    EXPECT_TRUE (p.currentIsFactory (0));
}

TEST (TargetController, RemovingAnInactiveTrackNeverLeavesTheCurrentTargetBehind)
{
    // The active set stays the same, so no parameter changes: the rebuilt combination must still
    // become the current target, and the old one must not be used any more.
    TargetFixture p;
    addTracks (p.targets(), { "A", "B", "C" });
    p.link().setValue ("target_selected_references_tracks", 0b001);
    TargetChangeCounter changes (p.targets());

    // C sits in slot 2 and is inactive. Removing it takes away a bit that was already clear, so
    // 0b001 stays 0b001.
    p.targets().removeCustomTarget (2);
    EXPECT_EQ (p.activeSet(), 0b001);
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from A");
    // The name is the same before and after, so only this count shows that listeners were told
    // about the new object.
    EXPECT_EQ (changes.count, 1);
}

TEST (TargetController, TrackRequestsAnswerForSlotsAndTheCombination)
{
    TargetFixture p;
    addTracks (p.targets(), { "First", "Second" });
    auto& requests = p.memory().requests;

    EXPECT_EQ (requests.request (TargetController::getReferenceTrackDisplayNameRequest, 1), "Second");
    // Colours travel as signed 32-bit values, so the expected ARGB value needs the cast before the
    // two can be compared.
    EXPECT_EQ (requests.request (TargetController::getReferenceTrackColourRequest, 0), (std::int32_t) 0xFF06B2C4u);
    EXPECT_EQ (requests.request (TargetController::getReferenceTrackColourRequest, 1), (std::int32_t) 0xFFFF4D4Du);

    // The first empty slot, an index past the eight slots and a negative one are answered alike,
    // with the combination.
    for (int index : { 2, 9, -1 })
    {
        EXPECT_EQ (requests.request (TargetController::getReferenceTrackDisplayNameRequest, index), "Combined Target from First, Second") << index;
        // The combination has the colour 0xFFFFFFFF, which reads as -1 once signed.
        EXPECT_EQ (requests.request (TargetController::getReferenceTrackColourRequest, index), -1) << index;
    }

    // A payload of the wrong type is not converted. The exception passes through the request to
    // the caller, and the count below shows that nothing was removed on the way.
    EXPECT_THROW (requests.request ("get_reference_track_display_name", movra::makeValue (1.0f)), std::bad_variant_access);
    EXPECT_THROW (requests.notify ("unload_reference_track", movra::makeValue (std::string ("0"))), std::bad_variant_access);
    EXPECT_EQ (p.numTracks(), 2);
}

TEST (TargetController, RestoreReselectsAndAlwaysNotifies)
{
    TargetFixture source;
    addTracks (source.targets(), { "A", "B" });
    const auto attributes = source.targets().getStateAttributes();

    // Factory current before and after: told once.
    TargetFixture p;
    TargetChangeCounter changes (p.targets());
    // The tracks come back, but these attributes do not make them current: p keeps its own
    // selection, here factory key 0.
    p.targets().restoreStateAttributes (attributes);
    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (p.currentIsFactory (0));
    EXPECT_EQ (p.targets().getNumReferenceTracks(), 2u);

    // The combination current: it is rebuilt, so it changes and each listener is told twice.
    p.link().setValue ("target_selected_references_tracks", 0b11);
    ASSERT_TRUE (p.currentIsCombined());
    // Drops the changes counted so far, including the one from the switch just made.
    changes.count = 0;
    p.targets().restoreStateAttributes (attributes);
    EXPECT_EQ (changes.count, 2);
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from A, B");
}

TEST (TargetController, ControllerTreeRestoreAppliesTheTracksTwiceAndStaysSound)
{
    TargetFixture source;
    addTracks (source.targets(), { "A", "B", "C" });
    auto saved = movra::StateTree::createRoot();
    source.main().saveState (saved);
    auto& node = childOf (saved.getNode(), "TargetControllerBase");
    // The same three tracks are saved twice, once on the controller's node and once on its
    // child's. That is why the restore below applies them two times.
    ASSERT_EQ (attributeOf (node, "referenceFileTargets").size(), 3);
    ASSERT_EQ (attributeOf (childOf (node, "ReferenceFileTargetsController"), "referenceFileTargets").size(), 3);

    TargetFixture p;
    // Makes a combination current before the restore, so the test covers a current target that is
    // replaced while in use.
    addTracks (p.targets(), { "X" });
    ASSERT_TRUE (p.currentIsCombined());
    arvo::test::NotificationCounter restored (p.memory().requests, "reference_file_targets_restored");
    TargetChangeCounter changes (p.targets());

    p.main().restoreState (saved);
    EXPECT_EQ (restored.count, 2) << "once through the target controller, once as its child";
    // At least one change for each application. The exact number is left open, since it depends on
    // how the rest of the tree is restored.
    EXPECT_GE (changes.count, 2);
    // Three, not four or six: each application replaces the held tracks instead of adding to them,
    // so X goes too.
    EXPECT_EQ (p.targets().getNumReferenceTracks(), 3u);
    EXPECT_TRUE (p.currentIsCombined()) << "the current target is the combination the second application built";
}

TEST (TargetController, HostileStateRestoresWithoutACrash)
{
    juce::Array<juce::var> mean331, mean332;
    for (int b = 0; b < 332; ++b)
        mean332.add (-30.0);
    // juce::Array copies its elements, so shortening mean331 leaves mean332 whole for the tracks
    // that need it.
    mean331 = mean332;
    mean331.removeLast();

    // The tolerance is complete in every track; a fault can lie only in the colour or the mean.
    const auto track = [&] (const juce::String& title, int colour, const juce::Array<juce::var>& mean)
    {
        return juce::var (juce::Array<juce::var> { zuvo::Serializable::makeVersionTag (1), colour, -1, title, mean, mean332 });
    };

    juce::Array<juce::var> nine;
    for (int i = 0; i < 9; ++i)
        nine.add (track ("T" + juce::String (i), i, mean332));

    const juce::var states[] = {
        juce::var ("not an array"),
        juce::var (nine),
        juce::var (juce::Array<juce::var> { track ("short", 0, mean331), track ("ok", 1, mean332) }),
        juce::var (juce::Array<juce::var> { track ("colour 12", 12, mean332) }),
    };
    // Starting from one held track: a value that is no list keeps it, nine tracks fill the eight
    // slots, the short curve is skipped and "ok" remains. The lone track with colour 12 leaves
    // none, because the list itself was valid and replaced what was held.
    const std::size_t expectedTracks[] = { 1, 8, 1, 0 };

    for (std::size_t i = 0; i < std::size (states); ++i)
    {
        TargetFixture p;
        addTracks (p.targets(), { "held" });

        movra::detail::state::Tree tree;
        // The tree is put together by hand, as saveState would write only well-formed tracks. Both
        // nodes get the same value, so the second application meets it as well.
        auto& node = childOf (tree, "TargetControllerBase");
        setAttribute (node, "referenceFileTargets", states[i]);
        setAttribute (childOf (node, "ReferenceFileTargetsController"), "referenceFileTargets", states[i]);
        movra::StateTree handle (tree);
        EXPECT_NO_THROW (p.main().restoreState (handle)) << i;

        // Counted through the target controller and through the slots, which must agree after a
        // partial restore.
        EXPECT_EQ (p.targets().getNumReferenceTracks(), expectedTracks[i]) << i;
        EXPECT_EQ (p.tracks().getNumTargets(), expectedTracks[i]) << i;

        // Every reader still finds live targets.
        EXPECT_FALSE (p.currentName().empty()) << i;
        // Runs from one below the slots to one past them, so held, empty and outside indices are
        // all asked for.
        for (int index = -1; index < 9; ++index)
            EXPECT_FALSE (p.memory().requests.request (TargetController::getReferenceTrackDisplayNameRequest, index).empty());
    }
}

TEST (TargetController, ChangesFromOtherThreadsApplyOnTheMessageThreadInOrder)
{
    TargetFixture p;
    addTracks (p.targets(), { "A" });
    ASSERT_TRUE (p.currentIsCombined());

    // As host automation does: the factory selection, then the switch back to the tracks.
    std::thread automation ([&]
    {
        p.link().setValue ("target_selected_factory_reference", 5);
        p.link().setValue ("target_use_reference_tracks_reference", false);
        p.link().setValue ("target_selected_factory_reference", 9);
    });
    // Joined before any message is pumped, so the three writes are complete and the check that
    // follows sees the state before any of them applied.
    automation.join();

    EXPECT_TRUE (p.currentIsCombined()) << "nothing changes off the message thread";
    // The pump lets the waiting changes run. The last write wins, so key 9 becomes current and not
    // 5.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return p.currentIsFactory (9); }));
    EXPECT_EQ (p.targets().getSelectedFactoryKey(), 9u);
    EXPECT_FALSE (p.useTracks());

    std::thread back ([&] { p.link().setValue ("target_use_reference_tracks_reference", true); });
    back.join();
    // The switch alone brings the combination back, because track A is still held and active.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return p.currentIsCombined(); }));
}

TEST (TargetController, RestoreOnTheHostThreadIsSerialisedWithReaders)
{
    TargetFixture source;
    addTracks (source.targets(), { "A", "B", "C", "D" });
    // Taken once and only read afterwards, so the host thread can restore from it again and again
    // without a lock in the test.
    const auto attributes = source.targets().getStateAttributes();

    TargetFixture p;
    addTracks (p.targets(), { "X", "Y" });
    // Atomic because the host thread sets it while the message thread polls it.
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
            p.targets().restoreStateAttributes (attributes);
        done = true;
    });

    // Meanwhile the message thread reads the current target and the slots.
    float sum = 0.0f;
    while (! done)
    {
        // The value is taken out inside the callback and returned as a float. No reference to a
        // target is kept, as the next restore may replace that target at any moment.
        sum += p.targets().readCurrentTarget ([] (const Target& t) { return t.ltas[10]; });
        // Covers the slots and, through -1, the combination, so these reads too cross the
        // restores.
        for (int index = -1; index < 8; ++index)
            sum += (float) p.memory().requests.request (TargetController::getReferenceTrackDisplayNameRequest, index).size();
    }
    host.join();
    // Runs whatever the restores left for the message thread before the final state is checked.
    arvo::test::pumpMessages (50);

    EXPECT_TRUE (std::isfinite (sum));
    EXPECT_EQ (p.targets().getNumReferenceTracks(), 4u);
    // X and Y had made a combination current. It must still be one, now built from the restored
    // tracks.
    EXPECT_TRUE (p.currentIsCombined());
}

TEST (TargetController, HostStateCarriesTracksAndSelection)
{
    TargetFixture source;
    addTracks (source.targets(), { "A", "B", "C" });
    // Leaves A out, so the saved selection differs from the one that adding three tracks would
    // give by itself.
    source.link().setValue ("target_selected_references_tracks", 0b110);
    juce::MemoryBlock state;
    source.processor->getStateInformation (state);

    TargetFixture p;
    p.processor->setStateInformation (state.getData(), (int) state.getSize());
    // Gives work posted to the message thread by the restore a chance to run before the parameters
    // and the current target are read.
    arvo::test::pumpMessages (50);

    EXPECT_EQ (p.targets().getNumReferenceTracks(), 3u);
    EXPECT_EQ (p.numTracks(), 3);
    EXPECT_EQ (p.activeSet(), 0b110);
    EXPECT_TRUE (p.useTracks());
    EXPECT_TRUE (p.currentIsCombined());
    EXPECT_EQ (p.currentName(), "Combined Target from B, C");
    // Slot 2 holds C, which got colour 2 when it was added. The colour has to come through the
    // host's state along with the track.
    EXPECT_EQ (p.memory().requests.request (TargetController::getReferenceTrackColourRequest, 2), (std::int32_t) 0xFF9B58DBu);

    // The analysis compares against it.
    EXPECT_EQ (p.model().getTargetMeanAtResolution(),
               p.targets().readCurrentTarget ([&] (const Target& t) { return p.spectral().getCurveAtResolution (t.ltas); }));
}

TEST (TargetController, RestoreOnTheHostThreadTellsTheViewsOnTheMessageThread)
{
    TargetFixture source;
    addTracks (source.targets(), { "A", "B" });
    const auto attributes = source.targets().getStateAttributes();

    TargetFixture p;
    auto& requests = p.memory().requests;
    std::atomic<bool> done { false };
    // A plain vector without a lock. That works as long as the listener runs on the message
    // thread, which is exactly what the test demands.
    std::vector<std::thread::id> heardOn;
    requests.registerListener (TargetController::referenceTargetsRestoredId, "recorder",
                               [&] (const movra::Value&) { heardOn.push_back (std::this_thread::get_id()); });

    std::thread host ([&] {
        for (int i = 0; i < 300; ++i)
            p.targets().restoreStateAttributes (attributes);
        done = true;
    });

    // Meanwhile views connect and disconnect on the message thread.
    for (int round = 0; ! done; ++round)
    {
        const auto owner = "view" + std::to_string (round % 5);
        requests.registerListener (TargetController::referenceTargetsRestoredId, owner, [] (const movra::Value&) {});
        requests.unregisterListener (TargetController::referenceTargetsRestoredId, owner);
    }
    host.join();
    // Checked after the join and before any message is pumped, so the notices can at most be
    // waiting.
    EXPECT_TRUE (heardOn.empty()) << "nothing is told on the host's thread";

    // At least one notice is required, not 300: how many restores share one is left open.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! heardOn.empty(); }));
    for (const auto& id : heardOn)
        EXPECT_EQ (id, std::this_thread::get_id());
    // The listener refers to heardOn, which is destroyed before p, so it must not stay registered
    // until then.
    requests.unregisterListener (TargetController::referenceTargetsRestoredId, "recorder");
}

TEST (TargetController, WritesFromOtherThreadsEndAsTheSameWritesOnTheMessageThread)
{
    // Host automation and state restores write the target parameters on their own thread; the
    // cascades (a factory choice leaves the tracks, an active set decides the switch) must give
    // the end state of the writes applied in order, whenever the message thread catches up.
    using Write = std::pair<const char*, int>;
    // The writes are applied in the order given, and useTracks is the switch expected after the
    // last one. Values are ints, with 0 and 1 standing for the switch.
    struct Case
    {
        const char* name;
        std::vector<Write> writes;
        bool useTracks;
    };
    // Each case ends differently if the order is lost. In "restore order", 7 leaves the tracks,
    // the active set 1 switches them on and the final 0 turns them off. Swapping the last two
    // writes would end with the switch on. In "empty set, then tracks" the switch stays on
    // although no track is active.
    const Case cases[] = {
        { "factory, then tracks", { { "target_selected_factory_reference", 5 }, { "target_use_reference_tracks_reference", 1 } }, true },
        { "tracks, then factory", { { "target_use_reference_tracks_reference", 1 }, { "target_selected_factory_reference", 9 } }, false },
        { "factory, then the active set", { { "target_selected_factory_reference", 3 }, { "target_selected_references_tracks", 0 }, { "target_selected_references_tracks", 1 } }, true },
        { "empty set, then tracks", { { "target_selected_references_tracks", 0 }, { "target_use_reference_tracks_reference", 1 } }, true },
        { "restore order", { { "target_selected_factory_reference", 7 }, { "target_selected_references_tracks", 1 }, { "target_use_reference_tracks_reference", 0 } }, false },
    };

    // Every run starts from a fresh fixture holding one active track. The fixture is returned on
    // the heap, so both runs are alive when they are compared.
    const auto run = [] (const Case& c, bool onAnotherThread) {
        auto p = std::make_unique<TargetFixture>();
        addTracks (p->targets(), { "A" });
        const auto write = [&] {
            for (const auto& [id, value] : c.writes)
            {
                // The switch is a bool parameter and the others are int, so the value must be
                // handed over in the matching type.
                if (std::string_view (id) == "target_use_reference_tracks_reference")
                    p->link().setValue (id, value != 0);
                else
                    p->link().setValue (id, value);
            }
        };
        // The thread is joined straight away. The writes do not overlap with the message thread,
        // so the comparison is about order, not about a race.
        if (onAnotherThread)
            std::thread (write).join();
        else
            write();
        // The message thread catches up only now, after every write.
        arvo::test::pumpMessages (30);
        // Both runs pump for the same time, including the one that wrote on the message thread, so
        // the thread of the writes remains the only difference.
        return p;
    };

    for (const auto& c : cases)
    {
        const auto inOrder = run (c, false);
        const auto elsewhere = run (c, true);
        // The switch is compared with a fixed expectation in both runs. Comparing the runs only
        // with each other would pass if both were wrong in the same way.
        EXPECT_EQ (inOrder->useTracks(), c.useTracks) << c.name;
        EXPECT_EQ (elsewhere->useTracks(), c.useTracks) << c.name;
        EXPECT_EQ (elsewhere->activeSet(), inOrder->activeSet()) << c.name;
        EXPECT_EQ (elsewhere->targets().getSelectedFactoryKey(), inOrder->targets().getSelectedFactoryKey()) << c.name;
        EXPECT_EQ (elsewhere->currentName(), inOrder->currentName()) << c.name;
    }
}
