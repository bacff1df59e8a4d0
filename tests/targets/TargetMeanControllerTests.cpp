// The corridor level: following the measured programme in automatic mode, the user's value in
// manual mode, and the editor's action in either.
#include "ProcessorNoise.h"
#include "TargetTestSupport.h"

#include <cmath>

namespace
{
using arvo::test::ProcessorFixture;

float corridorLevel (ProcessorFixture& p)
{
    return p.memory().resources.getResource (movra::ResourceSpecs::hoseTargetMean);
}

/** Stereo white noise of the given peak amplitude through the processor at 48 kHz. */
void runNoise (PluginProcessor& processor, double seconds, float amplitude)
{
    arvo::test::playNoise (processor, seconds, amplitude, 3);
}
} // namespace

TEST (TargetMeanController, AutomaticModeFollowsTheMeasuredLevel)
{
    ProcessorFixture p;
    auto& model = p.model().getTargetMeanModel();
    ASSERT_TRUE (p.value<bool> ("hose_auto_follow_enabled"));
    EXPECT_TRUE (model.autoFollowEnabled.load());

    // The first measurement replaces the level, later ones move it 30 % of the way.
    model.update (filledBandVector (-30.0f));
    EXPECT_FLOAT_EQ (corridorLevel (p), -30.0f);
    model.update (filledBandVector (-20.0f));
    EXPECT_FLOAT_EQ (corridorLevel (p), -27.0f);

    // Moving the host parameter leaves the followed level alone.
    p.link().setValue ("hose_target_mean", -60.0f);
    EXPECT_FLOAT_EQ (corridorLevel (p), -27.0f);

    // Real programme: 20 dB more noise lifts the level by about as much.
    ProcessorFixture q;
    q.processor->prepareToPlay (48000.0, 512);
    runNoise (*q.processor, 1.0, 0.02f);
    const auto quiet = corridorLevel (q);
    EXPECT_NE (quiet, -48.0f);
    EXPECT_FLOAT_EQ (quiet, q.model().getTargetMeanModel().getMean());
    runNoise (*q.processor, 3.0, 0.2f);
    EXPECT_NEAR (corridorLevel (q), quiet + 20.0f, 3.0f);
    EXPECT_FLOAT_EQ (corridorLevel (q), q.model().getTargetMeanModel().getMean());
}

TEST (TargetMeanController, ManualModeTakesTheUsersValue)
{
    ProcessorFixture p;
    auto& model = p.model().getTargetMeanModel();
    model.update (filledBandVector (-30.0f));

    // Switching the mode publishes nothing by itself.
    p.link().setValue ("hose_auto_follow_enabled", false);
    EXPECT_FALSE (model.autoFollowEnabled.load());
    EXPECT_FLOAT_EQ (corridorLevel (p), -30.0f);

    p.link().setValue ("hose_target_mean", -30.5f);
    EXPECT_FLOAT_EQ (corridorLevel (p), -30.5f);
    p.link().setValue ("hose_target_mean", -12.0f);
    EXPECT_FLOAT_EQ (corridorLevel (p), -12.0f);

    // Measurements no longer move it.
    model.update (filledBandVector (-70.0f));
    EXPECT_FLOAT_EQ (corridorLevel (p), -12.0f);

    // Back in automatic mode the next measurement replaces the level at once.
    p.link().setValue ("hose_auto_follow_enabled", true);
    EXPECT_TRUE (model.isFirstUpdate.load());
    model.update (filledBandVector (-70.0f));
    EXPECT_FLOAT_EQ (corridorLevel (p), -70.0f);

    // Wrong value types handed in directly change nothing and raise nothing.
    EXPECT_NO_THROW (p.spectral().getTargetMeanController().parameterValueChanged ("hose_auto_follow_enabled", movra::ParameterValue (3)));
    EXPECT_TRUE (model.autoFollowEnabled.load());
}

TEST (TargetMeanController, EditorActionSetsTheLevelInEitherMode)
{
    ProcessorFixture p;
    auto& model = p.model().getTargetMeanModel();
    model.update (filledBandVector (-30.0f));

    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (-20.0f) });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return corridorLevel (p) == -20.0f; }));

    // The next automatic update moves on from the measured level.
    model.update (filledBandVector (-30.0f));
    EXPECT_FLOAT_EQ (corridorLevel (p), -30.0f);

    // A value that is not a float fails in the action machinery and changes nothing.
    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (std::string ("-5")) });
    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (-6.0f) });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return corridorLevel (p) == -6.0f; }));

    p.link().setValue ("hose_auto_follow_enabled", false);
    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (-44.0f) });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return corridorLevel (p) == -44.0f; }));
}
