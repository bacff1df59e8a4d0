/*
 * Feeds hand-made stereo and region figures to QualityCheckController and checks the verdict and
 * message for each kind of check. Levels are rated against a target and a tolerance, while
 * correlation and width first glide towards their new figures over 200 frames. Cases about final
 * wording therefore go through settle, which repeats the same input until the glides have arrived,
 * and the glide cases call updateCheck frame by frame. State stays inside the controller between
 * updates, so each case starts with a new one.
 */
#include <processing/QualityCheckController.h>

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Q = QualityCheckController;

// Fills just the entries behind the overall correlation and low width verdicts. The other entries
// stay zero.
std::array<float, 12> stereoWith (float correlation, float widthLow, float widthHigh)
{
    std::array<float, 12> figures {};
    figures[3] = correlation;
    figures[4] = widthLow;
    figures[5] = widthHigh;
    return figures;
}

// Each region holds the measured level, a target of -24 and a tolerance of 2, so levels from -26
// to -22 rate good.
std::array<Q::RegionFigures, 3> regionsAt (float lows, float mids, float highs)
{
    return { { { lows, -24.0f, 2.0f }, { mids, -24.0f, 2.0f }, { highs, -24.0f, 2.0f } } };
}

/** Runs enough frames for the correlation and width glides to arrive. */
const Q::QualityCheckData& settle (Q& check, const std::array<float, 12>& stereo, const std::array<Q::RegionFigures, 3>& regions)
{
    // The figures must stay the same throughout, because a changed figure restarts the glide.
    for (int i = 0; i < 200; ++i)
        check.updateCheck (stereo, regions);
    return check.getResults();
}
} // namespace

TEST (QualityCheck, MessagesAsTheUserReadsThem)
{
    struct Case
    {
        std::array<float, 12> stereo;
        std::array<Q::RegionFigures, 3> regions;
        int kind;
        int verdict;
        const char* message;
    };

    // Level advice is the distance to the nearer edge of the tolerance, not to the target: -27 is
    // 1.0 below -26, and -10 is 12.0 above -22. The edges themselves rate good, as do a
    // correlation of exactly 0 and a width of 20.
    const Case cases[] = {
        { stereoWith (0.0f, 0, 0), regionsAt (-24, -24, -24), Q::overallCorrelation, Q::good, "The overall correlation looks good!" },
        { stereoWith (-0.01f, 0, 0), regionsAt (-24, -24, -24), Q::overallCorrelation, Q::tooLow,
          "The overall correlation seems to low. This might lead to mono compatibility issues." },
        { stereoWith (0.5f, -20, 20), regionsAt (-24, -24, -24), Q::lowWidth, Q::good, "Width of the Lows looks good!" },
        { stereoWith (0.5f, -30, 30), regionsAt (-24, -24, -24), Q::lowWidth, Q::tooHigh, "Width of the Lows seems too large." },
        { stereoWith (0.5f, 0, 0), regionsAt (-27.0f, -24, -24), Q::lowLevel, Q::tooLow, "You could increase the level of the Lows by 1.0 dB." },
        { stereoWith (0.5f, 0, 0), regionsAt (-19.5f, -24, -24), Q::lowLevel, Q::tooHigh, "You could reduce the level of the Lows by 2.5 dB." },
        { stereoWith (0.5f, 0, 0), regionsAt (-22.0f, -24, -24), Q::lowLevel, Q::good, "Level of the Lows looks good!" },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -26.0f, -24), Q::midLevel, Q::good, "Level of the Mids looks good!" },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -33.0f, -24), Q::midLevel, Q::tooLow, "You could increase the level of the Mids by 7.0 dB." },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -10.0f, -24), Q::midLevel, Q::tooHigh, "You could reduce the level of the Mids by 12.0 dB." },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -24, -24), Q::highLevel, Q::good, "Level of the Highs looks good!" },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -24, -40.0f), Q::highLevel, Q::tooLow, "You could increase the level of the Highs by 14.0 dB." },
        { stereoWith (0.5f, 0, 0), regionsAt (-24, -24, -21.9f), Q::highLevel, Q::tooHigh, "You could reduce the level of the Highs by 0.1 dB." },
    };

    for (const auto& c : cases)
    {
        // A reused controller would start the next case from the glide positions of the last one.
        Q check;
        const auto& result = settle (check, c.stereo, c.regions).at (c.kind);
        EXPECT_EQ (result.verdict, c.verdict) << c.message;
        EXPECT_EQ (result.message, c.message);
    }
}

TEST (QualityCheck, MessagesKeepTheDecimalPointWhenTheHostUsesADecimalComma)
{
    const arvo::test::DecimalCommaLocale comma;
    // Without the comma locale in force the messages would pass without proving anything, so the
    // test stops here.
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;

    for (const auto& [lows, message] : { std::pair { -27.0f, "You could increase the level of the Lows by 1.0 dB." },
                                         std::pair { -19.5f, "You could reduce the level of the Lows by 2.5 dB." } })
    {
        Q check;
        EXPECT_EQ (settle (check, stereoWith (0.5f, 0, 0), regionsAt (lows, -24, -24)).at (Q::lowLevel).message, message);
    }
}

TEST (QualityCheck, NothingIsRatedBeforeTheFirstUpdateAndOtherKindsDoNotExist)
{
    Q check;
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ (check.getResults().at (kind), (Q::CheckResult { Q::notRated, "" }));
    // Five kinds exist, 0 to 4, and access past them throws instead of reading beyond the results.
    EXPECT_THROW (check.getResults().at (5), std::out_of_range);
}

TEST (QualityCheck, CorrelationAndWidthGlideOverTwoHundredFramesBeforeTheVerdictFollows)
{
    Q check;
    const auto regions = regionsAt (-24, -24, -24);

    // Starting at rest (0 and 20) both rate good on the first frame.
    check.updateCheck (stereoWith (-1.0f, -10, 10), regions);
    EXPECT_EQ (check.getResults().at (Q::overallCorrelation).verdict, Q::tooLow) << "-1/200 of the way is below 0";
    EXPECT_EQ (check.getResults().at (Q::lowWidth).verdict, Q::good);

    Q slow;
    // Counts the frames that do not yet rate too large. The first step already reaches 20 + 10 /
    // 200 = 20.05, so the count stays 0, and the limit of 200 ends the loop if the verdict never
    // comes.
    int framesUntilTooLarge = 0;
    while (slow.updateCheck (stereoWith (0.0f, -30, 30), regions).getResults().at (Q::lowWidth).verdict != Q::tooHigh)
        ASSERT_LT (++framesUntilTooLarge, 200);
    // 20 -> 30 over 200 frames passes 20 at once; exactly 20 would not be too large.
    EXPECT_EQ (framesUntilTooLarge, 0);

    // A new figure mid-glide restarts it from the shown value: 200 more frames.
    Q restart;
    // Half of the 200 frames towards 1.0 leaves the shown correlation at 0.5.
    for (int i = 0; i < 100; ++i)
        restart.updateCheck (stereoWith (1.0f, 0, 0), regions);
    // Each frame now moves by -1 / 200. The 100th lands on 0, which still rates good, and the one
    // after it falls below; float rounding may shift this by a frame.
    int frames = 0;
    while (restart.updateCheck (stereoWith (-0.5f, 0, 0), regions).getResults().at (Q::overallCorrelation).verdict != Q::tooLow)
        ++frames;
    // From 0.5 to -0.5 in 200 steps crosses 0 after 100 steps.
    EXPECT_NEAR (frames, 100, 1);
}

TEST (QualityCheck, RampArrivesExactlyAndNaNRestartsIt)
{
    // Starts at 0 with three steps. The third step is compared exactly, because arrival has to
    // give the target itself and not a sum with rounding errors, and further steps hold it.
    Q::Ramp ramp { 0.0f, 3 };
    EXPECT_FLOAT_EQ (ramp.step (0.3f), 0.1f);
    EXPECT_FLOAT_EQ (ramp.step (0.3f), 0.2f);
    EXPECT_EQ (ramp.step (0.3f), 0.3f);
    EXPECT_EQ (ramp.step (0.3f), 0.3f);
    // A NaN target has to come through as NaN even for a ramp of zero steps. It needs isnan, since
    // NaN is unequal to itself.
    EXPECT_TRUE (std::isnan (Q::Ramp { 0.0f, 0 }.step (std::numeric_limits<float>::quiet_NaN())));
}
