/*
 * Pins the numbers that the display smoothers produce. Each test builds a smoother or a set of
 * smoothing models, feeds it constant curves or one frame, and reads back the value written over
 * the input. Since state carries over between calls, the order of the process calls is part of
 * each expectation.
 */
#include <processing/PlotSmoothingModels.h>

#include <gtest/gtest.h>

TEST (BandSmoother, SmoothStepsTowardInputOrSilence)
{
    struct Case
    {
        const char* what;
        float rise, fall, silenceCoefficient;
        float state, input;
        bool silent;
        float expected;
    };
    // A coefficient is the weight of the new value: rising from -99 to -60 at 0.9 gives -9.9 - 54
    // = -63.9. The input of -120 counts as silence and moves by 0.1, not by the fall of 0.05:
    // -88.2 - 9.9 = -98.1.
    const Case cases[] = {
        { "rising input uses rise", 0.9f, 0.05f, 0.1f, -99.0f, -60.0f, false, -63.9f },
        { "falling input uses fall", 0.9f, 0.05f, 0.1f, -20.0f, -40.0f, false, -21.0f },
        { "silent moves 10 % toward -99", 0.9f, 0.05f, 0.1f, -20.0f, -20.0f, true, -27.9f },
        { "input below -99 is smoothed toward -99 only", 0.9f, 0.05f, 0.1f, -98.0f, -120.0f, false, -98.1f },
        { "a zero rise switches the smoother off", 0.0f, 0.05f, 0.1f, -50.0f, -12.0f, false, -12.0f },
        { "a zero fall switches the smoother off", 0.9f, 0.0f, 0.1f, -50.0f, -12.0f, true, -12.0f },
    };

    for (const auto& c : cases)
    {
        BandSmoother smoother { c.rise, c.fall, c.silenceCoefficient };
        smoother.state.fill (c.state);
        auto v = makeDisplayCurve (c.input);
        smoother.process (v, c.silent);
        EXPECT_NEAR (v[17], c.expected, 1.0e-4f) << c.what;
    }
}

TEST (BandSmoother, AverageAndPeakModes)
{
    BandSmoother average;
    average.mode = BandSmoother::average;
    auto a = makeDisplayCurve (-30.0f);
    average.process (a, false);
    auto b = makeDisplayCurve (-10.0f);
    average.process (b, false);
    EXPECT_FLOAT_EQ (b[0], -20.0f);
    EXPECT_EQ (average.averageCount, 2u);

    BandSmoother peak { 0.5f, 0.25f, 0.1f };
    peak.mode = BandSmoother::peak;
    auto p = makeDisplayCurve (-19.0f);
    peak.process (p, false);
    EXPECT_FLOAT_EQ (p[0], -59.0f);
    auto lower = makeDisplayCurve (-80.0f);
    peak.process (lower, false);
    EXPECT_FLOAT_EQ (lower[0], -59.0f) << "a peak never falls while sound is present";
    // In silence the peak sinks by the fall of 0.25, not by the third coefficient: -59 * 0.75 - 99
    // * 0.25 = -69.
    peak.process (lower, true);
    EXPECT_FLOAT_EQ (lower[0], -69.0f);
}

TEST (PlotSmoothing, WidthRangesNeverEndBeforeTheyStartAndStereoFollowsFasterWhileInactive)
{
    PlotSmoothingModels smoothing;
    DisplayFrame frame;
    frame.stereo = { 0.4f, 0, 0, 0, 400.0f, -200.0f, 0, 0, 0, 0, 0, 0 };
    smoothing.process (frame);
    EXPECT_FLOAT_EQ (frame.stereo[0], 0.01f);
    EXPECT_FLOAT_EQ (frame.stereo[4], 10.0f);
    EXPECT_FLOAT_EQ (frame.stereo[5], 10.0f) << "(10, -5) shows as (10, 10)";

    // Inactive models move 0.4 to 0.05 in one frame, five times the 0.01 reached above.
    PlotSmoothingModels inactive;
    inactive.setInactive (true);
    DisplayFrame other;
    other.stereo[0] = 0.4f;
    inactive.process (other);
    EXPECT_FLOAT_EQ (other.stereo[0], 0.05f);
}
