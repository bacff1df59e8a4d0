// The held reference tracks: slots, active set, colours, the combination and their state.
#include "TargetTestSupport.h"

namespace
{
using arvo::test::makeTrack;
using arvo::test::NotificationCounter;
using arvo::test::TargetFixture;

// Colours by colour index, as ARGB. A track's colour index need not be its slot: the two drift
// apart once a track has been removed.
constexpr std::uint32_t colours[] = { 0xFF06B2C4u, 0xFFFF4D4Du, 0xFF9B58DBu, 0xFFF28853u,
                                      0xFF32A2E5u, 0xFFF2BD53u, 0xFF6976D3u, 0xFFD554A4u };

std::string titleOf (const ReferenceFileTarget& target)
{
    return target.title.toStdString();
}

/** Adds tracks named by single letters, at -20, -30, -40 ... dB. */
void addTracks (ReferenceFileTargetsController& tracks, const std::string& names)
{
    float level = -20.0f;
    for (auto c : names)
    {
        tracks.addTarget (makeTrack (juce::String::charToString (c), level));
        level -= 10.0f;
    }
}

// The stored colour is -1 whatever the index says, so a restored track can show the right colour
// only if it was looked up from the index. curveLength shortens the mean alone.
juce::var storedTrack (const juce::String& title, int colourIndex, int curveLength = 332)
{
    juce::Array<juce::var> mean, tolerance;
    for (int b = 0; b < curveLength; ++b)
        mean.add (-30.0);
    for (int b = 0; b < 332; ++b)
        tolerance.add (3.0);
    return juce::Array<juce::var> { zuvo::Serializable::makeVersionTag (1), colourIndex, -1, title, mean, tolerance };
}

// The mask 255 claims that every one of the eight colours is taken, whatever the tracks hold.
// Tests can thus tell whether the used colours are worked out from the restored tracks or copied
// from the state.
juce::NamedValueSet stateOf (const juce::var& storedTracks)
{
    juce::NamedValueSet attributes;
    attributes.set ("referenceFileTargets", storedTracks);
    attributes.set ("referenceFileUsedColours", 255);
    return attributes;
}
} // namespace

TEST (ReferenceFileTargetsController, AddsActiveTracksWithTheLowestFreeColour)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from") << "a combination exists from the start";
    EXPECT_FALSE (tracks.hasAnyTarget());

    // The result is the active set after the addition, with bit i standing for slot i. A new track
    // is switched on at once.
    EXPECT_EQ (tracks.addTarget (makeTrack ("A", -20.0f)), 0b1u);
    EXPECT_EQ (tracks.addTarget (makeTrack ("B", -30.0f)), 0b11u);
    EXPECT_EQ (tracks.addTarget (makeTrack ("C", -40.0f)), 0b111u);

    EXPECT_EQ (tracks.getNumTargets(), 3u);
    EXPECT_EQ (tracks.getNumActiveTracks(), 3);
    // This mask counts by colour index, not by slot. The two agree here because nothing has been
    // removed yet.
    EXPECT_EQ (tracks.getUsedColours(), 0b111u);
    for (std::uint64_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tracks.getTarget (i).colourIndex, (int) i);
        EXPECT_EQ (tracks.getTarget (i).colourARGB, colours[i]);
    }

    const auto& combined = tracks.getCombinedTarget();
    EXPECT_EQ (titleOf (combined), "Combined Target from A, B, C");
    EXPECT_FLOAT_EQ (combined.ltas[100], -30.0f) << "envelope -43 .. -17 dB";
    EXPECT_FLOAT_EQ (combined.std[100], 13.0f);

    // An empty slot and any index outside the slots give the combination.
    for (std::uint64_t index : { (std::uint64_t) 3, (std::uint64_t) 8, ~std::uint64_t { 0 } })
        EXPECT_EQ (&tracks.getTarget (index), &combined) << index;
}

TEST (ReferenceFileTargetsController, RemovingClosesUpAndFreesTheColour)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    addTracks (tracks, "ABC");
    // Bit 1 is off, so B is held but left out of the combination.
    tracks.setActiveTracks (0b101);
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from A, C");

    // Bit 1 drops out and the bits above it move down by one, along with the tracks: 0b101 becomes
    // 0b011.
    EXPECT_EQ (tracks.removeTarget (1), 0b011u) << "the old track 2 moved to slot 1 with its active flag";
    EXPECT_EQ (tracks.getNumTargets(), 2u);
    EXPECT_EQ (titleOf (tracks.getTarget (1)), "C");
    EXPECT_EQ (tracks.getTarget (1).colourIndex, 2) << "tracks keep their colours";
    EXPECT_EQ (tracks.getUsedColours(), 0b101u);
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from A, C");

    // The freed colour is the first one handed out again.
    tracks.addTarget (makeTrack ("D", -25.0f));
    // Slot and colour part here: D goes into slot 2, the first empty one, but gets colour 1, which
    // B gave back.
    EXPECT_EQ (tracks.getTarget (2).colourIndex, 1);
    EXPECT_EQ (tracks.getTarget (2).colourARGB, 0xFFFF4D4Du);
    EXPECT_EQ (tracks.getActiveTracks(), 0b111u);
}

TEST (ReferenceFileTargetsController, RemovalsThatFindNoTrackChangeNothing)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    addTracks (tracks, "ABC");
    tracks.setActiveTracks (0b110);
    // Kept as an address, so that a rebuild would show even if it gave the same name and values.
    const auto* combined = &tracks.getCombinedTarget();

    // An empty slot, the first index past the slots, and -1 as it looks after conversion to
    // unsigned, the largest 64-bit value.
    for (std::uint64_t index : { (std::uint64_t) 5, (std::uint64_t) 8, static_cast<std::uint64_t> (std::int64_t { -1 }) })
    {
        EXPECT_EQ (tracks.removeTarget (index), 0b110u) << index;
        EXPECT_EQ (tracks.getNumTargets(), 3u);
        EXPECT_EQ (&tracks.getCombinedTarget(), combined) << "no rebuild";
    }

    // Removing the only track leaves the last combination in place.
    TargetFixture q;
    q.tracks().addTarget (makeTrack ("Only", -20.0f));
    const auto* last = &q.tracks().getCombinedTarget();
    // With no active track left nothing new is built, so the object readers had before stays the
    // current combination.
    EXPECT_EQ (q.tracks().removeTarget (0), 0u);
    EXPECT_EQ (q.tracks().getNumTargets(), 0u);
    EXPECT_FALSE (q.tracks().hasAnyTarget());
    EXPECT_EQ (&q.tracks().getCombinedTarget(), last);
    EXPECT_EQ (titleOf (*last), "Combined Target from Only");
    EXPECT_EQ (q.tracks().getUsedColours(), 0u);
}

TEST (ReferenceFileTargetsController, ANinthTrackIsRefusedAndStaysWithTheCaller)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    addTracks (tracks, "ABCDEFGH");
    EXPECT_EQ (tracks.getUsedColours(), 0xFFu);

    auto ninth = makeTrack ("I", -20.0f);
    // std::move only permits the move. The controller must leave the pointer alone when it
    // refuses, so the caller still owns the track and can use it.
    EXPECT_EQ (tracks.addTarget (std::move (ninth)), 0xFFu);
    ASSERT_NE (ninth, nullptr);
    // No colour was handed out before the refusal.
    EXPECT_EQ (ninth->colourIndex, -1);
    EXPECT_EQ (tracks.getNumTargets(), 8u);
}

TEST (ReferenceFileTargetsController, ActiveSetRebuildsOnlyWhenItChanges)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    addTracks (tracks, "AB");
    const auto* before = &tracks.getCombinedTarget();

    tracks.setActiveTracks (0b11);
    // Both tracks were switched on when added, so 0b11 is no change and the same object stays.
    EXPECT_EQ (&tracks.getCombinedTarget(), before);

    tracks.setActiveTracks (0b10);
    // Only the addresses are compared; the old one may no longer point to a live target and must
    // not be read.
    EXPECT_NE (&tracks.getCombinedTarget(), before);
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from B");
    EXPECT_EQ (tracks.getNumActiveTracks(), 1);

    // An empty set is stored but builds nothing.
    const auto* onlyB = &tracks.getCombinedTarget();
    // Like removing the last track, this leaves the previous combination standing, so
    // getCombinedTarget still has something to return.
    tracks.setActiveTracks (0);
    EXPECT_EQ (tracks.getActiveTracks(), 0u);
    EXPECT_EQ (&tracks.getCombinedTarget(), onlyB);
}

TEST (ReferenceFileTargetsController, StateRoundTripAndRestoredNotice)
{
    TargetFixture source;
    addTracks (source.tracks(), "ABC");
    // Removing A makes slots and colours differ: B and C now sit in slots 0 and 1 with colours 1
    // and 2, hence the mask 0b110. A restore that numbered colours by slot would fail below.
    source.tracks().removeTarget (0);
    const auto attributes = source.tracks().getStateAttributes();
    ASSERT_EQ (attributes["referenceFileTargets"].size(), 2);
    EXPECT_EQ ((int) attributes["referenceFileUsedColours"], 0b110);

    TargetFixture target;
    NotificationCounter restored (target.memory().requests, "reference_file_targets_restored");
    // Set while no track is held. The restore does not reset this mask but uses it to choose which
    // of the restored slots to combine.
    target.tracks().setActiveTracks (0b11);
    target.tracks().restoreStateAttributes (attributes);

    EXPECT_EQ (restored.count, 1);
    auto& tracks = target.tracks();
    ASSERT_EQ (tracks.getNumTargets(), 2u);
    for (std::uint64_t i = 0; i < 2; ++i)
    {
        const auto& original = source.tracks().getTarget (i);
        EXPECT_EQ (titleOf (tracks.getTarget (i)), titleOf (original));
        EXPECT_EQ (tracks.getTarget (i).ltas, original.ltas);
        EXPECT_EQ (tracks.getTarget (i).colourIndex, original.colourIndex);
        EXPECT_EQ (tracks.getTarget (i).colourARGB, original.colourARGB);
    }
    EXPECT_EQ (tracks.getUsedColours(), 0b110u);
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from B, C") << "rebuilt with the active set held";

    // An empty list empties every slot and yields the empty combination.
    tracks.restoreStateAttributes (stateOf (juce::Array<juce::var>()));
    // An empty list is a valid state and is announced like any other.
    EXPECT_EQ (restored.count, 2);
    EXPECT_EQ (tracks.getNumTargets(), 0u);
    EXPECT_FALSE (tracks.hasAnyTarget());
    // Unlike removing the last track, restoring an empty list does replace the combination.
    EXPECT_EQ (titleOf (tracks.getCombinedTarget()), "Combined Target from");
}

TEST (ReferenceFileTargetsController, HostileStatesRestoreOnlyWellFormedTracks)
{
    TargetFixture p;
    auto& tracks = p.tracks();
    addTracks (tracks, "AB");

    // Not an array, or no attribute at all: nothing is restored and the tracks stay.
    for (const auto& attributes : { stateOf ("not an array"), stateOf (42), juce::NamedValueSet() })
    {
        // A state that is not a list must be told apart from an empty list, which would clear the
        // slots.
        EXPECT_NO_THROW (tracks.restoreStateAttributes (attributes));
        EXPECT_EQ (tracks.getNumTargets(), 2u);
    }

    // Nine tracks: eight are taken.
    juce::Array<juce::var> nine;
    // The ninth entry asks for no colour, so it is well formed and is left out for want of a slot
    // alone.
    for (int i = 0; i < 9; ++i)
        nine.add (storedTrack ("T" + juce::String (i), i < 8 ? i : -1));
    tracks.restoreStateAttributes (stateOf (nine));
    EXPECT_EQ (tracks.getNumTargets(), 8u);
    EXPECT_EQ (titleOf (tracks.getTarget (7)), "T7");

    // Broken entries are skipped, the count matches what was restored and colours stay sound.
    juce::Array<juce::var> mixed {
        storedTrack ("short curve", 0, 331),
        storedTrack ("good", 3),
        storedTrack ("colour 12", 12),
        juce::var ("not a track"),
        storedTrack ("same colour", 3),
        storedTrack ("no colour", -1),
    };
    tracks.restoreStateAttributes (stateOf (mixed));
    // Of the six, the short curve, colour 12 and the plain string are dropped. The other three
    // close up into slots 0 to 2 without gaps.
    ASSERT_EQ (tracks.getNumTargets(), 3u);
    EXPECT_EQ (titleOf (tracks.getTarget (0)), "good");
    EXPECT_EQ (tracks.getTarget (0).colourIndex, 3);
    EXPECT_EQ (tracks.getTarget (0).colourARGB, 0xFFF28853u) << "a colour comes from its index";
    EXPECT_EQ (titleOf (tracks.getTarget (1)), "same colour");
    EXPECT_EQ (tracks.getTarget (1).colourIndex, 0) << "a colour another track holds is replaced by the lowest free one";
    // A stored -1 is kept rather than replaced by a free colour, and it takes no bit in the mask.
    EXPECT_EQ (tracks.getTarget (2).colourIndex, -1);
    // Colours 0 and 3, worked out from the tracks; the stored 255 has no say.
    EXPECT_EQ (tracks.getUsedColours(), 0b1001u);
    EXPECT_EQ (&tracks.getTarget (3), &tracks.getCombinedTarget());

    // The next track takes the lowest colour left.
    tracks.addTarget (makeTrack ("new", -20.0f));
    EXPECT_EQ (tracks.getTarget (3).colourIndex, 1);
}
