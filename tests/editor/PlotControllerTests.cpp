/*
 * Exercises PlotController from incoming packets to the DisplayFrame that prepareFrame returns.
 * Packets come either through the fake processor's streams, which deliver on another thread and
 * need connect() and polling, or by direct receive calls, which count for the next frame. A call
 * to prepareFrame also advances the smoothers by one step, so many expected numbers depend on how
 * many frames were prepared before. Later tests save and restore the shown state, refuse bad
 * states, destroy controllers during delivery and derive the target corridor from request handlers
 * and a resource.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <processing/ProcessingRequests.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using editortest::FakeProcessor;
using editortest::Root;

namespace
{
// Members are destroyed in reverse order, so the controller goes before the root it was built on,
// and the root before the endpoint and processor. The controller is held by pointer so that a test
// can destroy and rebuild it.
class PlotControllerTest : public ::testing::Test
{
protected:
    bool connect() { return root.connectToProcessor (processor, {}); }

    /** Frames until the predicate holds (packets arrive on the delivery thread). */
    bool frameUntil (const std::function<bool (const DisplayFrame&)>& predicate)
    {
        // A poll prepares a frame, so waiting also moves the smoothers on by an unknown number of
        // steps; checks made afterwards can't count frames.
        return arvo::test::pumpUntil ([&] { return predicate (controller->prepareFrame()); });
    }

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    Root root { viewEndpoint };
    std::unique_ptr<PlotController> controller = std::make_unique<PlotController> (root);
};

// A failed ASSERT leaves just this helper, at the first value that is off; the calling test goes
// on.
void expectAll (const DisplayCurve& curve, float expected, float tolerance = 1.0e-3f)
{
    for (auto value : curve)
        ASSERT_NEAR (value, expected, tolerance);
}
} // namespace

TEST_F (PlotControllerTest, FirstFrameWithoutProcessorShowsTheInitialRecordsThroughOneSmoothingStep)
{
    const auto& frame = controller->prepareFrame();

    expectAll (frame.spectrum.curve1, -63.9f);  // 0.9 of the way from -99 to -60
    expectAll (frame.spectrum.curve2, -83.4f);  // 0.4 of the way
    expectAll (frame.spectrum.curve3, 95.04f);  // 0.04 of the way to 0, negated
    for (const auto* group : { &frame.levels.rms, &frame.levels.peak, &frame.levels.peakHold })
        for (auto level : *group)
            EXPECT_EQ (level, -100.0f);
    for (auto figure : frame.stereo)
        EXPECT_EQ (figure, 0.0f);
    EXPECT_FALSE (frame.plotData.zoneVisible);
    for (const auto& track : frame.plotData.tracks)
        EXPECT_FALSE (track.visible);
    EXPECT_EQ (frame.qualityData.size(), 5u);

    // Later frames approach the initial curves.
    for (int i = 0; i < 200; ++i)
        controller->prepareFrame();
    expectAll (controller->prepareFrame().spectrum.curve1, -60.0f, 0.01f);
    expectAll (controller->prepareFrame().spectrum.curve2, -60.0f, 0.01f);
}

TEST_F (PlotControllerTest, PacketsFromTheStreamsReachTheFrame)
{
    ASSERT_TRUE (connect());
    ASSERT_TRUE (processor.memory.stream.hasSubscribers (movra::StreamIds::magnitudes));

    ASSERT_TRUE (processor.writeConstant (movra::StreamIds::meterLevels, -12.0f));
    ASSERT_TRUE (processor.writeConstant (movra::StreamIds::magnitudes, -30.0f));
    // Flags: exactly 0.5 is not set, 0.51 is.
    ASSERT_TRUE (processor.write (movra::StreamIds::bandQuality, [] (movra::WriteChannels& c)
    {
        const float flags[3] = { 0.5f, 0.51f, 1.0f };
        for (std::size_t r = 0; r < 3; ++r)
        {
            c[r][0] = -20.0f - (float) r;
            c[r][1] = -24.0f;
            c[r][2] = 2.0f;
            c[r][3] = flags[r];
        }
    }));
    // A width range that ends before it starts: (0.5, 0.3) on the lows.
    ASSERT_TRUE (processor.write (movra::StreamIds::stereoProperties, [] (movra::WriteChannels& c)
    {
        for (std::size_t i = 0; i < 12; ++i)
            c[0][i] = 0.0f;
        c[0][4] = 0.5f;
        c[0][5] = 0.3f;
    }));

    // The streams deliver independently, so this waits until a figure from each of these three has
    // arrived. Stereo figures climb slowly from 0, hence the test for above 0 and not for 0.5.
    ASSERT_TRUE (frameUntil ([] (const DisplayFrame& f) { return f.levels.rms[0] == -12.0f && f.bandQuality[2].flag && f.stereo[4] > 0.0f; }));
    const auto& frame = controller->prepareFrame();

    EXPECT_FALSE (frame.bandQuality[0].flag);
    EXPECT_TRUE (frame.bandQuality[1].flag);
    EXPECT_EQ (frame.bandQuality[1].level, -21.0f);
    EXPECT_EQ (frame.bandQuality[1].targetLevel, -24.0f);
    EXPECT_EQ (frame.bandQuality[1].tolerance, 2.0f);
    // The written end, 0.3, lies below the start, 0.5; the frame must still give an end no lower
    // than its start.
    EXPECT_GE (frame.stereo[5], frame.stereo[4]);
    EXPECT_EQ (frame.levels.peak[5], -12.0f);
    EXPECT_GT (frame.spectrum.curve1[0], -63.9f);
}

TEST_F (PlotControllerTest, MalformedPacketsAreIgnored)
{
    // The first channel holds five samples where six are needed; that one short channel must make
    // the whole packet be dropped, or rms[0] would leave -100.
    std::vector<std::vector<float>> tooShort { std::vector<float> (5, -3.0f), std::vector<float> (6, -3.0f) };
    // One channel where three are needed. Its 0.9 would count as a set flag if the packet were
    // taken.
    std::vector<std::vector<float>> tooFew { std::vector<float> (12, 0.9f) };
    controller->receiveMeterLevels (editortest::channelsOf (tooShort));
    controller->receiveBandQuality (editortest::channelsOf (tooFew));
    controller->receiveMagnitudes (editortest::channelsOf (tooFew));

    const auto& frame = controller->prepareFrame();
    EXPECT_EQ (frame.levels.rms[0], -100.0f);
    EXPECT_FALSE (frame.bandQuality[0].flag);
}

TEST_F (PlotControllerTest, WhileProcessingIsInactiveTheDisplayDecaysTowardTheFloor)
{
    ASSERT_TRUE (connect());
    std::vector<std::vector<float>> levels { std::vector<float> (6, -10.0f), std::vector<float> (6, -10.0f) };
    controller->receiveMeterLevels (editortest::channelsOf (levels));
    std::vector<std::vector<float>> spectrum (3, std::vector<float> (332, -20.0f));
    controller->receiveMagnitudes (editortest::channelsOf (spectrum));
    for (int i = 0; i < 400; ++i)
        controller->prepareFrame();
    ASSERT_NEAR (controller->prepareFrame().levels.rms[0], -10.0f, 1.0e-3f);
    const auto curve1 = controller->prepareFrame().spectrum.curve1[0];
    const auto curve3 = controller->prepareFrame().spectrum.curve3[0];

    processor.parameters.general_processing_active.setValue (true);
    processor.parameters.general_processing_active.setValue (false);
    ASSERT_TRUE (controller->isProcessingInactive());

    // Each frame the level's target is 30 dB below what it shows, approached by 0.15: 4.5 dB.
    float expected = -10.0f;
    // The lowest target in this loop is -50.5 - 30 = -80.5, still above the -100 floor, so the
    // step stays 4.5 dB for all ten frames.
    for (int i = 0; i < 10; ++i)
    {
        const auto& frame = controller->prepareFrame();
        expected -= 4.5f;
        ASSERT_NEAR (frame.levels.rms[0], expected, 1.0e-3f) << "frame " << i;
        ASSERT_NEAR (frame.levels.peak[3], expected, 1.0e-3f) << "frame " << i;
    }
    // This is the eleventh inactive frame: a glide of 0.1 per frame covers 1 - 0.9^11, about 0.69,
    // of the 79 dB between -20 and -99, well beyond the 20 dB asked for below.
    const auto& decayed = controller->prepareFrame();
    // Curve 1 glides to -99 by 0.1 per frame, curve 3 (negated) to +99; curve 2 keeps its input.
    EXPECT_LT (decayed.spectrum.curve1[0], curve1 - 20.0f);
    EXPECT_GT (decayed.spectrum.curve3[0], curve3 + 3.0f);
    EXPECT_NEAR (decayed.spectrum.curve2[0], -20.0f, 1.0e-3f);

    // At a steady 4.5 dB, 600 frames would take the level 2700 dB down; the decay therefore has to
    // level off at -100, and must near it from above.
    for (int i = 0; i < 600; ++i)
        controller->prepareFrame();
    const auto& floor = controller->prepareFrame();
    EXPECT_NEAR (floor.levels.rms[0], -100.0f, 0.01f);
    EXPECT_GE (floor.levels.rms[0], -100.0f);
    EXPECT_NEAR (floor.levels.peakHold[0], -100.0f, 0.01f);
    EXPECT_NEAR (floor.spectrum.curve1[0], -99.0f, 0.01f);
    EXPECT_NEAR (floor.spectrum.curve3[0], 99.0f, 0.5f);

    processor.parameters.general_processing_active.setValue (true);
    EXPECT_FALSE (controller->isProcessingInactive());
}

TEST_F (PlotControllerTest, TheCorridorGlidesToANewLevelOverTwelveFramesOnlyWithAutoFollow)
{
    auto& target = controller->getTargetPlotController();
    // A flat target at -30 with a half-width of 3. The zone level shifts target and tracks alike:
    // at -48 the shift is -18, so the zone's edges are -45 and -51, and track 2, set at -40, shows
    // at -58.
    target.setTargetCurves (editortest::makeCurve (-30.0f), editortest::makeCurve (3.0f));
    target.setZoneVisible (true);
    target.setTrack (2, editortest::makeCurve (-40.0f), (std::int32_t) 0xff336699, true);
    target.setZoneLevel (-48.0f);
    for (int i = 0; i < 12; ++i)
        controller->prepareFrame();
    ASSERT_FLOAT_EQ (controller->prepareFrame().plotData.zoneCurveA[0], -45.0f);

    target.setZoneLevel (-36.0f);
    // 12 dB over 12 frames is 1 dB per frame: step 1 gives a level of -47 and edges of -44 and
    // -50. Zone and track move in the same frame, so their distance stays fixed.
    for (int step = 1; step <= 12; ++step)
    {
        const auto& plot = controller->prepareFrame().plotData;
        const float level = -48.0f + (float) step;
        ASSERT_NEAR (plot.zoneCurveA[100], level + 3.0f, 1.0e-4f) << "step " << step;
        ASSERT_NEAR (plot.zoneCurveB[100], level - 3.0f, 1.0e-4f) << "step " << step;
        ASSERT_NEAR (plot.tracks[2].curve[7], level - 10.0f, 1.0e-4f) << "step " << step;
    }
    const auto& settled = controller->prepareFrame().plotData;
    EXPECT_EQ (settled.zoneCurveA[0], -33.0f);
    EXPECT_TRUE (settled.zoneVisible);
    EXPECT_TRUE (settled.tracks[2].visible);
    EXPECT_EQ (settled.tracks[2].colour, (std::int32_t) 0xff336699);
    EXPECT_FALSE (settled.tracks[1].visible);

    // Without auto-follow the zone jumps.
    target.setAutoFollow (false);
    target.setZoneLevel (-20.0f);
    EXPECT_EQ (controller->prepareFrame().plotData.zoneCurveA[0], -17.0f);
}

TEST_F (PlotControllerTest, TheZoneEdgesAreLimitedToTheDisplayRangeBeforeTheyMove)
{
    auto& target = controller->getTargetPlotController();
    target.setTargetCurves (editortest::makeCurve (-2.0f), editortest::makeCurve (5.0f));
    target.setAutoFollow (false);
    // The level equals the curve's own, so nothing is shifted and the limit shows alone: -2 + 5 =
    // 3 is cut to 0, while -2 - 5 = -7 is in range.
    target.setZoneLevel (-2.0f);
    const auto& plot = controller->prepareFrame().plotData;
    EXPECT_EQ (plot.zoneCurveA[0], 0.0f);
    EXPECT_EQ (plot.zoneCurveB[0], -7.0f);
}

TEST_F (PlotControllerTest, StateRoundTripShowsTheSameMeasurementInANewEditor)
{
    std::vector<std::vector<float>> spectrum (3, std::vector<float> (332));
    // The curves lie 3 dB apart, so another curve's numbers turning up in curve 2 would miss the
    // tolerance below.
    for (std::size_t i = 0; i < 332; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            spectrum[c][i] = -10.0f - (float) (i % 50) - 3.0f * (float) c;
    controller->receiveMagnitudes (editortest::channelsOf (spectrum));
    std::vector<std::vector<float>> levels { { -6, -7, -8, -9, -10, -11 }, { -1, -2, -3, -4, -5, -6 } };
    controller->receiveMeterLevels (editortest::channelsOf (levels));
    std::vector<std::vector<float>> quality { { -20, -24, 2, 1 }, { -30, -24, 2, 0 }, { -25, -24, 2, 1 } };
    controller->receiveBandQuality (editortest::channelsOf (quality));
    std::vector<std::vector<float>> stereo { { 0.5f, 0.25f, -0.1f, 0.3f, -10, 10, -20, 30, -5, 5, -40, 40 } };
    controller->receiveStereoProperties (editortest::channelsOf (stereo));
    for (int i = 0; i < 30; ++i)
        controller->prepareFrame();
    // A copy of what is displayed, which need not be the input: a stereo figure that covers 0.025
    // of its gap per frame is only about half way after 31 frames. The state has to bring back
    // this picture, not the raw packets.
    const DisplayFrame shown = controller->prepareFrame();

    const auto state = controller->getState();
    // Three curves of 332 values, three level groups of six channels, three regions of four
    // numbers, and twelve stereo figures.
    ASSERT_EQ (state.size(), 4);
    EXPECT_EQ (state[0].size(), 996);
    EXPECT_EQ (state[1].size(), 18);
    EXPECT_EQ (state[2].size(), 12);
    EXPECT_EQ (state[3].size(), 12);

    PlotController reopened (root);
    reopened.restoreState (state);
    const auto& first = reopened.prepareFrame();

    // Fresh level smoothers start every channel at the group's first value, so the first channel
    // comes back as shown and the others are on their way to it.
    EXPECT_FLOAT_EQ (first.levels.rms[0], shown.levels.rms[0]);
    EXPECT_FLOAT_EQ (first.levels.peak[0], shown.levels.peak[0]);
    // For channel 1, with inputs of -6 and -7, that is 0.85 * -6 + 0.15 * -7, about -6.15.
    for (std::size_t ch = 1; ch < 6; ++ch)
        EXPECT_NEAR (first.levels.rms[ch], 0.85f * shown.levels.rms[0] + 0.15f * shown.levels.rms[ch], 1.0e-3f);
    for (std::size_t r = 0; r < 3; ++r)
    {
        EXPECT_EQ (first.bandQuality[r].level, shown.bandQuality[r].level);
        EXPECT_EQ (first.bandQuality[r].flag, shown.bandQuality[r].flag);
    }
    // The spectrum and stereo smoothers take one step from their start toward what was shown.
    for (std::size_t i = 0; i < 332; i += 37)
        EXPECT_NEAR (first.spectrum.curve2[i], 0.6f * -99.0f + 0.4f * shown.spectrum.curve2[i], 1.0e-3f);
    EXPECT_NEAR (first.stereo[0], 0.025f * shown.stereo[0], 1.0e-5f);
}

TEST_F (PlotControllerTest, StatesThatGetStateCannotWriteChangeNothing)
{
    // Has four entries like a real state, so the count alone does not rule it out; the contents
    // do: two numbers where 996 belong, then nothing, a string and a plain number.
    const juce::var shortSpectrum = juce::Array<juce::var> { juce::Array<juce::var> { 1.0, 2.0 }, juce::var(), juce::var ("x"), juce::var (3) };
    for (const auto& state : { juce::var(), juce::var (42), juce::var ("text"), shortSpectrum, juce::var (juce::Array<juce::var> {}) })
    {
        controller->restoreState (state);
        const auto& frame = controller->prepareFrame();
        EXPECT_EQ (frame.levels.rms[0], -100.0f);
        EXPECT_FALSE (frame.bandQuality[0].flag);
    }
}

TEST_F (PlotControllerTest, RestoredNumbersOutsideTheirFiguresRangeKeepTheValueShown)
{
    // A steady picture: every figure shows what the streams delivered.
    std::vector<std::vector<float>> spectrum (3, std::vector<float> (332, -30.0f));
    controller->receiveMagnitudes (editortest::channelsOf (spectrum));
    std::vector<std::vector<float>> levels { std::vector<float> (6, -12.0f), std::vector<float> (6, -6.0f) };
    controller->receiveMeterLevels (editortest::channelsOf (levels));
    std::vector<std::vector<float>> quality (3, std::vector<float> { -20, -24, 2, 1 });
    controller->receiveBandQuality (editortest::channelsOf (quality));
    std::vector<std::vector<float>> stereo { { 0.5f, 0.5f, 0.5f, 0.5f, -10, 10, -10, 10, -10, 10, -10, 10 } };
    controller->receiveStereoProperties (editortest::channelsOf (stereo));
    // The slow stereo smoothers need a long run: 0.975 to the power of 600 leaves less than a
    // millionth of the gap.
    for (int i = 0; i < 600; ++i)
        controller->prepareFrame();
    const DisplayFrame shown = controller->prepareFrame();
    const auto saved = controller->getState();

    // The figure at (array, index) of the saved state, as a frame shows it.
    const auto figure = [] (const DisplayFrame& f, int array, int i) -> float
    {
        // Reaches curves 1 and 2 and the rms and peak groups; an index past 663 in array 0, or
        // past 11 in array 1, would read outside them.
        const auto at = (std::size_t) i;
        switch (array)
        {
            case 0: return at < 332 ? f.spectrum.curve1[at] : f.spectrum.curve2[at - 332];
            case 1: return at < 6 ? f.levels.rms[at] : f.levels.peak[at - 6];
            case 2:
            {
                const auto& region = f.bandQuality[at / 4];
                const float numbers[] { region.level, region.targetLevel, region.tolerance, region.flag ? 1.0f : 0.0f };
                return numbers[at % 4];
            }
            default: return f.stereo[at];
        }
    };

    struct Case
    {
        int array, index;
        juce::var bad;
        int validIndex; // given a valid new value in the same state, to show the array was read
        float valid;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Index 340 of array 0 is value 8 of curve 2. In array 2, index 2 is region 0's tolerance,
    // which may not be negative, and index 1 its target level: the string "-50" could be converted
    // to a number but must be refused, so -24 stays.
    const Case cases[] = {
        { 0, 10, nan, 11, -40.0f },     { 0, 340, 1.0e30, 341, -40.0f },  { 0, 20, -101.0, 21, -40.0f },
        { 1, 0, nan, 1, -20.0f },       { 1, 6, 1.0e30, 7, -20.0f },      { 1, 2, -inf, 3, -20.0f },
        { 2, 0, nan, 4, -30.0f },       { 2, 2, -1.0, 6, 3.0f },          { 2, 3, nan, 7, 0.0f },
        { 2, 1, "-50", 5, -10.0f },     { 3, 0, 2.0, 1, -0.5f },          { 3, 5, 1.0e30, 7, 20.0f },
        { 3, 4, -150.0, 6, -20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("array " + std::to_string (c.array) + " index " + std::to_string (c.index));
        PlotController reopened (root);
        // The reopened editor first shows the saved picture, then the forged state arrives.
        reopened.restoreState (saved);
        for (int i = 0; i < 600; ++i)
            reopened.prepareFrame();

        // A copied var shares its array with the original, so a deep clone is needed to leave
        // saved intact for the next case.
        auto forged = saved.clone();
        auto* numbers = forged[c.array].getArray();
        ASSERT_NE (numbers, nullptr);
        numbers->set (c.index, c.bad);
        numbers->set (c.validIndex, c.valid);
        reopened.restoreState (forged);
        const auto& next = reopened.prepareFrame();

        EXPECT_NEAR (figure (next, c.array, c.index), figure (shown, c.array, c.index), 1.0e-3f);
        // One frame is enough even for stereo: 0.5 moving 0.025 of the way to -0.5 already differs
        // by 0.025.
        EXPECT_GT (std::abs (figure (next, c.array, c.validIndex) - figure (shown, c.array, c.validIndex)), 1.0e-3f);
    }
}

TEST_F (PlotControllerTest, DeliveriesRacingTheControllersDestructionNeverReachIt)
{
    ASSERT_TRUE (connect());
    std::atomic<bool> stop { false };
    // Keeps writing through all the rounds, including the moments when a controller is destroyed;
    // that overlap is what the test needs.
    std::thread audio ([&]
    {
        float value = -50.0f;
        while (! stop.load())
        {
            for (auto id : { movra::StreamIds::magnitudes, movra::StreamIds::meterLevels,
                             movra::StreamIds::bandQuality, movra::StreamIds::stereoProperties })
                processor.writeConstant (id, value);
            value = value < -10.0f ? value + 1.0f : -50.0f;
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        controller = std::make_unique<PlotController> (root);
        // A new view registered after the connection: connect it by hand, as the editor does
        // when it is rebuilt.
        if (auto locked = root.lockLinkToProcessor())
            controller->connectTrackedAttachments (*locked);
        std::atomic<bool> drawing { true };
        std::thread render ([&]
        {
            while (drawing.load())
                controller->prepareFrame();
        });
        // Saving state on this thread overlaps with drawing on the render thread for at least 10
        // ms, while packets keep coming.
        for (int i = 0; i < 5; ++i)
        {
            (void) controller->getState();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        drawing = false;
        // Drawing has to end before the controller goes, because the render thread uses it
        // directly; deliveries go on.
        render.join();
        controller.reset();
    }
    stop = true;
    audio.join();
    // The destroyed controllers must have taken their subscriptions with them.
    EXPECT_FALSE (processor.memory.stream.hasSubscribers (movra::StreamIds::magnitudes));
}

TEST_F (PlotControllerTest, TheCorridorComesFromTheCurrentTargetAndFollowsItsLevel)
{
    auto& requests = processor.memory.requests;
    float targetLevel = -30.0f;
    // Registered before connecting, with targetLevel captured by reference, so the later
    // assignment changes what a new fetch returns. Only index -1 yields a curve; another index
    // gives an empty one.
    requests.registerHandler (ProcessingRequests::getReferenceTargetLtas, "test",
                              [&] (std::int32_t index) { return std::vector<float> (index == -1 ? 332 : 0, targetLevel); });
    requests.registerHandler (ProcessingRequests::getReferenceTargetStd, "test",
                              [] (std::int32_t) { return std::vector<float> (332, 4.0f); });
    ASSERT_TRUE (connect());

    // The zone level resource (default -48) arrives on the message thread after the connection.
    ASSERT_TRUE (frameUntil ([] (const DisplayFrame& f) { return std::abs (f.plotData.zoneCurveA[0] - -44.0f) < 1.0e-4f; }));
    // The handler's curve lies at -30, but the zone level moves it to -48; with a half-width of 4
    // the edges are -44 and -52.
    EXPECT_NEAR (controller->prepareFrame().plotData.zoneCurveB[0], -52.0f, 1.0e-4f);

    // A new target is fetched when the processor says so; the corridor keeps its level.
    targetLevel = -20.0f;
    requests.notify (ProcessingRequests::currentReferenceTargetUpdated.name, {});
    // The new curve is 10 dB higher, yet the shift makes up for it: -20 - 28 + 4 = -44, just as
    // -30 - 18 + 4 was.
    EXPECT_NEAR (controller->prepareFrame().plotData.zoneCurveA[0], -44.0f, 1.0e-4f);

    processor.memory.resources.setResource (movra::ResourceSpecs::hoseTargetMean, -36.0f);
    ASSERT_TRUE (frameUntil ([] (const DisplayFrame& f) { return std::abs (f.plotData.zoneCurveA[0] - -32.0f) < 1.0e-4f; }));
}
