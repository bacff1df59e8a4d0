// Axes map values to positions and back on every scale; the shared frequency, level and meter
// axes put their landmarks where the plots and grids expect them.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

#include <cmath>

using zuvo::Axis;

namespace
{
// One row of the scale table. middlePosition is stored as if the axis were not inverted, and the
// test flips it where needed. A new row must follow that rule.
struct ScaleCase
{
    const char* name;
    Axis::Scale scale;
    float start, end, base;
    bool inverted;
    // Some rows worked through: logarithmic 20 to 20000 has its middle at sqrt (20 * 20000) =
    // 632.456; from zero the curve is log10 (1 + v) / 3, so 9 lands on 1/3; exponential gives
    // (sqrt (10) - 1) / 9 = 0.240253 at half the range, and its inverse gives 1 minus that; power
    // with base 2 gives sqrt (25 / 100) = 0.5.
    float middleValue, middlePosition;
};

// Middle positions (before inversion) worked out by hand from each scale's defining curve.
const ScaleCase scaleCases[] = {
    { "linear", Axis::linear, -10.0f, 30.0f, 10.0f, false, 10.0f, 0.5f },
    { "linear inverted", Axis::linear, -60.0f, 0.0f, 10.0f, true, -15.0f, 0.75f },
    { "logarithmic", Axis::logarithmic, 20.0f, 20000.0f, 10.0f, false, 632.456f, 0.5f },
    { "logarithmic from zero", Axis::logarithmic, 0.0f, 999.0f, 10.0f, false, 9.0f, 1.0f / 3.0f },
    { "exponential", Axis::exponential, 0.0f, 2.0f, 10.0f, false, 1.0f, 0.240253f },
    { "inverse exponential", Axis::inverseExponential, 0.0f, 2.0f, 10.0f, false, 1.0f, 0.759747f },
    { "hyperbolic", Axis::hyperbolic, -1.0f, 1.0f, 10.0f, false, 0.0f, 0.954545f },
    { "inverse hyperbolic", Axis::inverseHyperbolic, -1.0f, 1.0f, 10.0f, false, 0.0f, 0.0454545f },
    { "power", Axis::power, 0.0f, 100.0f, 2.0f, false, 25.0f, 0.5f },
    { "power inverted", Axis::power, 0.0f, 100.0f, 2.0f, true, 25.0f, 0.5f },
};

// Relative error with a floor: 20000 may be off by 2, while values between -1 and 1 get a fixed
// 1e-4, so an expected 0 still has some room.
float tolerance (float value) { return 1e-4f * std::max (1.0f, std::abs (value)); }
} // namespace

TEST (Axis, EveryScaleMapsEndsAndMiddleBothWays)
{
    for (const auto& c : scaleCases)
    {
        const Axis axis ({ c.start, c.end }, c.scale, c.inverted, c.base);
        const float startPosition = c.inverted ? 1.0f : 0.0f;
        // Inversion flips the position and leaves the value alone: -15 on -60 to 0 sits at 45 / 60
        // = 0.75 and is expected at 0.25.
        const float middlePosition = c.inverted ? 1.0f - c.middlePosition : c.middlePosition;

        EXPECT_NEAR (axis.valueToPosition (c.start), startPosition, 1e-5f) << c.name;
        EXPECT_NEAR (axis.valueToPosition (c.end), 1.0f - startPosition, 1e-5f) << c.name;
        EXPECT_NEAR (axis.valueToPosition (c.middleValue), middlePosition, 1e-4f) << c.name;

        EXPECT_NEAR (axis.positionToValue (startPosition), c.start, tolerance (c.start)) << c.name;
        EXPECT_NEAR (axis.positionToValue (1.0f - startPosition), c.end, tolerance (c.end)) << c.name;
        // Ten times looser than at the ends because the table's middle figures are rounded:
        // 632.456 may be off by about 0.63.
        EXPECT_NEAR (axis.positionToValue (middlePosition), c.middleValue, tolerance (c.middleValue) * 10.0f) << c.name;

        // Positions between the landmarks come back too.
        for (float p : { 0.1f, 0.37f, 0.8f })
            EXPECT_NEAR (axis.valueToPosition (axis.positionToValue (p)), p, 1e-4f) << c.name << " at " << p;
    }
}

TEST (Axis, CustomScalesKeepTheirFunctions)
{
    // The first function turns a position into a value and the second does the reverse. They must
    // be inverses of each other, as squaring and the square root are on 0 to 1.
    const Axis square ([] (float p) { return p * p; }, [] (float v) { return std::sqrt (v); }, false, 10.0f, Axis::custom, { 0.0f, 1.0f });
    EXPECT_FLOAT_EQ (square.valueToPosition (0.25f), 0.5f);
    EXPECT_FLOAT_EQ (square.positionToValue (0.5f), 0.25f);

    // A new range does not replace custom functions; an unknown scale number behaves like custom.
    EXPECT_FLOAT_EQ (square.withRange ({ 10.0f, 20.0f }).valueToPosition (0.25f), 0.5f);
    const Axis unknown ([] (float p) { return p * 3.0f; }, [] (float v) { return v / 3.0f; }, false, 10.0f, (Axis::Scale) 9, { 0.0f, 1.0f });
    EXPECT_FLOAT_EQ (unknown.positionToValue (0.5f), 1.5f);

    // Built without functions there is nothing to call.
    const Axis empty ({ 0.0f, 2.0f }, Axis::custom);
    // Building such an axis succeeds; it is the first conversion that throws, from calling an
    // empty std::function.
    EXPECT_THROW (empty.valueToPosition (1.0f), std::bad_function_call);

    // The conversions of a normalisable range, as a custom axis over 0 .. 1.
    const Axis skewed (juce::NormalisableRange<float> (0.0f, 100.0f, 0.0f, 0.5f), true);
    EXPECT_EQ (skewed.getScale(), Axis::custom);
    EXPECT_FALSE (skewed.isInverted());
    // A skew of 0.5 makes JUCE raise the proportion to the power 1 / 0.5 = 2, so 0.5 gives 100 *
    // 0.25 = 25.
    EXPECT_NEAR (skewed.positionToValue (0.5f), 25.0f, 1e-3f);
    EXPECT_NEAR (skewed.valueToPosition (25.0f), 0.5f, 1e-5f);
}

TEST (Axis, SharedAxesPutTheirLandmarksInPlace)
{
    struct Landmark { const Axis* axis; float value, position; };
    // Frequency positions are log10 (f / 20) / 3, so each decade takes a third. The meter is
    // piecewise and gets flatter further down: 12 dB take a third of the scale from 0 to -12 but
    // only a sixth from -12 to -24, and from -36 on a sixth covers 24 dB. Levels beyond -84 run
    // past 1, and levels above 0 stay at 0.
    const Landmark landmarks[] = {
        { &zuvo::frequencyAxis, 20.0f, 0.0f },     { &zuvo::frequencyAxis, 200.0f, 1.0f / 3.0f },
        { &zuvo::frequencyAxis, 2000.0f, 2.0f / 3.0f }, { &zuvo::frequencyAxis, 20000.0f, 1.0f },
        { &zuvo::levelAxis, 0.0f, 0.0f },          { &zuvo::levelAxis, -60.0f, 1.0f },
        { &zuvo::levelAxis, -30.0f, 0.5f },
        { &zuvo::meterAxis, 0.0f, 0.0f },          { &zuvo::meterAxis, -6.0f, 1.0f / 6.0f },
        { &zuvo::meterAxis, -12.0f, 1.0f / 3.0f }, { &zuvo::meterAxis, -24.0f, 0.5f },
        { &zuvo::meterAxis, -36.0f, 2.0f / 3.0f }, { &zuvo::meterAxis, -60.0f, 5.0f / 6.0f },
        { &zuvo::meterAxis, -84.0f, 1.0f },        { &zuvo::meterAxis, -180.0f, 4.0f / 3.0f },
        { &zuvo::meterAxis, 6.0f, 0.0f },
    };

    for (const auto& l : landmarks)
        EXPECT_NEAR (l.axis->valueToPosition (l.value), l.position, 1e-5f) << l.value;

    EXPECT_NEAR (zuvo::levelAxis.positionToValue (0.5f), -30.0f, 1e-5f);
    // Compared exactly, as the end must come back without rounding error. Positions above 1 are
    // held at that same end, although the opposite conversion may leave 0 to 1.
    EXPECT_EQ (zuvo::frequencyAxis.positionToValue (1.0f), 20000.0f);
    EXPECT_EQ (zuvo::frequencyAxis.positionToValue (1.5f), 20000.0f);

    // Silence and nonsense stay on the meter's scale instead of overflowing it.
    EXPECT_GT (zuvo::meterAxis.valueToPosition (-std::numeric_limits<float>::infinity()), 1.0f);
    // NaN is placed at 1, the same position as -84 dB.
    EXPECT_EQ (zuvo::meterAxis.valueToPosition (std::nanf ("")), 1.0f);
}

TEST (Axis, LogarithmicClampsBelowItsFloor)
{
    const Axis fromZero ({ 0.0f, 999.0f }, Axis::logarithmic);
    // With a start of zero the curve uses 1 + v, so 0 maps to exactly 0 and negative values are
    // held there instead of reaching the logarithm.
    EXPECT_EQ (fromZero.valueToPosition (0.0f), 0.0f);
    EXPECT_EQ (fromZero.valueToPosition (-5.0f), 0.0f);
    EXPECT_EQ (fromZero.positionToValue (1.0f), 999.0f);

    // Above zero, values below 1 count as 1.
    EXPECT_EQ (zuvo::frequencyAxis.valueToPosition (0.5f), zuvo::frequencyAxis.valueToPosition (1.0f));
    // 1 Hz lies below the start of 20 Hz, at log10 (1 / 20) / 3, about -0.43.
    EXPECT_LT (zuvo::frequencyAxis.valueToPosition (1.0f), 0.0f) << "nothing is clamped to the range";
}

TEST (Axis, InversionAndIdentity)
{
    const Axis identity;
    EXPECT_TRUE (identity.isIdentity());
    EXPECT_EQ (identity.valueToPosition (0.3f), 0.3f);

    // inverted() returns a new axis. isIdentity() looks at scale and range only, so it stays true
    // here even though 0.3 now maps to 0.7; code that skips the mapping for an identity axis must
    // check isInverted() as well.
    const auto inverted = identity.inverted();
    EXPECT_TRUE (inverted.isIdentity());
    EXPECT_FLOAT_EQ (inverted.valueToPosition (0.3f), 0.7f);
    EXPECT_FLOAT_EQ (inverted.positionToValue (0.3f), 0.7f);

    // Inverting twice does not toggle back; the receiver stays as it was.
    EXPECT_TRUE (inverted.inverted().isInverted());
    EXPECT_FALSE (identity.isInverted());

    // Either a range other than 0 to 1 or a scale other than linear is enough to end the identity.
    EXPECT_FALSE (Axis ({ 0.0f, 2.0f }, Axis::linear).isIdentity());
    EXPECT_FALSE (Axis ({ 0.0f, 1.0f }, Axis::power).isIdentity());
}

TEST (Axis, DerivedAxesChangeOnlyWhatTheySay)
{
    const Axis axis ({ 10.0f, 100.0f }, Axis::linear, true);

    struct RangeCase { const char* name; Axis derived; float start, end; };
    // When a scaled end crosses the other one, it drags it along and leaves an empty range: 100 *
    // 0.05 = 5 is below the start of 10, giving 5 to 5, and 10 * 20 = 200 is past 100, giving 200
    // to 200. The range is therefore not turned round.
    const RangeCase cases[] = {
        { "withRange", axis.withRange ({ 0.0f, 50.0f }), 0.0f, 50.0f },
        { "withEndScaledBy", axis.withEndScaledBy (2.0f), 10.0f, 200.0f },
        { "withEndScaledBy below start", axis.withEndScaledBy (0.05f), 5.0f, 5.0f },
        { "withStartScaledBy", axis.withStartScaledBy (3.0f), 30.0f, 100.0f },
        { "withStartScaledBy past end", axis.withStartScaledBy (20.0f), 200.0f, 200.0f },
        { "withRangeDividedBy", axis.withRangeDividedBy (10.0f), 1.0f, 10.0f },
        { "withRangeOffsetBy", axis.withRangeOffsetBy (-10.0f), 0.0f, 90.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.derived.getRange().getStart(), c.start) << c.name;
        EXPECT_EQ (c.derived.getRange().getEnd(), c.end) << c.name;
        EXPECT_TRUE (c.derived.isInverted()) << c.name;
    }

    // The new range takes effect in both directions of a built-in scale.
    const auto moved = axis.withRange ({ 0.0f, 50.0f });
    // The inversion survives the new range, so its end, 50, is at position 0 and its start at
    // position 1.
    EXPECT_FLOAT_EQ (moved.valueToPosition (50.0f), 0.0f);
    EXPECT_FLOAT_EQ (moved.positionToValue (1.0f), 0.0f);
    EXPECT_EQ (axis.getRange(), Axis::Range (10.0f, 100.0f));

    const auto logarithmic = axis.withScale (Axis::logarithmic);
    // sqrt (10 * 100) is 31.6228, the middle of the logarithmic range, and 0.5 stays 0.5 under
    // inversion.
    EXPECT_NEAR (logarithmic.valueToPosition (31.6228f), 0.5f, 1e-5f);
    EXPECT_EQ (axis.withBase (2.0f).getBase(), 2.0f);

    // A proportion counts from the start of the range, so on this inverted axis 0.25 is position
    // 0.75.
    EXPECT_NEAR (axis.proportionToPosition (0.25f), 0.75f, 1e-6f);
    EXPECT_NEAR (axis.positionToProportion (0.75f), 0.25f, 1e-6f);
}

TEST (Axis, SlopesAndPositionLists)
{
    // Four points are spread evenly over the positions 0, 1/3, 2/3 and 1 and turned into values,
    // one per decade.
    const auto slope = zuvo::frequencyAxis.createSlope (4);
    ASSERT_EQ (slope.size(), 4u);
    const float expected[] = { 20.0f, 200.0f, 2000.0f, 20000.0f };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (slope[i], expected[i], expected[i] * 1e-4f) << i;

    const std::vector<double> values { 20.0, 200.0, 20000.0 };
    const auto positions = zuvo::frequencyAxis.createPositionsFromValues (values);
    ASSERT_EQ (positions.size(), 3u);
    EXPECT_NEAR (positions[1], 1.0f / 3.0f, 1e-6f);

    // A single point has no spacing between first and last, and the result is NaN, not the start
    // value, so a caller needs at least two points for usable values.
    EXPECT_TRUE (std::isnan (Axis ({ 0.0f, 2.0f }, Axis::linear).createSlope (1)[0]));
}
