// The region limits: the derived pair keeps a tenth of the logarithmic span between them, and the
// limits' juce::Values are only touched on the message thread.
#include "processing/FrequencyRangeConversionModel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// One derivation: changed names the limit that moved and so picks the rule, lower and upper go in,
// and the expected pair comes out.
struct PairCase
{
    const char* changed;
    float lower, upper;
    float expectedLower, expectedUpper;
};

// A tenth of the three decades from 20 Hz to 20 kHz is 0.3 decades, a factor of about 1.995. The
// limit that moved stays and pushes the other: lower 100 with upper 150 gives 100 * 1.995 =
// 199.53. Where the other would leave the scale it stops at the end and the moved one gives way:
// lower 12000 would need 23943, so the pair becomes 10023.7 to 20000. A lower limit of 0 passes
// through unchanged.
const PairCase pairCases[] = {
    { "lower", 100.0f, 20000.0f, 100.0f, 20000.0f },
    { "lower", 100.0f, 150.0f, 100.0f, 199.53f },
    { "lower", 12000.0f, 15000.0f, 10023.7f, 20000.0f },
    { "lower", 12000.0f, 20.0f, 10023.7f, 20000.0f },
    { "lower", 0.0f, 20.0f, 0.0f, 20.0f },
    { "upper", 20.0f, 30.0f, 20.0f, 39.905f },
    { "upper", 5000.0f, 30.0f, 20.0f, 39.905f },
    { "upper", 800.0f, 1000.0f, 501.19f, 1000.0f },
    { "upper", 150.0f, 4000.0f, 150.0f, 4000.0f },
};

struct RangeListener : FrequencyRangeConversionModel::Listener
{
    void rangeChanged (FrequencyRangeConversionModel::Range range) override { ranges.push_back (range); }
    std::vector<FrequencyRangeConversionModel::Range> ranges;
};
} // namespace

TEST (FrequencyRangeConversionModel, DerivedPairs)
{
    for (const auto& c : pairCases)
    {
        // Compared as std::string, since == on two const char pointers would compare addresses.
        const auto pair = std::string (c.changed) == "lower" ? FrequencyRangeConversionModel::rangeForLowerChange (c.lower, c.upper)
                                                             : FrequencyRangeConversionModel::rangeForUpperChange (c.lower, c.upper);
        // The added 1e-3 keeps a tolerance for the row that expects 0, where the relative part
        // vanishes.
        EXPECT_NEAR (pair.getStart(), c.expectedLower, c.expectedLower * 1e-4f + 1e-3f) << c.changed << " " << c.lower << " " << c.upper;
        EXPECT_NEAR (pair.getEnd(), c.expectedUpper, c.expectedUpper * 1e-4f) << c.changed << " " << c.lower << " " << c.upper;
    }

    EXPECT_TRUE (FrequencyRangeConversionModel::isValid ({ 20.0f, 20000.0f }));
    EXPECT_FALSE (FrequencyRangeConversionModel::isValid ({ 19.9f, 100.0f }));
    EXPECT_FALSE (FrequencyRangeConversionModel::isValid ({ 100.0f, 20000.5f }));
}

TEST (FrequencyRangeConversionModel, ParameterChangesDeliverThePairOnTheMessageThread)
{
    FrequencyRangeConversionModel model;
    RangeListener first, second;
    std::vector<std::string> order;
    model.addListener (&first);
    model.addListener (&second);
    model.onRangeChanged = [&] (FrequencyRangeConversionModel::Range) { order.push_back ("callback"); };

    // A value equal to the one held notifies nobody.
    model.parameterValueChanged ("general_spectral_lower_limit", 20.0f);
    // Unless the message loop runs, a late notification would go unseen and the check below would
    // pass for nothing.
    arvo::test::pumpMessages (20);
    EXPECT_TRUE (first.ranges.empty());
    EXPECT_EQ (model.getRange(), FrequencyRangeConversionModel::Range (0.0f, 0.0f));

    // Other ids and other value types are ignored.
    model.parameterValueChanged ("general_spectral_lower_limit", 3);
    model.parameterValueChanged ("hose_target_mean", -20.0f);
    arvo::test::pumpMessages (20);
    EXPECT_TRUE (first.ranges.empty());

    model.parameterValueChanged ("general_spectral_lower_limit", 12000.0f);
    EXPECT_TRUE (first.ranges.empty()) << "the values notify asynchronously";
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! first.ranges.empty(); }));
    EXPECT_NEAR (first.ranges[0].getStart(), 10023.7f, 0.1f);
    EXPECT_EQ (second.ranges.size(), 1u);
    // The callback runs once per change, not once per listener.
    EXPECT_EQ (order.size(), 1u);

    // From another thread (host automation): the value changes later, on the message thread.
    std::thread automation ([&] { model.parameterValueChanged ("general_spectral_upper_limit", 30.0f); });
    // The join ensures the call has returned; as no messages are pumped before the next check, the
    // old 20000 must still be there.
    automation.join();
    EXPECT_EQ ((double) model.getUpperLimit().getValue(), 20000.0);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return first.ranges.size() == 2; }));
    // The limit holds the 30 that was set while the derived pair ends at 39.905: the rule does not
    // write back into the limits.
    EXPECT_EQ ((double) model.getUpperLimit().getValue(), 30.0);
    EXPECT_NEAR (first.ranges[1].getEnd(), 39.905f, 0.001f);
    EXPECT_EQ (model.getRange(), first.ranges[1]);

    model.removeListener (&first);
    model.removeListener (&second);
}

TEST (FrequencyRangeConversionModel, ChangesFromAnotherThreadApplyInTheOrderTheyCame)
{
    FrequencyRangeConversionModel model;
    RangeListener listener;
    model.addListener (&listener);

    std::thread automation ([&]
    {
        // Were this 1000 applied last, the upper rule would give 501.19 to 1000, so the final pair
        // reveals the order.
        model.parameterValueChanged ("general_spectral_upper_limit", 1000.0f);
        model.parameterValueChanged ("general_spectral_lower_limit", 800.0f);
    });
    automation.join();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.ranges.size() == 2; }));
    arvo::test::pumpMessages (20);
    // The lower limit came last, so its rule decides: (800, 800 + a tenth of the span).
    EXPECT_NEAR (model.getRange().getStart(), 800.0f, 0.01f);
    EXPECT_NEAR (model.getRange().getEnd(), 1596.2f, 0.1f);
    model.removeListener (&listener);
}

TEST (FrequencyRangeConversionModel, AxisMapsLikeTheModel)
{
    const auto axis = FrequencyRangeConversionModel::createAxis();
    EXPECT_EQ (axis.getScale(), zuvo::Axis::custom);
    EXPECT_FALSE (axis.isInverted());
    EXPECT_EQ (axis.getRange(), zuvo::Axis::Range (0.0f, 1.0f));

    for (const float frequency : { 20.0f, 199.526f, 2000.0f, 20000.0f, 0.0f })
        EXPECT_NEAR (axis.valueToPosition (frequency), FrequencyRangeConversionModel::positionOfFrequency (frequency), 1e-6) << frequency;

    // A third of the three decades is one decade above 20 Hz, and a position beyond 1 stops at 20
    // kHz.
    EXPECT_NEAR (axis.positionToValue (1.0f / 3.0f), 200.0f, 0.01f);
    EXPECT_EQ (axis.positionToValue (1.2f), 20000.0f);
}
