/*
 * Checks the text and the repaint requests of a readout that shows level minus reference. Each
 * test feeds values through setValues and reads the result back at once, without pumping messages.
 */
#include "FakeProcessor.h"
#include "editor/targets/DifferenceReadout.h"

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

using namespace targetviews;

namespace
{
class Readout : public ::testing::Test
{
protected:
    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    DifferenceReadout readout { editor, "Low" };
};
} // namespace

TEST_F (Readout, ShowsTheSignedDifferenceWithOneDecimal)
{
    struct Case
    {
        float level, reference;
        const char* text;
    };
    // The plus depends on the unrounded difference: 0.1 gets it, while 0.09 is shown as "0.1"
    // without one. A level of -100 gives a bare "-" instead of -50.0.
    const Case cases[] {
        { -20.0f, -21.26f, "+1.3" },
        { -21.0f, -20.2f, "-0.8" },
        { -100.0f, -50.0f, "-" },
        { -20.0f, -20.1f, "+0.1" },
        { -20.0f, -20.09f, "0.1" },
    };
    for (const auto& c : cases)
    {
        readout.setValues (c.level, c.reference, juce::Colours::white);
        EXPECT_EQ (readout.getValueText(), c.text) << c.level << " " << c.reference;
    }
    EXPECT_EQ (readout.getComponentID(), "DifferenceReadout::Low");
    EXPECT_EQ (readout.label, "diff");
}

TEST_F (Readout, KeepsTheDecimalPointWhenTheHostUsesADecimalComma)
{
    // The comma locale lasts until the end of the test, so it covers both the formatting and the
    // comparison.
    const arvo::test::DecimalCommaLocale comma;
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;

    for (const auto& [level, text] : { std::pair { -20.0f, "+1.3" }, std::pair { -22.0f, "-0.7" } })
    {
        readout.setValues (level, -21.26f, juce::Colours::white);
        EXPECT_EQ (readout.getValueText(), text) << level;
    }
}

TEST_F (Readout, UnchangedValuesQueueNoRepaint)
{
    readout.setValues (-20.0f, -21.0f, juce::Colours::white);
    // Clears the pending repaint of the first call, so the flag below reflects the second call
    // alone.
    readout.timerCallback();
    readout.setValues (-20.0f, -21.0f, juce::Colours::white);
    EXPECT_FALSE (readout.isRepaintPending());
    // Same numbers, new colour: that alone must request a repaint.
    readout.setValues (-20.0f, -21.0f, juce::Colour (0xff00c79c));
    EXPECT_TRUE (readout.isRepaintPending());
}

TEST_F (Readout, DecimalsMoveThePlusThreshold)
{
    readout.setNumberOfDecimals (0);
    readout.setValues (-20.0f, -20.6f, juce::Colours::white);
    // 0.6 rounds to 1 but is less than one whole step, so no plus appears.
    EXPECT_EQ (readout.getValueText(), "1");
    readout.setNumberOfDecimals (2);
    // The new precision must reformat the stored values, as setValues is not called again.
    EXPECT_EQ (readout.getValueText(), "+0.60");
}
