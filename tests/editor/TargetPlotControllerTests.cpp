#include "EditorTestSupport.h"
#include "../zuvo_utilities/TemporaryHome.h"

#include <gtest/gtest.h>

#include <editor/targets/ReferenceTrackViewController.h>
#include <editor/targets/TargetPlotController.h>
#include <processing/ProcessingRequests.h>
#include <targets/ReferenceFileTarget.h>

#include <cmath>
#include <map>

using editortest::FakeProcessor;
using editortest::Root;

namespace
{
using TrackRequests = ReferenceTrackViewController::Requests;

/** The target controller connected to a fake processor whose curve and colour answers the test
    chooses; the zone is shown at -48 dB without a glide unless a test turns auto-follow on. */
class TargetPlotControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& requests = processor.memory.requests;
        requests.registerHandler (ProcessingRequests::getReferenceTargetLtas, "test",
                                  [this] (std::int32_t index) { return curves.at (index); });
        requests.registerHandler (ProcessingRequests::getReferenceTargetStd, "test",
                                  [this] (std::int32_t) { return tolerance; });
        requests.registerHandler (TrackRequests::getReferenceTrackColourArgb, "test",
                                  [this] (std::int32_t index) { return colours.at (index); });
        processor.parameters.hose_auto_follow_enabled.setValue (false);
    }

    bool connect() { return root.connectToProcessor (processor, {}); }

    SpectrumPlotData frame()
    {
        SpectrumPlotData data;
        target.prepare (data);
        return data;
    }

    static void setNormalise (bool on)
    {
        arvo::test::TemporaryHome::get();
        auto* preferences = zuvo::PreferencesManager::getInstance();
        preferences->initialise ("com.korvane.arvoquintel.editortests");
        preferences->setValue (ReferenceFileTarget::normalisePreferenceKey, on ? "true" : "false");
    }

    std::map<std::int32_t, std::vector<float>> curves { { -1, std::vector<float> (332, -20.0f) } };
    std::vector<float> tolerance = std::vector<float> (332, 3.0f);
    std::map<std::int32_t, std::int32_t> colours;

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    Root root { viewEndpoint };
    TargetPlotController target { root };
};
} // namespace

TEST_F (TargetPlotControllerTest, TheCorridorIsClampedToTheDisplayRangeThenShiftedSoItsMeanSitsAtTheZoneLevel)
{
    // Mean -20 dB everywhere, shown at -48: every edge moves by -28 after clamping.
    struct Case { std::size_t band; float tolerance, upper, lower; };
    const Case cases[] = {
        { 0, 3.0f, -45.0f, -51.0f },
        { 1, 30.0f, -28.0f, -78.0f },   // upper 10 clamps to 0
        { 2, 90.0f, -28.0f, -128.0f },  // lower -110 clamps to -100, then moves below the range
        { 3, 0.0f, -48.0f, -48.0f },
    };
    for (const auto& c : cases)
        tolerance[c.band] = c.tolerance;
    ASSERT_TRUE (connect());

    const auto plot = frame();
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (plot.zoneCurveA[c.band], c.upper) << "band " << c.band;
        EXPECT_FLOAT_EQ (plot.zoneCurveB[c.band], c.lower) << "band " << c.band;
    }

    // A new target whose mean lies above 0 dB in one band: the level is the unclamped mean.
    curves[-1][10] = 312.0f; // mean of the curve: -20 + 332/332 = -19
    processor.memory.requests.notify (ProcessingRequests::currentReferenceTargetUpdated.name, {});
    const auto moved = frame();
    EXPECT_FLOAT_EQ (moved.zoneCurveA[0], -17.0f - 29.0f);
    EXPECT_FLOAT_EQ (moved.zoneCurveA[10], 0.0f - 29.0f);

    // A reply of the wrong length is not used.
    curves[-1] = std::vector<float> (331, -60.0f);
    processor.memory.requests.notify (ProcessingRequests::currentReferenceTargetUpdated.name, {});
    EXPECT_FLOAT_EQ (frame().zoneCurveA[0], -46.0f);
}

TEST_F (TargetPlotControllerTest, TracksAreDrawnAtHalfOpacityAndNormalisedOnlyWhenThePreferenceSaysSo)
{
    colours = { { 0, (std::int32_t) 0xFF06B2C4u }, { 1, (std::int32_t) 0x12FF4D4Du } };
    curves[0] = std::vector<float> (332, -90.0f);
    curves[1] = std::vector<float> (332, -100.0f);
    curves[1][0] = 0.0f;
    setNormalise (false);
    processor.parameters.target_num_available_reference_tracks.setValue (2);
    ASSERT_TRUE (connect());

    // Everything below is shifted by -48 - -20 = -28 dB along with the corridor.
    const float loud = 20.0f * std::log10 (1.0f / (1.0f + 331.0e-5f));
    struct Case { const char* preference; float flatTrack, loudPeak, loudRest; };
    const Case cases[] = {
        { "false", -118.0f, -28.0f, -128.0f },
        { "true", 20.0f * std::log10 (1.0f / 332.0f) - 28.0f, loud - 28.0f, -128.0f }, // the rest sits on the floor
        { "yes", -118.0f, -28.0f, -128.0f },
    };
    for (const auto& c : cases)
    {
        zuvo::PreferencesManager::getInstance()->setValue (ReferenceFileTarget::normalisePreferenceKey, c.preference);
        // The preference is read at the next fetch.
        processor.memory.requests.notify (TrackRequests::referenceFileTargetsRestored.name, {});
        const auto plot = frame();
        SCOPED_TRACE (c.preference);
        EXPECT_NEAR (plot.tracks[0].curve[7], c.flatTrack, 1.0e-3f);
        EXPECT_NEAR (plot.tracks[1].curve[0], c.loudPeak, 1.0e-3f);
        EXPECT_NEAR (plot.tracks[1].curve[7], c.loudRest, 1.0e-3f);
        EXPECT_EQ ((std::uint32_t) plot.tracks[0].colour, 0x8006B2C4u);
        EXPECT_EQ ((std::uint32_t) plot.tracks[1].colour, 0x80FF4D4Du);
        for (std::size_t i = 2; i < numReferenceTracks; ++i)
        {
            EXPECT_EQ (plot.tracks[i].colour, 0);
            EXPECT_FLOAT_EQ (plot.tracks[i].curve[0], -128.0f);
        }
    }

    // A track removed: its slot empties. A spectrum of the wrong length keeps the slot's curve.
    curves[0] = std::vector<float> (10, -3.0f);
    processor.parameters.target_num_available_reference_tracks.setValue (1);
    const auto plot = frame();
    EXPECT_FLOAT_EQ (plot.tracks[0].curve[7], -118.0f);
    EXPECT_EQ ((std::uint32_t) plot.tracks[0].colour, 0x8006B2C4u);
    EXPECT_EQ (plot.tracks[1].colour, 0);
    EXPECT_FLOAT_EQ (plot.tracks[1].curve[0], -128.0f);
}

TEST_F (TargetPlotControllerTest, TheSelectionDecidesWhetherTheCorridorAndEachTrackAreShown)
{
    ASSERT_TRUE (connect());
    struct Case { bool useTracks; int selected; bool showTarget; std::uint32_t active; };
    const Case cases[] = {
        { false, 0, true, 0 },
        { false, 0b1000, true, 0 },      // a factory target hides the tracks
        { true, 0, false, 0 },
        { true, 0b1000, true, 0b1000 },
        { true, 0b10000101, true, 0b10000101 },
    };
    for (const auto& c : cases)
    {
        processor.parameters.target_selected_references_tracks.setValue (c.selected);
        processor.parameters.target_use_reference_tracks_reference.setValue (c.useTracks);
        const auto plot = frame();
        EXPECT_EQ (plot.zoneVisible, c.showTarget) << c.useTracks << " " << c.selected;
        for (std::size_t i = 0; i < numReferenceTracks; ++i)
            EXPECT_EQ (plot.tracks[i].visible, ((c.active >> i) & 1u) != 0) << c.useTracks << " " << c.selected << " track " << i;
    }
}

TEST_F (TargetPlotControllerTest, WithAutoFollowANewLevelGlidesInTwelveFramesAndARepeatDoesNotRestartIt)
{
    // Not connected: the zone level comes straight from the calls below.
    target.setTargetCurves (editortest::makeCurve (-20.0f), editortest::makeCurve (0.0f));
    target.setAutoFollow (true);
    target.setZoneLevel (-37.0f); // from -48: 11/12 dB a frame
    for (int step = 1; step <= 12; ++step)
    {
        if (step == 6)
            target.setZoneLevel (-37.0f);
        const auto level = frame().zoneCurveA[0];
        if (step < 12)
            ASSERT_NEAR (level, -48.0f + 11.0f * (float) step / 12.0f, 1.0e-4f) << "frame " << step;
        else
            ASSERT_EQ (level, -37.0f);
    }
    EXPECT_EQ (frame().zoneCurveA[0], -37.0f);

    // Without auto-follow the first frame shows the new level.
    target.setAutoFollow (false);
    target.setZoneLevel (-60.0f);
    EXPECT_EQ (frame().zoneCurveA[0], -60.0f);
}
