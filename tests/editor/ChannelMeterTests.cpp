/*
 * Checks how the channel meters and their numeric readouts divide their area, turn levels into bar
 * positions and texts, and order surround channels. The components are laid out, fed and queried
 * directly, so the tests that look at a pending repaint call timerCallback themselves to empty the
 * queue.
 */
#include "EditorTestSupport.h"

#include <editor/ChannelMeters.h>

#include <gtest/gtest.h>

namespace
{
zuvo::MeterPlot::OptionsTriple meterOptions()
{
    zuvo::BarPlot::Options options;
    options.barColour = juce::Colours::green;
    return { options, options, options };
}

std::vector<int> visibleMeterXs (const MultiChannelMeter& meter)
{
    std::vector<int> xs;
    for (std::size_t i = 0; i < 6; ++i)
        if (meter.getChannelMeter (i).isVisible())
            xs.push_back (meter.getChannelMeter (i).getX());
    return xs;
}
} // namespace

TEST (MultiChannelMeter, LaysOutOneTwoAndSixChannels)
{
    struct Case
    {
        int width;
        std::size_t channels;
        std::vector<int> xs;
        int meterWidth;
    };
    // Positions and widths are whole pixels and the remainder stays free at the right: six meters
    // in 200 pixels step by 34 and are 26 wide, so the last one ends at 170 + 26 = 196.
    const Case cases[] = {
        { 120, 1, { 0 }, 120 },
        { 101, 2, { 0, 53 }, 48 },
        { 200, 6, { 0, 34, 68, 102, 136, 170 }, 26 },
        { 100, 3, { 0, 34, 68 }, 30 },
    };

    for (const auto& c : cases)
    {
        MultiChannelMeter meter (meterOptions(), zuvo::meterAxis);
        meter.setBounds (0, 0, c.width, 80);
        meter.setNumChannels (c.channels);
        EXPECT_EQ (visibleMeterXs (meter), c.xs) << c.channels << " channels";
        EXPECT_EQ (meter.getChannelMeter (c.channels - 1).getWidth(), c.meterWidth);
        EXPECT_EQ (meter.getChannelMeter (0).getHeight(), 80);
    }
}

TEST (MultiChannelMeter, CountsItCannotShowAreIgnoredAndZeroHidesAll)
{
    MultiChannelMeter meter (meterOptions(), zuvo::meterAxis);
    meter.setBounds (0, 0, 200, 80);
    meter.setNumChannels (2);
    meter.setNumChannels (7);
    EXPECT_EQ (meter.getNumChannels(), 2u);
    EXPECT_EQ (visibleMeterXs (meter).size(), 2u);
    meter.setNumChannels (0);
    EXPECT_TRUE (visibleMeterXs (meter).empty());
}

TEST (MultiChannelMeter, BarsAreFullAtZeroAndEmptyAtTheBottomOfTheAxis)
{
    MultiChannelMeter meter (meterOptions(), zuvo::meterAxis);
    EXPECT_FLOAT_EQ (meter.levelToPosition (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (meter.levelToPosition (6.0f), 1.0f);
    // The axis is not linear in dB: a straight line from -84 to 0 would put -12 at 72/84, about
    // 0.86, but here the top 12 dB take a third of the bar.
    EXPECT_NEAR (meter.levelToPosition (-12.0f), 2.0f / 3.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (meter.levelToPosition (-84.0f), 0.0f);
    EXPECT_FLOAT_EQ (meter.levelToPosition (-120.0f), 0.0f);
}

TEST (MultiChannelMeter, SixChannelsShowInDisplayOrder)
{
    // Each entry is the model channel shown in that slot: slot 3 holds 5, so it reads the LFE
    // value -6.0.
    EXPECT_EQ (channelDisplayOrder (6), (std::array<std::size_t, 6> { 1, 2, 0, 5, 3, 4 }));
    for (std::size_t n : { 1u, 2u, 3u })
        EXPECT_EQ (channelDisplayOrder (n), (std::array<std::size_t, 6> { 0, 1, 2, 3, 4, 5 }));

    // Model order C, L, R, Ls, Rs, LFE; the readouts read L, R, C, LFE, Ls, Rs.
    editortest::FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    editortest::Root root { viewEndpoint };
    NumericLevelsContainer numbers (root);
    numbers.setBounds (0, 0, 60, 100);
    numbers.setNumChannels (6);
    MeterLevels levels;
    levels.peakHold = { -3.0f, -1.0f, -2.0f, -4.0f, -5.0f, -6.0f };
    numbers.setLevels (levels);
    const char* expected[] = { "-1.0", "-2.0", "-3.0", "-6.0", "-4.0", "-5.0" };
    for (std::size_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ (numbers.getSlotText (slot), expected[slot]);
}

TEST (NumericLevels, ReadoutTexts)
{
    // The floor is tested on the level and not on its rounded text: -99.0 reads -inf, yet -98.96
    // rounds to -99.0. 3.05f is stored slightly below 3.05 and so gives 3.0.
    const std::pair<float, const char*> cases[] = {
        { -99.0f, "-inf" }, { -100.0f, "-inf" }, { -98.96f, "-99.0" }, { -12.34f, "-12.3" },
        { -12.36f, "-12.4" }, { 0.0f, "0.0" }, { 3.05f, "3.0" }, { -0.04f, "-0.0" },
    };
    for (const auto& [level, text] : cases)
        EXPECT_EQ (levelReadoutText (level), text) << level;
}

TEST (NumericLevels, TurnUprightAboveTwoChannelsAndRepaintOnlyOnChange)
{
    editortest::FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    editortest::Root root { viewEndpoint };
    NumericLevelsContainer numbers (root);
    numbers.setBounds (0, 0, 60, 100);

    EXPECT_EQ (numbers.getSlotText (0), "-inf") << "levels start at the floor";

    numbers.setNumChannels (2);
    EXPECT_FALSE (numbers.isRotated());
    EXPECT_EQ (numbers.getSlotArea (1), juce::Rectangle<float> (30.0f, 0.0f, 30.0f, 100.0f));
    numbers.setNumChannels (3);
    EXPECT_TRUE (numbers.isRotated());
    // The cell is measured in turned coordinates: its width is the component's height, 100, and
    // its height a third of the component's width, 60 / 3 = 20.
    EXPECT_NEAR (numbers.getCell().getWidth(), 100.0f, 1.0e-3f);
    EXPECT_NEAR (numbers.getCell().getHeight(), 20.0f, 1.0e-3f);
    // Unlike the meters, the readouts refuse zero as well, so 3 channels remain after both calls.
    numbers.setNumChannels (0);
    numbers.setNumChannels (9);
    EXPECT_EQ (numbers.getNumChannels(), 3u);

    // Empties what the layout calls may have queued, so the next check sees only the new levels.
    numbers.timerCallback();
    MeterLevels levels;
    levels.peakHold.fill (-20.0f);
    numbers.setLevels (levels);
    EXPECT_TRUE (numbers.isRepaintPending());
    numbers.timerCallback();
    numbers.setLevels (levels);
    EXPECT_FALSE (numbers.isRepaintPending());
}
