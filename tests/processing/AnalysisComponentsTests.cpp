/*
 * Feeds synthetic band levels and spectra with hand-computable results to four analysis parts: the
 * long-term average, the target mean that follows it, the stereo correlations and widths, and the
 * per-region quality check. Most inputs are flat, so one number describes a whole frame; the
 * spectra that need variety come from fixed random seeds, which keeps failures repeatable. The
 * stereo checks run in two stages, because the correlations computed from the spectra are the
 * input for the widths. State checks write an object's state, damage single elements and load it
 * into another object, to show which parts are refused and which are still taken. Each test builds
 * its own objects, so none depends on another having run.
 */
#include "analysis/LongTermAverage.h"
#include "analysis/StereoAnalysis.h"

#include <cmath>

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The same level in every band makes the expected average a single number.
BandVector flat (float value) { return filledBandVector (value); }

// A failed ASSERT returns from this helper only: it reports the first wrong band instead of
// hundreds, and the calling test carries on.
void expectAll (const BandVector& v, float value, float tolerance = 1.0e-4f)
{
    for (size_t band = 0; band < v.size(); ++band)
        ASSERT_NEAR (v[band], value, tolerance) << "band " << band;
}
} // namespace

TEST (LongTermAverage, PreparationSizesTheFastStart)
{
    // The count depends on the ratio of rate to FFT size: 48000 / 4096 and 96000 / 8192 are both
    // about 11.7, and both give 41 frames.
    const std::tuple<double, int, uint64_t> cases[] = { { 44100.0, 4096, 37 }, { 48000.0, 4096, 41 }, { 96000.0, 8192, 41 } };
    for (const auto& [rate, fft, frames] : cases)
    {
        LongTermAverage ltas;
        ltas.prepare (rate, fft);
        EXPECT_EQ (ltas.getFastStartFrames(), frames) << rate;
        EXPECT_FLOAT_EQ (ltas.getCoefficientScale(), 250.0f / (float) rate);
    }
    // An object that was never prepared behaves as if at 44.1 kHz: 250 / 44100 = 0.005669. The
    // product below equals that scale, so the default speed is 1.
    LongTermAverage ltas;
    EXPECT_NEAR (ltas.getSpeed() * ltas.getCoefficientScale(), 0.005669f, 1.0e-6f);
    EXPECT_NEAR (4.0f * ltas.getCoefficientScale(), 0.022676f, 1.0e-6f);
}

TEST (LongTermAverage, ResetFastStartAndExponentialSteps)
{
    LongTermAverage ltas; // 44.1 kHz, 37 fast-start frames, speed "mid"
    ltas.addFrame (flat (-20.0f));
    expectAll (ltas.getAverage(), -20.0f); // reset fills with the first frame's level

    // The first frame after the reset used weight 0.25; the second uses the ramp's next step.
    ltas.addFrame (flat (-10.0f));
    // The ramp moves linearly from 0.25 to the steady weight 0.005669 over 37 frames. One step in,
    // a = 0.25 - 0.2443 / 37 = 0.2434, so the average goes from -20 to about -17.57.
    const float a = (1.0f / 37.0f) * (0.005669f - 0.25f) + 0.25f;
    expectAll (ltas.getAverage(), a * -10.0f + (1.0f - a) * -20.0f, 1.0e-3f);
    EXPECT_EQ (ltas.getFrameCounter(), 2u);

    // Silence is not averaged and moves no counter.
    ltas.addFrame (flat (-100.0f));
    EXPECT_EQ (ltas.getFrameCounter(), 2u);

    // Paused: frozen; a reset while paused still fills on the next frame.
    ltas.setPaused (true);
    // The reset also clears the frame counter, and paused frames do not advance it, which is why
    // it still reads 0 at the end.
    ltas.reset();
    // This frame only fulfils the pending reset. The -5 dB frame after it finds no reset pending
    // and has to be ignored.
    ltas.addFrame (flat (-30.0f));
    expectAll (ltas.getAverage(), -30.0f);
    ltas.addFrame (flat (-5.0f));
    expectAll (ltas.getAverage(), -30.0f);
    EXPECT_EQ (ltas.getFrameCounter(), 0u);
}

TEST (LongTermAverage, SilenceAfterResetReadsFloor)
{
    LongTermAverage ltas;
    ltas.addFrame (flat (-20.0f));
    ltas.reset();
    // Levels of -99 count as silence, so the pending reset fills in the floor of -100 and not the
    // -99 that was fed.
    for (int i = 0; i < 5; ++i)
        ltas.addFrame (flat (-99.0f));
    expectAll (ltas.getAverage(), -100.0f);
}

TEST (LongTermAverage, CumulativeMeanAndCountCap)
{
    LongTermAverage ltas;
    ltas.setSpeed (LongTermAverage::cumulativeSpeed);
    ltas.addFrame (flat (-20.0f));
    expectAll (ltas.getAverage(), -20.0f);
    ltas.addFrame (flat (-10.0f));
    expectAll (ltas.getAverage(), -15.0f);

    // Frames equal to the current mean raise the count from 2 to 50 without moving the average, so
    // the weighting below starts from exactly -15.
    for (int i = 0; i < 48; ++i)
        ltas.addFrame (flat (-15.0f));
    EXPECT_EQ (ltas.getCumulativeCount(), 50u);

    // Leaving cumulative mode and coming back cuts the count from 50 to 10. Without that cut, new
    // frames would hardly move a long-standing mean.
    ltas.setSpeed (1.0f);
    ltas.setSpeed (LongTermAverage::cumulativeSpeed);
    EXPECT_EQ (ltas.getCumulativeCount(), 10u);
    ltas.addFrame (flat (-4.0f));
    // The old mean weighs as ten frames: (10 * -15 - 4) / 11 = -14. With the full count of 50 it
    // would be about -14.78.
    expectAll (ltas.getAverage(), (10.0f * -15.0f - 4.0f) / 11.0f, 1.0e-4f);

    // After a reset in "mid", switching to "slow" replaces the whole average with the next frame.
    LongTermAverage other;
    other.addFrame (flat (-30.0f));
    other.addFrame (flat (-30.0f));
    other.reset();
    other.setSpeed (LongTermAverage::cumulativeSpeed);
    // The reset must survive the change of speed: any weight left on the old -30 would pull the
    // result below -12.
    other.addFrame (flat (-12.0f));
    expectAll (other.getAverage(), -12.0f);
}

TEST (LongTermAverage, NonFiniteFramesNeverEnterTheAverage)
{
    LongTermAverage ltas;
    auto frame = flat (-20.0f);
    // One bad band is enough to make the whole frame count as silence; the other bands are not
    // averaged on their own.
    frame[10] = std::numeric_limits<float>::quiet_NaN();
    ltas.addFrame (frame); // counts as silence: the pending reset fills the floor
    expectAll (ltas.getAverage(), -100.0f);
    ltas.addFrame (flat (-20.0f));
    ltas.addFrame (frame);
    // The weight is still 0.25, so the silent fill used up the reset but no step of the ramp: -5 -
    // 75 = -80. The bad frame added afterwards leaves this unchanged.
    expectAll (ltas.getAverage(), 0.25f * -20.0f + 0.75f * -100.0f);
}

TEST (LongTermAverage, StateRoundTripAndRefusals)
{
    LongTermAverage source;
    source.prepare (48000.0, 4096);
    // Levels cycle through -20, -21 and -22, so the stored average is not simply one of the input
    // values.
    for (int i = 0; i < 100; ++i)
        source.addFrame (flat (-20.0f - (float) (i % 3)));
    source.setPaused (true);
    const auto state = source.getState();
    ASSERT_EQ (state.size(), 8);

    LongTermAverage restored;
    ASSERT_TRUE (restored.setState (state));
    EXPECT_EQ (restored.getFrameCounter(), 100u);
    EXPECT_EQ (restored.getFastStartFrames(), 41u);
    EXPECT_TRUE (restored.isPaused());
    EXPECT_EQ (restored.getAverage(), source.getAverage());

    // The older 7-element form restores everything but the cumulative count.
    auto older = state.clone();
    // Copies of a juce::var share one array, so the state is cloned before each edit; otherwise
    // the removal would also shorten the original used further down.
    older.getArray()->remove (7);
    ASSERT_TRUE (restored.setState (older));
    EXPECT_EQ (restored.getCumulativeCount(), 0u);

    // Malformed states change nothing.
    const auto before = restored.getState();
    auto shortList = state.clone();
    shortList.getArray()->getReference (1).getArray()->remove (0);
    auto nanList = state.clone();
    nanList.getArray()->getReference (1).getArray()->set (5, std::numeric_limits<double>::quiet_NaN());
    auto textList = state.clone();
    textList.getArray()->set (1, "not a list");
    // The band list is all or nothing: one value too few, one NaN or text in its place refuses the
    // whole state, unlike the single numbers tested next.
    for (const auto& bad : { juce::var(), juce::var (3), juce::var (juce::Array<juce::var> { 1, 2 }), shortList, nanList, textList })
    {
        // Comparing the JSON text covers every stored element at once, so a refused state that was
        // partly applied would show up.
        EXPECT_FALSE (restored.setState (bad));
        EXPECT_TRUE (juce::JSON::toString (restored.getState()) == juce::JSON::toString (before));
    }
}

TEST (LongTermAverage, RestoredScalarsOutOfRangeKeepTheirValues)
{
    LongTermAverage source;
    source.prepare (48000.0, 4096);
    for (int i = 0; i < 50; ++i)
        source.addFrame (flat (-20.0f));
    const auto state = source.getState();

    // Each case replaces one element of a valid state: 0 is the coefficient scale, 4 the frame
    // counter, 5 the fast-start length, 6 the speed and 7 the cumulative count.
    struct Case
    {
        const char* name;
        int element;
        juce::var value;
    };
    const Case cases[] = {
        { "huge coefficient scale", 0, 1.0e30 },
        { "negative coefficient scale", 0, -0.01 },
        { "zero coefficient scale", 0, 0.0 },
        { "negative frame counter", 4, -5 },
        { "negative fast start", 5, -1 },
        { "huge speed", 6, 1.0e30 },
        { "zero speed", 6, 0.0 },
        { "negative cumulative count", 7, -1 },
        // A double beyond every integer type: converting it would be undefined.
        { "frame counter beyond any integer", 4, 1.0e300 },
        { "fast start that is not a number", 5, std::numeric_limits<double>::quiet_NaN() },
        { "cumulative count as text", 7, "12" },
    };

    for (const auto& c : cases)
    {
        LongTermAverage restored;
        // Preparing with the source's rate and size gives both objects the same scale, speed and
        // fast start, so one set of expectations fits whether an element was taken or refused.
        restored.prepare (48000.0, 4096);
        auto hostile = state.clone();
        hostile.getArray()->set (c.element, c.value);
        ASSERT_TRUE (restored.setState (hostile)) << c.name << ": the rest of the state is taken";
        EXPECT_EQ (restored.getAverage(), source.getAverage()) << c.name;

        EXPECT_FLOAT_EQ (restored.getCoefficientScale(), source.getCoefficientScale()) << c.name;
        EXPECT_FLOAT_EQ (restored.getSpeed(), source.getSpeed()) << c.name;
        EXPECT_EQ (restored.getFastStartFrames(), 41u) << c.name;
        // A bound rather than an exact value, since the counter is the source's 50 in most cases
        // but the object's own when that element is refused.
        EXPECT_LE (restored.getFrameCounter(), 50u) << c.name;
        EXPECT_LE (restored.getCumulativeCount(), LongTermAverage::maximumCumulativeCount) << c.name;

        // Bad scalars would show in later frames. With weights between 0 and 1 the average must
        // stay between the old -20 and the new -14 to -10; a weight outside that range would
        // overshoot the bounds checked below.
        for (int i = 0; i < 200; ++i)
            restored.addFrame (flat (-10.0f - (float) (i % 5)));
        for (auto value : restored.getAverage())
            ASSERT_TRUE (std::isfinite (value) && value > -20.5f && value < -9.0f) << c.name << ": " << value;
    }
}

TEST (TargetMean, FollowsTheMeasuredLevel)
{
    TargetMeanModel model;
    model.update (flat (-20.0f));
    EXPECT_FLOAT_EQ (model.getMean(), -48.0f); // auto-follow off

    struct Recorder : TargetMeanModel::Listener
    {
        std::vector<float> means;
        void targetMeanChanged (float mean) override { means.push_back (mean); }
    } recorder;
    model.addListener (&recorder);
    // Registering the same listener twice must not double its calls: three notifications are
    // expected below, not six.
    model.addListener (&recorder);
    model.autoFollowEnabled = true;

    model.update (flat (-20.0f));
    // The first followed frame is taken over whole. Smoothing from the initial -48 would have
    // given 0.7 * -48 + 0.3 * -20 = -39.6.
    EXPECT_FLOAT_EQ (model.getMean(), -20.0f);
    model.update (flat (-10.0f));
    // Later frames are smoothed with 0.7 old and 0.3 new: -14 - 3 = -17.
    EXPECT_FLOAT_EQ (model.getMean(), -17.0f);
    model.update (flat (-97.0f)); // silence: nothing moves
    EXPECT_FLOAT_EQ (model.getMean(), -17.0f);
    model.update (flat (6.0f)); // above 0 dB counts as 0
    EXPECT_FLOAT_EQ (model.getMean(), 0.7f * -17.0f);
    // One call for each of the three updates that moved the mean; the silent one sends none.
    EXPECT_EQ (recorder.means.size(), 3u);
    // The recorder is destroyed before the model, which would otherwise be left holding a dangling
    // pointer.
    model.removeListener (&recorder);
}

TEST (StereoAnalysis, CorrelationsAndWidthsOfTypicalSignals)
{
    // A 4096-point FFT of real input has 4096 / 2 + 1 = 2049 bins, here about 10.8 Hz apart.
    constexpr size_t numBins = 2049;
    std::vector<float> frequencies (numBins);
    for (size_t k = 0; k < numBins; ++k)
        frequencies[k] = (float) k * 44100.0f / 4096.0f;

    juce::Random random (3);
    std::vector<std::complex<float>> left (numBins), right (numBins), silent (numBins), noise (numBins);
    for (size_t k = 0; k < numBins; ++k)
    {
        left[k] = { random.nextFloat() - 0.5f, random.nextFloat() - 0.5f };
        noise[k] = { random.nextFloat() - 0.5f, random.nextFloat() - 0.5f };
    }
    right = left;

    StereoAnalysis stereo;
    // Two edges for each of the four correlations, on a scale from -100 (left) to 100 (right).
    std::array<float, 8> widths {};

    // Identical channels: correlation 1 everywhere, zero width around the centre.
    stereo.computeCorrelations (left.data(), right.data(), frequencies.data(), numBins);
    for (auto c : stereo.getCorrelations())
        EXPECT_NEAR (c, 1.0f, 1.0e-5f);
    computeStereoWidths (flat (0.5f), flat (0.5f), stereo.getCorrelations(), widths);
    for (auto w : widths)
        EXPECT_NEAR (w, 0.0f, 0.01f);

    // Uncorrelated noise of equal level: correlations near 0, widths near the full range.
    stereo.computeCorrelations (left.data(), noise.data(), frequencies.data(), numBins);
    // Index 3 spans the whole spectrum. Over 2049 random bins chance correlation is around 0.02,
    // well inside the tolerance.
    EXPECT_NEAR (stereo.getCorrelations()[3], 0.0f, 0.1f);
    computeStereoWidths (flat (0.5f), flat (0.5f), stereo.getCorrelations(), widths);
    EXPECT_LT (widths[6], -85.0f);
    EXPECT_GT (widths[7], 85.0f);

    // Right channel silent: balance fully left, zero spread.
    stereo.computeCorrelations (left.data(), silent.data(), frequencies.data(), numBins);
    // Both edges meet at -100, because a signal present in one channel only has a position but no
    // spread.
    computeStereoWidths (flat (0.5f), flat (0.0f), stereo.getCorrelations(), widths);
    for (auto w : widths)
        EXPECT_FLOAT_EQ (w, -100.0f);

    // Silence: everything 0.
    stereo.computeCorrelations (silent.data(), silent.data(), frequencies.data(), numBins);
    // Exact zeros are expected: dividing zero by zero power would give NaN and spread into the
    // widths.
    for (auto c : stereo.getCorrelations())
        EXPECT_EQ (c, 0.0f);
    computeStereoWidths (flat (0.0f), flat (0.0f), stereo.getCorrelations(), widths);
    for (auto w : widths)
        EXPECT_EQ (w, 0.0f);
}

TEST (StereoAnalysis, EachRegionCorrelatesItsOwnBins)
{
    // Bins 100 Hz apart, so limits can sit exactly on a bin (it then counts in both regions next
    // to it), between bins, the wrong way round, at 0 or past the spectrum.
    constexpr size_t numBins = 241;
    std::vector<float> frequencies (numBins);
    for (size_t k = 0; k < numBins; ++k)
        frequencies[k] = (float) k * 100.0f;

    // The two channels share a part that grows with frequency, so every region has its own value.
    juce::Random random (11);
    std::vector<std::complex<float>> left (numBins), right (numBins);
    for (size_t k = 0; k < numBins; ++k)
    {
        const std::complex<float> common (random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
        const float share = (float) k / (float) numBins;
        left[k] = common + std::complex<float> (random.nextFloat() - 0.5f, 0.0f) * (1.0f - share);
        right[k] = common * (0.5f + share) + std::complex<float> (0.0f, random.nextFloat() - 0.5f) * (1.0f - share);
    }

    // A plain reference that scans every bin and includes both limits. It sums in double
    // precision, so its own rounding stays far below the 1e-5 tolerance.
    const auto correlationOf = [&] (float from, float to) {
        std::complex<double> xy;
        double xx = 0.0, yy = 0.0;
        for (size_t k = 0; k < numBins; ++k)
            if (frequencies[k] >= from && frequencies[k] <= to)
            {
                // Only the real part of this sum is used later, so even a single bin can give a
                // value between -1 and 1, depending on the phase between the channels.
                xy += std::complex<double> (left[k]) * std::conj (std::complex<double> (right[k]));
                xx += std::norm (std::complex<double> (left[k]));
                yy += std::norm (std::complex<double> (right[k]));
            }
        // The correlation's own guard against silence: 2^-23 under the root.
        return xx * yy > 0.0 ? (float) (xy.real() / std::sqrt (xx * yy + 1.0 / 8388608.0)) : 0.0f;
    };

    // With 2000 to 12000, bin 20 counts in both the low and the middle region. With 30000 to
    // 40000, the low region holds all bins and the other two are empty, which must read 0.
    const std::pair<float, float> limits[] = { { 150.0f, 6000.0f }, { 2000.0f, 12000.0f }, { 2050.0f, 12050.0f },
                                               { 9000.0f, 3000.0f }, { 0.0f, 24000.0f }, { 30000.0f, 40000.0f },
                                               { 5000.0f, 5000.0f } };
    StereoAnalysis stereo;
    for (const auto& [low, high] : limits)
    {
        // One object serves all the limits, so a result left over from the previous pair would be
        // caught.
        stereo.setLimits (low, high);
        stereo.computeCorrelations (left.data(), right.data(), frequencies.data(), numBins);
        const auto& c = stereo.getCorrelations();
        const float largest = std::numeric_limits<float>::max();
        EXPECT_NEAR (c[0], correlationOf (0.0f, std::max (low, 0.0f)), 1.0e-5f) << low << ".." << high;
        // Reversed limits shrink the middle region to its lower limit: 9000 and 3000 leave just
        // the bin at 9000 Hz, while the high region still starts at 3000.
        EXPECT_NEAR (c[1], correlationOf (low, std::max (low, high)), 1.0e-5f) << low << ".." << high;
        EXPECT_NEAR (c[2], correlationOf (high, largest), 1.0e-5f) << low << ".." << high;
        EXPECT_NEAR (c[3], correlationOf (0.0f, largest), 1.0e-5f) << low << ".." << high;
    }
}

TEST (StereoAnalysis, OverflowingSumsGiveFiniteCorrelationsAndWidths)
{
    constexpr size_t numBins = 64;
    std::vector<float> frequencies (numBins);
    for (size_t k = 0; k < numBins; ++k)
        frequencies[k] = (float) k * 400.0f;

    // Finite spectra whose products overflow: 1e30 squared is far beyond the float range.
    std::vector<std::complex<float>> loud (numBins, { 1.0e30f, -1.0e30f }), quiet (numBins, { 0.5f, 0.25f });
    StereoAnalysis stereo;
    // With the quiet channel only the left power overflows, so one infinite sum has to be handled
    // as well as two.
    for (const auto* right : { &loud, &quiet })
    {
        stereo.computeCorrelations (loud.data(), right->data(), frequencies.data(), numBins);
        for (auto c : stereo.getCorrelations())
            EXPECT_EQ (c, 0.0f);
    }

    const auto infinite = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float left, right, correlation;
    };
    // Each level is finite in the first case, but 332 bands of 3.0e37 add up to about 1e40, beyond
    // the float maximum of 3.4e38. Two infinite sides lead to infinity divided by infinity, which
    // is NaN.
    const Case cases[] = {
        { "both sums overflow", 3.0e37f, 3.0e37f, 0.0f },
        { "left infinite", infinite, 0.5f, 0.5f },
        { "both infinite", infinite, infinite, 1.0f },
        { "correlation not a number", 0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN() },
    };
    for (const auto& c : cases)
    {
        std::array<float, 8> widths {};
        computeStereoWidths (flat (c.left), flat (c.right), { c.correlation, c.correlation, c.correlation, c.correlation }, widths);
        for (auto w : widths)
            EXPECT_TRUE (std::isfinite (w) && w >= -100.0f && w <= 100.0f) << c.name << ": " << w;
    }
}

TEST (BandQuality, RegionsAndTolerance)
{
    BandQualityAnalysis quality;
    // Before any target: a flat target at the target level with 6 dB tolerance.
    quality.setTargetLevel (-20.0f);
    quality.process (flat (-25.0f));
    for (const auto& region : quality.getRegions())
    {
        EXPECT_FLOAT_EQ (region.measuredMean, -25.0f);
        EXPECT_FLOAT_EQ (region.targetMean, -20.0f);
        EXPECT_FLOAT_EQ (region.toleranceMean, 6.0f);
        EXPECT_TRUE (region.isWithinTolerance);
    }

    // Regions of the default limits: low 0..20, mid 21..212, high 213..330; band 331 in none.
    BandVector measured = flat (-30.0f);
    for (size_t band = 0; band < 21; ++band)
        measured[band] = -10.0f;
    for (size_t band = 213; band < 331; ++band)
        measured[band] = -50.0f;
    // An extreme value makes a wrong upper bound obvious: including it would lift the high mean
    // from -50 to about -41.
    measured[331] = 1000.0f;
    quality.pushTargetCurves (flat (-30.0f), flat (3.0f));
    // The region's target mean follows this level, not the -30 of the flat curve pushed above.
    quality.setTargetLevel (-26.0f);
    quality.process (measured);
    const auto& regions = quality.getRegions();
    EXPECT_FLOAT_EQ (regions[0].measuredMean, -10.0f);
    EXPECT_FLOAT_EQ (regions[1].measuredMean, -30.0f);
    EXPECT_FLOAT_EQ (regions[2].measuredMean, -50.0f);
    EXPECT_FLOAT_EQ (regions[1].targetMean, -26.0f);
    EXPECT_FALSE (regions[1].isWithinTolerance); // 4 dB away with 3 dB tolerance

    // Lower limit above the upper one: the mid region holds one band.
    quality.setRegionBands (200, 100);
    // Processing the same levels again makes the means read below belong to the new bounds.
    quality.process (measured);
    EXPECT_FLOAT_EQ (quality.getRegions()[1].measuredMean, measured[200]);
}

TEST (BandQuality, StateRoundTripAndHostileStates)
{
    BandQualityAnalysis source;
    source.pushTargetCurves (flat (-31.0f), flat (4.0f));
    source.setTargetLevel (-22.0f);
    source.setRegionBands (30, 200);
    source.process (flat (-25.0f));

    BandQualityAnalysis restored;
    restored.setState (source.getState());
    EXPECT_EQ (juce::JSON::toString (restored.getState()), juce::JSON::toString (source.getState()));

    // Bad parts are skipped, good parts are still taken.
    auto hostile = source.getState().clone();
    // The bounds are checked as a pair: 300 against the stored 200 is out of order, so both keep
    // their defaults of 21 and 213.
    hostile.getArray()->set (3, 300);              // low bound after the high one
    hostile.getArray()->set (5, juce::var (std::numeric_limits<double>::infinity()));
    hostile.getArray()->getReference (1).getArray()->removeLast(); // 331 values
    auto& regions = *hostile.getArray()->getReference (0).getArray();
    regions.getReference (0).getArray()->removeLast(); // a record of three

    BandQualityAnalysis target;
    target.setState (hostile);
    EXPECT_EQ (target.getLowRegionEnd(), 21u);
    EXPECT_EQ (target.getHighRegionStart(), 213u);
    EXPECT_FLOAT_EQ (target.getTargetLevel(), 0.0f);
    // The shortened curve is refused and the default of -30 stays, while the intact tolerance
    // curve beside it is taken.
    EXPECT_FLOAT_EQ (target.getCurrentTargetMean()[0], -30.0f);
    EXPECT_FLOAT_EQ (target.getCurrentTolerance()[0], 4.0f);
    // Records are judged one by one: region 0 keeps its initial -100, region 1 takes the stored
    // -25.
    EXPECT_FLOAT_EQ (target.getRegions()[0].measuredMean, -100.0f);
    EXPECT_FLOAT_EQ (target.getRegions()[1].measuredMean, -25.0f);

    // The five-element list is skipped as a whole. Had its element 3 been read as the low bound,
    // the result would be 4 instead of 21.
    for (const auto& bad : { juce::var(), juce::var ("x"), juce::var (juce::Array<juce::var> { 1, 2, 3, 4, 5 }) })
    {
        target.setState (bad);
        EXPECT_EQ (target.getLowRegionEnd(), 21u);
    }
}
