// The band quality of the running processor is measured against the target the user selected.
#include "ControllerTestSupport.h"
#include "ProcessorNoise.h"

#include "analysis/MagnitudeFrequencySmootherModel.h"

#include <cmath>

namespace
{
using arvo::test::ProcessorFixture;

void runNoise (PluginProcessor& processor, double seconds)
{
    arvo::test::playNoise (processor, seconds, 0.2f, 7);
}

// The curve is taken by value because smoothing works in place; the target's own curve must stay
// as it is.
BandVector atResolution (BandVector curve, int resolution)
{
    MagnitudeFrequencySmootherModel::smooth (curve, resolution);
    return curve;
}

/** The low region's target and tolerance as the band quality must rate it: the target's mean
    curve at the resolution, moved so that its mean sits at the corridor level. */
std::pair<float, float> expectedLowRegion (const Target& target, int resolution, float level, std::uint64_t lowEnd)
{
    const auto mean = atResolution (target.ltas, resolution);
    const auto tolerance = atResolution (target.std, resolution);
    // A target averaging -50 at a level of -40 is raised by 10 in each band. The tolerance is a
    // distance from the mean, so it is not moved.
    const auto shift = level - meanOf (mean);
    double targetSum = 0.0, toleranceSum = 0.0;
    // The end is exclusive and must be above zero, as the sums are divided by it.
    for (std::uint64_t b = 0; b < lowEnd; ++b)
    {
        targetSum += mean[b] + shift;
        toleranceSum += tolerance[b];
    }
    return { (float) (targetSum / (double) lowEnd), (float) (toleranceSum / (double) lowEnd) };
}
} // namespace

TEST (TargetBandQuality, MeasuredAgainstTheSelectedFactoryTarget)
{
    ProcessorFixture p;
    p.processor->prepareToPlay (48000.0, 512);
    // With auto follow on, the level could move with the noise, and the fixed -40 used for the
    // expected values would no longer hold.
    p.link().setValue ("hose_auto_follow_enabled", false);
    p.link().setValue ("hose_target_mean", -40.0f);

    const auto& factory = p.main().getTargetController().getFactoryTargets();
    const auto resolution = p.model().getResolution();

    // The keys go up and then down, so each pass has to replace the target left by the one before.
    for (const int key : { 10, 14, 2 })
    {
        p.link().setValue ("target_selected_factory_reference", key);
        runNoise (*p.processor, 0.3);

        const auto& target = factory.at ((std::uint64_t) key);
        const auto& quality = p.model().getBandQuality();
        // The curve is smoothed but not moved to the level; the shift shows only in the region
        // figures below.
        EXPECT_EQ (quality.getCurrentTargetMean(), atResolution (target.ltas, resolution)) << target.getName();
        EXPECT_EQ (quality.getCurrentTolerance(), atResolution (target.std, resolution)) << target.getName();

        const auto [targetMean, toleranceMean] = expectedLowRegion (target, resolution, -40.0f, quality.getLowRegionEnd());
        const auto& low = quality.getRegions()[0];
        EXPECT_NEAR (low.targetMean, targetMean, 1.0e-3f) << target.getName();
        EXPECT_NEAR (low.toleranceMean, toleranceMean, 1.0e-3f) << target.getName();
        // The edge counts as inside: a distance of 3 with a tolerance of 3 is within.
        EXPECT_EQ (low.isWithinTolerance, std::abs (low.targetMean - low.measuredMean) <= low.toleranceMean);
    }
}

TEST (TargetBandQuality, LoadedTracksReplaceTheFactoryTarget)
{
    ProcessorFixture p;
    p.processor->prepareToPlay (48000.0, 512);
    auto& targets = p.main().getTargetController();

    targets.addReferenceTarget (std::make_unique<ReferenceFileTarget> ("Track", filledBandVector (-35.0f)));
    runNoise (*p.processor, 0.2);

    // The pair holds copies of both curves, so they remain usable after the callback has returned.
    const auto combined = targets.readCurrentTarget ([] (const Target& t) { return std::make_pair (t.ltas, t.std); });
    const auto resolution = p.model().getResolution();
    EXPECT_EQ (p.model().getBandQuality().getCurrentTargetMean(), atResolution (combined.first, resolution));
    EXPECT_EQ (p.model().getBandQuality().getCurrentTolerance(), atResolution (combined.second, resolution));

    // Choosing a factory target again leaves the tracks.
    p.link().setValue ("target_selected_factory_reference", 4);
    // Noise runs again after the selection, so that the running processor has taken up the change
    // before it is read.
    runNoise (*p.processor, 0.2);
    EXPECT_EQ (p.model().getBandQuality().getCurrentTargetMean(), atResolution (targets.getFactoryTargets().at (4).ltas, resolution));
}
