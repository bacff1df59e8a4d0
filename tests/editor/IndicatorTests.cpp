/*
 * Checks the small indicator components: the line indicator, the large readout, the stereo
 * indicators, the quality label and the crosshair bracket. State, texts and geometry are read
 * through getters, while drawing is checked by painting a component into a transparent image and
 * probing its pixels. Repaints and changes made on another thread take effect only once the test
 * calls timerCallback or pumps messages, so the order of those calls is part of what is tested.
 */
#include "EditorTestSupport.h"

#include <editor/CrosshairBracket.h>
#include <editor/IndicatorWidgets.h>
#include <editor/LookAndFeel_ArvoQuintel.h>
#include <editor/StereoPropertyViews.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
// The root takes the endpoint by reference, so the endpoint is declared first. Components made in
// a test body are destroyed before these members.
class ViewTest : public ::testing::Test
{
protected:
    /** Paints the component into an image of its size, with the product look-and-feel. */
    juce::Image render (juce::Component& component)
    {
        // Calls paint directly, so child components are not drawn. The image starts cleared, which
        // lets a pixel with alpha count as something drawn, and the look-and-feel is detached
        // again because JUCE expects no component to use one when it is destroyed.
        component.setLookAndFeel (&lookAndFeel);
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paint (g);
        component.setLookAndFeel (nullptr);
        return image;
    }

    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    editortest::Root root { viewEndpoint };
    LookAndFeel_ArvoQuintel lookAndFeel;
};

// Only an exact colour match counts, so a pixel that is partly covered or blended with something
// else does not.
bool columnHasColour (const juce::Image& image, int x, juce::uint32 argb)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getARGB() == argb)
            return true;
    return false;
}

// The right and bottom edges are exclusive. JUCE returns a transparent colour outside the image,
// so an area reaching past it counts as empty there.
bool anyPixelWithAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST_F (ViewTest, RepaintQueueKeepsOnlyTheLastAreaAndSkipsUnchangedValues)
{
    HorizontalLineIndicator line (root, "Test");
    line.setBounds (0, 0, 200, 20);
    line.timerCallback();
    EXPECT_FALSE (line.isRepaintPending());

    // The marker starts at 0, so this call changes nothing and must not queue a repaint.
    line.setMarker (0.0f);
    EXPECT_FALSE (line.isRepaintPending()) << "the stored value again";

    line.mode = HorizontalLineIndicator::markerOnly;
    line.setMarker (0.1f);
    line.setMarker (0.2f);
    line.setMarker (0.3f);
    line.mode = HorizontalLineIndicator::filled;
    // This last change is made in filled mode, where the queued area is the whole 200 by 20
    // component, whatever the three changes in markerOnly mode queued before it.
    line.setMarker (0.4f);
    EXPECT_TRUE (line.isRepaintPending());
    EXPECT_EQ (line.getQueuedArea(), juce::Rectangle<int> (0, 0, 200, 20)) << "the area queued last";
    line.timerCallback();
    EXPECT_FALSE (line.isRepaintPending());

    // NaN compares unequal to itself, so a comparison with the stored marker reports a change even
    // when both are NaN. The timer call in between empties the queue, so the pending repaint can
    // only come from the second NaN.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    line.setMarker (nan);
    line.timerCallback();
    line.setMarker (nan);
    EXPECT_TRUE (line.isRepaintPending()) << "a NaN is always new";
}

TEST_F (ViewTest, LineIndicatorAreasModesAndPositions)
{
    HorizontalLineIndicator line (root, "Width Low");
    EXPECT_EQ (line.getComponentID(), "LineIndicator::Width Low");
    line.setBounds (0, 0, 200, 20);
    line.setMode (HorizontalLineIndicator::bracket);
    EXPECT_EQ (line.getState().texts, (std::pair<juce::String, juce::String> { "L", "R" }));
    // The end texts take 23 pixels on each side: 200 - 2 * 23 = 154.
    EXPECT_EQ (line.getBarArea(), juce::Rectangle<int> (23, 0, 154, 20));
    line.setMode (HorizontalLineIndicator::markerOnly);
    EXPECT_EQ (line.getState().texts, (std::pair<juce::String, juce::String> { "-1", "+1" }));
    EXPECT_EQ (line.getState().range, (std::pair<float, float> { -1.0f, 1.0f }));
    // 9 is no mode, so the previous one stays in force.
    line.setMode (9);
    EXPECT_EQ (line.mode, HorizontalLineIndicator::markerOnly);
    line.setMode (HorizontalLineIndicator::filled);
    EXPECT_EQ (line.getBarArea(), line.getLocalBounds());
    EXPECT_TRUE (line.getState().texts.first.isEmpty());

    // The bar runs from 23 to 177; values clamp to it.
    EXPECT_EQ (line.positionOf (-5.0f), 23.5f);
    // Positions use the inset bar even in filled mode, although getBarArea then returns the full
    // bounds. They lie on pixel centres: 0 is halfway, 23.5 + 154 / 2 = 100.5.
    EXPECT_EQ (line.positionOf (0.0f), 100.5f);
    EXPECT_EQ (line.positionOf (5.0f), 177.5f);
    // Inversion mirrors the bar, so the low end of the range lands at the right.
    line.inverted = 1;
    EXPECT_EQ (line.positionOf (-1.0f), 177.5f);
}

TEST_F (ViewTest, LineIndicatorDrawsBarsMarkersAndArrowsOnlyWhereTheyBelong)
{
    HorizontalLineIndicator line (root, "Paint");
    line.setBounds (0, 0, 200, 20);
    line.setRange (-1.0f, 1.0f);
    line.setMarkerColour (juce::Colour (0xffff0000));

    // Values entirely outside the range: no bar, but the marker line still shows.
    line.mode = HorizontalLineIndicator::filled;
    line.setValues (2.0f, 3.0f);
    line.setMarker (0.0f);
    auto image = render (line);
    // The probed area lies between the left end and the middle, clear of the marker line and of
    // any arrow.
    EXPECT_FALSE (anyPixelWithAlpha (image, { 30, 0, 60, 8 })) << "no bar";
    EXPECT_TRUE (columnHasColour (image, 101, 0xffff0000)) << "marker line at 0";

    // A marker below the range: the left arrow only.
    line.setMarker (-2.0f);
    image = render (line);
    EXPECT_TRUE (anyPixelWithAlpha (image, { 0, 5, 16, 10 }));
    // The values are still 2 and 3, above the range, yet no right arrow appears: in filled mode
    // the arrows follow the marker and not the values.
    EXPECT_FALSE (anyPixelWithAlpha (image, { 184, 5, 16, 10 }));

    // Mode 2 with values beyond both ends: both arrows; mode 3: none.
    line.mode = HorizontalLineIndicator::bracketWithArrows;
    line.setValues (-2.0f, 2.0f);
    image = render (line);
    EXPECT_TRUE (anyPixelWithAlpha (image, { 0, 8, 12, 4 }));
    EXPECT_TRUE (anyPixelWithAlpha (image, { 188, 8, 12, 4 }));
    line.mode = HorizontalLineIndicator::bracket;
    image = render (line);
    EXPECT_FALSE (columnHasColour (image, 5, 0xffff0000));
    EXPECT_FALSE (columnHasColour (image, 195, 0xffff0000));

    // A marker at the very end is kept inside the bar.
    line.mode = HorizontalLineIndicator::markerOnly;
    line.setMarker (1.0f);
    image = render (line);
    // The end of the range maps to 177.5, so the line has to be moved inwards to cover column 176
    // and leave 178 untouched.
    EXPECT_TRUE (columnHasColour (image, 176, 0xffff0000));
    EXPECT_FALSE (columnHasColour (image, 178, 0xffff0000));
}

TEST_F (ViewTest, LargeReadoutTexts)
{
    LargeReadoutWithUnitAndLabel readout (root, "Low");
    EXPECT_EQ (readout.getComponentID(), "LargeReadout::Low");
    readout.setBounds (0, 0, 100, 40);
    readout.setMinimum (-100.0f);

    struct Case { float value; int decimals; const char* text; };
    // A value at the minimum reads as a dash, like NaN, while -99.9 is just above it and is shown.
    // Without decimals the value is cut towards zero and not rounded: -12.7 gives -12.
    const Case cases[] = {
        { -100.0f, 1, "-" }, { std::numeric_limits<float>::quiet_NaN(), 1, "-" }, { -99.9f, 1, "-99.9" },
        { -12.7f, 0, "-12" }, { 3.14159f, 2, "3.14" }, { 0.0f, 1, "0.0" },
    };
    for (const auto& c : cases)
    {
        readout.setDecimals (c.decimals);
        readout.setValue (c.value, juce::Colours::white);
        EXPECT_EQ (readout.getValueText(), c.text) << c.value;
    }

    readout.setValue (-20.0f, juce::Colours::white);
    readout.setEnabled (false);
    EXPECT_EQ (readout.getValueText(), "-") << "disabled";
}

TEST_F (ViewTest, StereoIndicatorsReadWidthsAsIntegersAndCorrelationsWithTwoDecimals)
{
    // Mode 4 is read with two decimals, mode 3 as an integer. Halves go to the even neighbour, so
    // 30.5 gives 30 and 31.5 gives 32, and -0.4 loses its sign instead of reading -0.
    const std::tuple<int, float, const char*> cases[] = {
        { 4, 0.456f, "0.46" }, { 4, -1.0f, "-1.00" }, { 3, 30.5f, "30" }, { 3, 31.5f, "32" }, { 3, -0.4f, "0" },
    };
    for (const auto& [mode, value, text] : cases)
        EXPECT_EQ (StereoPropertyIndicator::readoutText (mode, value), text);

    StereoPropertyIndicator width (root, "Width Low", 3);
    // The indicator's own ID drops the space from the name, while its readout's ID keeps it.
    EXPECT_EQ (width.getComponentID(), "StereoPropertyIndicator::WidthLow");
    EXPECT_EQ (width.getReadout().getComponentID(), "ReadOutWithLabel_Width Low");
    EXPECT_EQ (width.getLine().getState().range, (std::pair<float, float> { -100.0f, 100.0f }));
    width.setBounds (0, 0, 100, 50);
    // The line takes the bottom 20 of the 50 pixels.
    EXPECT_EQ (width.getLine().getBounds(), juce::Rectangle<int> (0, 30, 100, 20));
    // The readout reduces the pair to one unsigned number, while the line keeps both ends.
    width.setExtent (-30.0f, 31.0f);
    EXPECT_EQ (width.getReadout().getValueText(), "30");
    EXPECT_EQ (width.getLine().getState().values, (std::pair<float, float> { -30.0f, 31.0f }));
    width.setTooltip ("Average width measured for the low-end.");
    EXPECT_EQ (width.getLine().getTooltip(), "Average width measured for the low-end.");

    StereoPropertyIndicator correlation (root, "Corr Mid", 4);
    correlation.setValue (0.25f);
    EXPECT_EQ (correlation.getLine().getState().marker, 0.25f);
    EXPECT_EQ (correlation.getReadout().getValueText(), "0.25");
}

TEST_F (ViewTest, QualityLabelShowsItsVerdictAndHidesWithoutMessage)
{
    QualityCheckController check;
    auto label = std::make_unique<QualityCheckLabel> (root, "lowLevelQualityCheckLabel", QualityCheckController::lowLevel);
    EXPECT_FALSE (label->isVisible());

    label->draw (check.getResults());
    EXPECT_FALSE (label->isVisible()) << "nothing rated yet";

    std::array<float, 12> stereo {};
    // The 1.0 dB in the message below is the distance from -27 to -24, which is 3, less the 2.
    check.updateCheck (stereo, { { { -27.0f, -24.0f, 2.0f }, {}, {} } });
    label->draw (check.getResults());
    EXPECT_TRUE (label->isVisible()) << "on the message thread at once";
    EXPECT_EQ (label->getShownVerdict(), QualityCheckController::tooLow);
    EXPECT_EQ (label->getMessage(), "You could increase the level of the Lows by 1.0 dB.");

    // From the drawing thread the change is posted; a label destroyed meanwhile is skipped.
    QualityCheckController::QualityCheckData empty { { QualityCheckController::lowLevel, {} } };
    std::thread render ([&] { label->draw (empty); });
    // Joining first means draw has returned before the label is destroyed. Its posted change is
    // still waiting, because this thread has not pumped messages yet.
    render.join();
    label.reset();
    // The condition is never true, so pumping goes on to its limit and the posted change is
    // delivered after the label is gone.
    arvo::test::pumpUntil ([] { return false; }, 50);

    QualityCheckLabel other (root, "midLevelQualityCheckLabel", QualityCheckController::midLevel);
    // The update above also gave the mid band a message, so this label is visible before the other
    // thread hides it.
    other.draw (check.getResults());
    ASSERT_TRUE (other.isVisible());
    const QualityCheckController::QualityCheckData noMidMessage { { QualityCheckController::midLevel, {} } };
    std::thread hide ([&] { other.draw (noMidMessage); });
    hide.join();
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return ! other.isVisible(); })) << "the posted change arrives";
}

TEST_F (ViewTest, CrosshairBracketTakesOneClickInItsIconSquare)
{
    CrosshairBracket bracket (root, "TargetContainer::leftBracket");
    bracket.setBounds (0, 0, 200, 50);
    ASSERT_NE (bracket.image, nullptr);

    // The square spans x 0 to 20 and, centred on the height of 50, y 15 to 35, with both ends
    // included.
    const std::tuple<int, int, bool> hits[] = {
        { 0, 25, true }, { 20, 25, true }, { 21, 25, false }, { 10, 15, true }, { 10, 14, false }, { 10, 35, true }, { 10, 36, false },
    };
    for (const auto& [x, y, hit] : hits)
        EXPECT_EQ (bracket.hitTest (x, y), hit) << x << ", " << y;

    int clicks = 0;
    bracket.onClick = [&] { ++clicks; };
    bracket.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (bracket.getIconOpacity(), 0.4f);
    EXPECT_EQ (bracket.getFrameColour().getARGB(), 0xff333333u);
    // The first click makes the bracket active and the second is ignored while it is, so the
    // callback runs once. Clearing active below lets a click through again.
    bracket.click();
    bracket.click();
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (bracket.getIconOpacity(), 1.0f);
    EXPECT_EQ (bracket.getFrameColour().getARGB(), 0xffffffffu);
    bracket.active = false;
    bracket.click();
    EXPECT_EQ (clicks, 2);
    bracket.setLookAndFeel (nullptr);

    // The left marks start in the middle of the icon square.
    const auto frame = bracket.createFramePath().getBounds();
    // 10 is half of the 20 pixel icon square, and the right end stays half a pixel inside the
    // width of 200.
    EXPECT_FLOAT_EQ (frame.getX(), 10.0f);
    EXPECT_FLOAT_EQ (frame.getRight(), 199.5f);
}
