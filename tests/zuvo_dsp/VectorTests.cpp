/*
 * Checks the vector arithmetic from the bottom up: first the VectorMaths functions on raw
 * pointers, then the Vector and BandValues members, and finally the ring, the block history and
 * the SIMD lane helpers. The VectorMaths operations report through a status code, while the
 * reductions return their value directly and fall back to a default on bad input. Inputs are small
 * enough to work out by hand and often sit right on a limit, so a changed comparison or operand
 * order shows up.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

using zuvo::VectorMaths;
using Status = VectorMaths::Status;

TEST (VectorMaths, SubtractAndDivideComputeAMinusBAndAOverB)
{
    const float a[] = { 5.0f }, b[] = { 3.0f };
    float out[1] {};
    // 5 and 3 make a swapped operand order visible: it would give -2 here and 0.6 in the division.
    EXPECT_EQ (VectorMaths::subtract (a, b, out, 1), VectorMaths::noError);
    EXPECT_EQ (out[0], 2.0f);
    EXPECT_EQ (VectorMaths::divide (a, b, out, 1), VectorMaths::noError);
    EXPECT_EQ (out[0], 5.0f / 3.0f);

    float inPlace[] = { 5.0f };
    // The first argument is both the minuend and the destination.
    VectorMaths::subtractInPlace (inPlace, b, 1);
    EXPECT_EQ (inPlace[0], 2.0f);

    // Constant operands come last but one: (source, destination, constant, length).
    const float x[] = { 1.0f, -2.0f };
    float y[2] {};
    VectorMaths::subtractConstant (x, y, 1.0f, 2);
    EXPECT_EQ (y[1], -3.0f);
    VectorMaths::divideByConstant (x, y, 4.0f, 2);
    EXPECT_EQ (y[0], 0.25f);

    // A complex vector with a real constant is handled as interleaved floats.
    const std::complex<float> z[] = { { 1.0f, 2.0f } };
    std::complex<float> w[1];
    // The length counts complex elements, so 1 covers both floats of the pair.
    VectorMaths::multiplyByConstant (z, w, 3.0f, 1);
    EXPECT_EQ (w[0], std::complex<float> (3.0f, 6.0f));
    // This is a true complex division: (1+2i) / (1+2i) = 1 + 0i, where dividing part by part would
    // give (1, 1).
    VectorMaths::divide (z, z, w, 1);
    EXPECT_EQ (w[0], std::complex<float> (1.0f, 0.0f));
}

TEST (VectorMaths, StatusCodesForBadInput)
{
    float data[4] = { 1, 2, 3, 4 };
    float out[4] {};

    struct Case { const char* what; Status status; Status expected; };
    const Case cases[] = {
        { "null source", VectorMaths::add<float> (nullptr, data, out, 4), VectorMaths::nullPointer },
        { "null destination", VectorMaths::multiplyByConstant<float> (data, nullptr, 2.0f, 4), VectorMaths::nullPointer },
        { "null beats length", VectorMaths::add<float> (nullptr, data, out, 0), VectorMaths::nullPointer },
        { "length 0", VectorMaths::add (data, data, out, 0), VectorMaths::sizeError },
        { "negative length", VectorMaths::sqrt (data, out, -3), VectorMaths::sizeError },
        { "zero divisor constant", VectorMaths::divideByConstant (data, out, 0.0f, 4), VectorMaths::divideByZero },
        { "threshold relation", VectorMaths::threshold (data, out, 4, 2.0f, VectorMaths::Relation::equal), VectorMaths::badArgument },
        { "negative magnitude level", VectorMaths::thresholdAbs (data, out, 4, -1.0f, VectorMaths::Relation::less), VectorMaths::thresholdNegativeLevel },
        { "fine", VectorMaths::add (data, data, out, 4), VectorMaths::noError },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.status, c.expected) << c.what;

    // A zero element divisor is computed (IEEE) and reported as a warning.
    const float zeros[4] {};
    // Unlike a zero constant, which is refused with an error, a zero among the elements does not
    // stop the operation: 1 / 0 is stored as infinity.
    EXPECT_EQ (VectorMaths::divide (data, zeros, out, 4), VectorMaths::divideByZeroWarning);
    EXPECT_EQ (out[0], INFINITY);

    const float negative[] = { 4.0f, -1.0f };
    // The negative element yields NaN and sets the status, but its neighbour is still computed.
    EXPECT_EQ (VectorMaths::sqrt (negative, out, 2), VectorMaths::sqrtNegativeArgument);
    EXPECT_EQ (out[0], 2.0f);
    EXPECT_TRUE (std::isnan (out[1]));

    // A refused division by a zero constant leaves the destination untouched.
    float untouched[] = { 7.0f };
    // Source and destination are the same buffer, so any write would replace the 7 with infinity.
    VectorMaths::divideByConstant (untouched, untouched, 0.0f, 1);
    EXPECT_EQ (untouched[0], 7.0f);
}

TEST (VectorMaths, StatusTexts)
{
    EXPECT_STREQ (zuvo::ippStatusToString (0), "No errors.");
    EXPECT_STREQ (zuvo::ippStatusToString (2), "Zero value(s) for the divisor in the Div function.");
    // The trailing space belongs to the text and is compared as well.
    EXPECT_STREQ (zuvo::ippStatusToString (-2), "Unknown/unspecified error. ");
    EXPECT_STREQ (zuvo::ippStatusToString (-6), "Incorrect value for data size.");
    EXPECT_STREQ (zuvo::ippStatusToString (-8), "Null pointer error.");
    EXPECT_STREQ (zuvo::ippStatusToString (-10), "An attempt to divide by zero.");
    EXPECT_STREQ (zuvo::ippStatusToString (-221), "Error when loading the dynamic library.");
    // Codes without a text share one fallback, including -3, right next to the known -2.
    for (int unknown : { -3, -20, 6, 53, 1000 })
        EXPECT_STREQ (zuvo::ippStatusToString (unknown), "Unknown IPP status.") << unknown;
}

TEST (VectorMaths, ReductionsRampsAndThresholds)
{
    const float values[] = { -0.9f, 0.5f, 0.25f };
    EXPECT_EQ (VectorMaths::absolutePeak (values, 3), 0.9f);
    // The last argument is a fallback and not a starting value: the elements add up to -0.15, and
    // adding -1 would give -1.15.
    EXPECT_FLOAT_EQ (VectorMaths::sum (values, 3, -1.0f), -0.15f);
    // An empty or null input returns the caller's fallback, which avoids a division by zero;
    // without one, the complex sum below returns zero.
    EXPECT_EQ (VectorMaths::mean (values, 0, 42.0f), 42.0f);
    EXPECT_EQ (VectorMaths::mean (static_cast<const float*> (nullptr), 3, 42.0f), 42.0f);
    EXPECT_EQ (VectorMaths::maximum (values, 3), 0.5f);
    EXPECT_EQ (VectorMaths::minimum (values, 3), -0.9f);
    EXPECT_EQ (VectorMaths::sum (static_cast<const std::complex<float>*> (nullptr), 2), std::complex<float> {});

    float ramp[5] {};
    // True includes the end value, so the step is 1 / (5 - 1) = 0.25. False leaves it out, with a
    // step of 1 / 5 = 0.2 and a last value of 0.8.
    VectorMaths::fillLinearRamp (ramp, 5, { 0.0f, 1.0f }, true);
    EXPECT_EQ (std::vector<float> (ramp, ramp + 5), (std::vector<float> { 0, 0.25f, 0.5f, 0.75f, 1 }));
    VectorMaths::fillLinearRamp (ramp, 5, { 0.0f, 1.0f }, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (ramp[i], 0.2f * static_cast<float> (i));
    std::int32_t intRamp[3] {};
    VectorMaths::fillLinearRamp (intRamp, 3, { 0, 3 }, true);
    EXPECT_EQ (intRamp[1], 2); // 1.5 rounds to even

    const float mixed[] = { 0.5f, 2.0f, -3.0f };
    float out[3] {};
    // Elements that satisfy the relation are replaced by the level. The comparison is signed, so
    // -3 is not greater than 1 and stays, while the "less" call raises it to 1.
    VectorMaths::threshold (mixed, out, 3, 1.0f, VectorMaths::Relation::greater);
    EXPECT_EQ (std::vector<float> (out, out + 3), (std::vector<float> { 0.5f, 1.0f, -3.0f }));
    VectorMaths::threshold (mixed, out, 3, 1.0f, VectorMaths::Relation::less);
    EXPECT_EQ (std::vector<float> (out, out + 3), (std::vector<float> { 1.0f, 2.0f, 1.0f }));
    // Compares magnitudes and keeps the sign, so -3 becomes -1.
    VectorMaths::thresholdAbs (mixed, out, 3, 1.0f, VectorMaths::Relation::greater);
    EXPECT_EQ (std::vector<float> (out, out + 3), (std::vector<float> { 0.5f, 1.0f, -1.0f }));

    float flipped[3] {};
    VectorMaths::flip (mixed, flipped, 3);
    EXPECT_EQ (flipped[0], -3.0f);
}

TEST (Vector, MemberOperations)
{
    zuvo::Vector<float> v { 3.0f, 4.0f };
    EXPECT_EQ (v.meanSquare(), 12.5f);
    EXPECT_NEAR (v.rms(), 3.5355f, 1e-4f);
    // An empty vector has no mean square, and NaN says so where 0 would look like silence.
    EXPECT_TRUE (std::isnan (zuvo::Vector<float>().meanSquare()));

    zuvo::Vector<float> small { 1e-9f, -1e-8f, 1.1e-8f };
    // The limit applies to the magnitude and includes 1e-8 itself: -1e-8 becomes zero while 1.1e-8
    // stays.
    small.flushSmallValues();
    EXPECT_EQ (small, (zuvo::Vector<float> { 0.0f, 0.0f, 1.1e-8f }));

    EXPECT_TRUE ((zuvo::Vector<float> { 1.0f, 1.0000001f }).isUnity());
    EXPECT_FALSE ((zuvo::Vector<float> { 1.0f, 1.001f }).isUnity());
    // With no elements nothing can fail the test, so the answer is true. The comparison is strict:
    // 5 is not above 5.
    EXPECT_TRUE (zuvo::Vector<float>().allAbove (5.0f));
    EXPECT_FALSE ((zuvo::Vector<float> { 6.0f, 5.0f }).allAbove (5.0f));

    zuvo::Vector<float> levels { 0.0f, 1e-6f, 1e-5f, 1.0f };
    // The floor catches 0, whose logarithm is minus infinity, and 1e-6, which would be -120 dB.
    // 1e-5 lands exactly on the floor.
    levels.toDecibels (-100.0f);
    for (float x : { levels[0], levels[1], levels[2] })
        EXPECT_NEAR (x, -100.0f, 1e-4f);
    EXPECT_EQ (levels[3], 0.0f);

    zuvo::Vector<float> toDivide { 2.0f, 4.0f };
    // Dividing by zero leaves the elements as they were instead of filling them with infinities.
    toDivide.divideBy (0.0f);
    EXPECT_EQ (toDivide, (zuvo::Vector<float> { 2.0f, 4.0f }));
    toDivide.divideBy (2.0f);
    EXPECT_EQ (toDivide, (zuvo::Vector<float> { 1.0f, 2.0f }));

    zuvo::Vector<float> clamped { 0.5f, 2.0f };
    clamped.clamp (1.0f, zuvo::VectorMaths::Relation::greater);
    EXPECT_EQ (clamped, (zuvo::Vector<float> { 0.5f, 1.0f }));

    zuvo::BandValues a, b, sum;
    a.fill (1.0f);
    b.fill (2.0f);
    sum.setToSum (a, b);
    // Each band holds 1 + 2 = 3, and the total fixes the band count at 332.
    EXPECT_EQ (sum.sum(), 3.0f * 332.0f);
    sum.fill (0.0f);
    EXPECT_EQ (sum.max(), 0.0f);

    // A level has to be strictly above the second argument to give any gain; at the limit the
    // result is exactly 0. One decibel lower, -20 dB gives the usual 0.1.
    EXPECT_EQ (zuvo::dsp::decibelsToGainAbove (-20.0f, -20.0f), 0.0f);
    EXPECT_NEAR (zuvo::dsp::decibelsToGainAbove (-20.0f, -21.0f), 0.1f, 1e-7f);
    EXPECT_EQ (zuvo::dsp::decibelsWithFloor (0.0f, -80.0f), -80.0f);
    EXPECT_NEAR (zuvo::dsp::decibelsWithFloor (0.1f, -80.0f), -20.0f, 1e-5f);
}

TEST (Vector, RingHistoryAndLanes)
{
    zuvo::FloatRing ring;
    ring.resize (7);
    ring.setPositions (2, 6);
    // The distance runs from the first position to the second, 6 - 2 = 4. Pushing at index 6 must
    // still give 5, even if the position wraps to 0 after seven slots: 0 - 2 + 7 = 5.
    EXPECT_EQ (ring.distance(), 4u);
    ring.push (1.0f);
    EXPECT_EQ (ring.distance(), 5u);

    zuvo::dsp::BlockHistory history;
    history.fill (0.0f);
    history.values[3] = 3.0f;
    EXPECT_EQ (history.max(), 3.0f);
    // One 3 among zeros averages to 0.1, so the history has 30 entries.
    EXPECT_FLOAT_EQ (history.mean(), 0.1f);

    using namespace zuvo::dsp;
    auto x = FloatLanes::expand (0.0f);
    for (std::size_t i = 0; i < laneCount; ++i)
        x.set (i, static_cast<float> (i) - 2.5f); // -2.5, -1.5, -0.5, 0.5
    const auto magnitude = laneAbs (x);
    EXPECT_EQ (magnitude.get (0), 2.5f);
    EXPECT_EQ (magnitude.get (3), 0.5f);
    EXPECT_EQ (laneHorizontalSum (x), -4.0f);
    // -2.5 becomes -2, so the conversion does not round downwards.
    EXPECT_EQ (laneToInt (x).get (0), -2);
    EXPECT_EQ (laneDivideScalar (1.0f, x).get (3), 2.0f);
    EXPECT_TRUE (laneAllEqual (laneBroadcast (1.0f), laneBroadcast (1.0f)));
    // The mask marks the lanes to clear, so a negative lane becomes 0.
    EXPECT_EQ (laneAndNot (x, laneLessThan (x, laneBroadcast (0.0f))).get (0), 0.0f);
}
