/*
 * Tests a seeded random source whose output is low-pass filtered, and the text that printVar
 * writes for a juce::var. The random tests run the object beside a juce::Random, or a twin with
 * the same seed, so expected values come from the same draws. The printing test compares table
 * rows with what lands in the stream.
 */
#include <zuvo_utilities/zuvo_utilities.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
// Takes the generator by reference, so each call advances its state; a second call on the same
// object would continue the sequence, not restart it.
std::vector<float> draw (zuvo::SmoothedRandom& random, int count)
{
    std::vector<float> values;

    for (int i = 0; i < count; ++i)
        values.push_back (random.next());

    return values;
}

TEST (SmoothedRandom, WithoutSmoothingItIsTheGeneratorsOwnSequence)
{
    zuvo::SmoothedRandom random (0.0f, 1234);
    juce::Random reference (1234);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (random.next(), reference.nextFloat()) << i;
}

TEST (SmoothedRandom, StaysInRangeMovesAtMostItsShareAndRepeatsPerSeed)
{
    struct Case
    {
        float smoothing;
        juce::int64 seed;
    };

    for (const auto& c : { Case { 0.0f, 1 }, Case { 0.5f, 2 }, Case { 0.9f, 3 }, Case { 0.99f, 4 } })
    {
        SCOPED_TRACE (c.smoothing);
        zuvo::SmoothedRandom random (c.smoothing, c.seed), again (c.smoothing, c.seed), other (c.smoothing, c.seed + 1);
        const auto values = draw (random, 5000);

        EXPECT_EQ (values, draw (again, 5000));
        EXPECT_NE (values, draw (other, 5000));

        // One step moves the value by (1 - a) times its distance to a new draw, never more.
        float previous = 0.0f;

        for (auto v : values)
        {
            ASSERT_GE (v, 0.0f);
            ASSERT_LT (v, 1.0f);
            // The first comparison is with 0, the filter's starting value. At smoothing 0.9 a step
            // may be 0.1 at most; the extra 1.0e-6 absorbs float rounding.
            ASSERT_LE (std::abs (v - previous), 1.0f - c.smoothing + 1.0e-6f);
            previous = v;
        }

        // After the filter settled the values wander around the middle.
        double sum = 0.0;

        // Starting from 0 pulls the early values down. At 0.99 the start still weighs 0.99^1000,
        // about 0.00004, after the skipped values.
        for (std::size_t i = 1000; i < values.size(); ++i)
            sum += values[i];

        EXPECT_NEAR (sum / (double) (values.size() - 1000), 0.5, 0.1);
    }
}

TEST (SmoothedRandom, RangedFormsScaleTheSameFilteredValue)
{
    zuvo::SmoothedRandom random (0.5f, 77);
    juce::Random reference (77);

    const auto r1 = reference.nextFloat();
    EXPECT_FLOAT_EQ (random.next (2.0f, 4.0f), 2.0f + 2.0f * (0.5f * r1));

    const auto r2 = reference.nextFloat();
    // The filter state before this draw is 0.5 * r1, unscaled: the range 2 to 4 of the previous
    // call was applied to its result and not fed back.
    const auto y2 = 0.5f * r2 + 0.5f * (0.5f * r1);
    EXPECT_FLOAT_EQ (random.next (juce::Range<float> (-1.0f, 1.0f)), -1.0f + 2.0f * y2);

    const auto r3 = reference.nextFloat();
    EXPECT_FLOAT_EQ (random.next(), 0.5f * r3 + 0.5f * y2);
}

TEST (SmoothedRandom, AnOutOfRangeSmoothingFactorIsClamped)
{
    EXPECT_EQ (zuvo::SmoothedRandom (1.5f, 1).getSmoothingFactor(), 1.0f);
    EXPECT_EQ (zuvo::SmoothedRandom (-0.5f, 1).getSmoothingFactor(), 0.0f);
}

//==============================================================================
TEST (PrintVar, WritesNestedArraysAndPlainValues)
{
    const auto array = [] (std::initializer_list<juce::var> elements) { return juce::var (juce::Array<juce::var> (elements)); };

    struct Case
    {
        juce::var value;
        const char* text;
    };

    // One space separates elements and brackets, also in an empty array; true prints as 1 and a
    // void var as nothing.
    const std::vector<Case> cases {
        { array ({}), "[ ]" },
        { array ({ 1, array ({ 2, 3 }) }), "[ 1 [ 2 3 ] ]" },
        { array ({ array ({}), array ({ array ({ "deep" }) }) }), "[ [ ] [ [ deep ] ] ]" },
        { juce::var ("no quotes"), "no quotes" },
        { array ({ 1.5, true, "a b" }), "[ 1.5 1 a b ]" },
        { juce::var(), "" },
    };

    for (const auto& c : cases)
    {
        std::ostringstream out;
        auto& returned = zuvo::printVar (out, c.value);
        EXPECT_EQ (&returned, &out);
        EXPECT_EQ (out.str(), c.text);
    }
}
} // namespace
