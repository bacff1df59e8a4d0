// The tacho dial: its value box kept in step, its ranges and mappings, and its drawing.
#include "HouseStyleTestSupport.h"

#include <TestSupport.h>

namespace
{
// Gives each test a fresh dial over 0 to 1, sized 200 by 100, so expected pixels and proportions
// can be written as constants.
class TachoSliderTest : public zuvo::test::HouseStyleTest
{
protected:
    TachoSliderTest()
    {
        dial.setRange (0.0, 1.0);
        dial.setSize (200, 100);
    }

    // The image starts out transparent, so a pixel that the dial leaves alone reads as 0. paint()
    // is called directly, which draws the dial itself but no child components.
    juce::Image paintDial()
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        dial.paint (g);
        return image;
    }

    zuvo::TachoSlider dial { "gain" };
};

TEST_F (TachoSliderTest, DefaultsAndNames)
{
    EXPECT_EQ (dial.getValueBox().getName(), "gain_SliderTextBox_TextBoxSlider");
    EXPECT_EQ (dial.findColour (juce::Slider::backgroundColourId).getARGB(), 0xff5b5b5bu);
    EXPECT_EQ (dial.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff5caa7fu);
    // The box is expected to be 200 high although the dial is only 100 high.
    EXPECT_EQ (dial.getValueBox().getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_FLOAT_EQ (dial.getTrackThickness(), 10.0f);
    EXPECT_FLOAT_EQ (dial.getNeedleLength(), 15.0f);

    // The fill takes the accent of the moment it is built.
    zuvo::KorvaneLookAndFeel_V3 v3;
    // Has to be built after v3: the fixture's dial, built earlier, keeps 5caa7f, while this one
    // picks up 5daa80.
    zuvo::TachoSlider later ("later");
    EXPECT_EQ (later.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff5daa80u);

    // One colour set on the dial has to reach the box under two ids, the editor's text and the
    // label's text.
    dial.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff123456));
    EXPECT_EQ (dial.getValueBox().findColour (juce::TextEditor::textColourId).getARGB(), 0xff123456u);
    EXPECT_EQ (dial.getValueBox().findColour (juce::Label::textColourId).getARGB(), 0xff123456u);
}

TEST_F (TachoSliderTest, DialAndValueBoxKeepTheSameValue)
{
    dial.setRange (-10.0, 10.0, 0.5);
    EXPECT_EQ (dial.getValueBox().getMinimum(), -10.0);
    EXPECT_EQ (dial.getValueBox().getInterval(), 0.5);
    EXPECT_EQ (dial.getDisplayRange().end, 10.0);

    // A synchronous change in the box reaches the dial before setValue returns, so no messages are
    // pumped here. 2.5 is 25 whole steps of 0.5 above -10, so snapping leaves it exact.
    dial.getValueBox().setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (dial.getValue(), 2.5);

    dial.setValue (-4.0, juce::sendNotificationSync);
    // In this direction the box may follow later, so messages are pumped until it shows the value.
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return dial.getValueBox().getValue() == -4.0; }, 2000));
    EXPECT_EQ (dial.getValue(), -4.0);
}

TEST_F (TachoSliderTest, InvertedMappingAndClampedProportions)
{
    dial.setRange (0.0, 10.0);
    EXPECT_DOUBLE_EQ (dial.valueToProportionOfLength (2.0), 0.2);
    // A proportion beyond 1 is held at the end of the range, so 1.5 gives 10 and not 15.
    EXPECT_DOUBLE_EQ (dial.proportionOfLengthToValue (1.5), 10.0);

    // The second flag reverses the mapping: 2 of 10 is 0.2 and becomes 0.8, and proportion 0 now
    // means the maximum. The value box has to take over the same reversal.
    dial.setInvertedFlags (false, true);
    EXPECT_DOUBLE_EQ (dial.valueToProportionOfLength (2.0), 0.8);
    EXPECT_DOUBLE_EQ (dial.proportionOfLengthToValue (0.0), 10.0);
    EXPECT_DOUBLE_EQ (dial.getValueBox().valueToProportionOfLength (2.0), 0.8);
}

TEST_F (TachoSliderTest, DrawingFollowsValueDirectionAndState)
{
    // Track: centre (100, 100), radius 95, 10 thick, so the top of the arc is at (100, 5).
    dial.setValue (0.0, juce::dontSendNotification);
    auto empty = paintDial();
    EXPECT_EQ (zuvo::test::argb (empty, 100, 5), 0xff5b5b5bu);
    // This pixel is 50 from the centre, well inside the track's inner edge at 90, so it stays
    // transparent.
    EXPECT_EQ (zuvo::test::argb (empty, 100, 50), 0u);

    dial.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (zuvo::test::argb (paintDial(), 100, 5), 0xff5caa7fu);

    // Half way: the needle hangs from the inner arc's top (y 24) towards the centre.
    dial.setValue (0.5, juce::dontSendNotification);
    auto half = paintDial();
    // A needle 15 long from y 24 ends near y 39, so y 32 is on it and y 45 is past its tip.
    EXPECT_EQ (zuvo::test::argb (half, 98, 32), 0xffffffffu);
    EXPECT_EQ (zuvo::test::argb (half, 98, 45), 0u);
    EXPECT_EQ (zuvo::test::argb (half, 150, 14), 0xff5b5b5bu); // beyond the value, on the track

    // Inverted display: the minimum fills nothing from the left, the maximum the whole track.
    dial.setInvertedFlags (true, false);
    dial.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (zuvo::test::argb (paintDial(), 100, 5), 0xff5b5b5bu);
    dial.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (zuvo::test::argb (paintDial(), 100, 5), 0xff5caa7fu);

    // With the flags cleared and the value back at the minimum, the top of the arc shows bare
    // track, so the last check reads the disabled track colour and not the fill.
    dial.setInvertedFlags (false, false);
    dial.setValue (0.0, juce::dontSendNotification);
    dial.setEnabled (false);
    EXPECT_EQ (zuvo::test::argb (paintDial(), 100, 5), 0xff414141u);
}

// Adds nothing to the base fixture, but gives the popup its own suite without building a dial.
class HousePopupDrawingTest : public zuvo::test::HouseStyleTest {};

TEST_F (HousePopupDrawingTest, BoxAndHeaderBand)
{
    zuvo::KorvaneLookAndFeel lf;
    zuvo::Popup popup ("popup");
    popup.setLookAndFeel (&lf);
    popup.setSize (400, 300);
    // Written through the returned reference, this fixes the box at x 100 to 300 and y 80 to 220,
    // which the sampled pixels below rely on.
    popup.getBoxBounds() = { 100.0f, 80.0f, 200.0f, 140.0f };

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (image);
    lf.drawPopup (g, 400, 300, popup);
    // Outside the box lies only the black backdrop, with alpha 0xbd, or 189 of 255.
    EXPECT_EQ (zuvo::test::argb (image, 10, 10), 0xbd000000u);
    EXPECT_EQ (zuvo::test::argb (image, 200, 200), 0xffffffffu);
    EXPECT_EQ (zuvo::test::argb (image, 200, 106), zuvo::KorvaneLookAndFeel::getAccentColour().getARGB()); // band 96..115
    EXPECT_EQ (zuvo::test::argb (image, 100, 150), zuvo::KorvaneLookAndFeel::getAccentColour().getARGB()); // outline

    zuvo::KorvaneLookAndFeel_V3 v3;
    popup.setLookAndFeel (&v3);
    // Wipes the first drawing, so the white found in the former band comes from the second
    // drawPopup call.
    image.clear (image.getBounds());
    v3.drawPopup (g, 400, 300, popup);
    EXPECT_EQ (zuvo::test::argb (image, 200, 106), 0xffffffffu);
    // v3 is declared after popup and is destroyed first, so the popup must let go of it here. JUCE
    // asserts when a look-and-feel dies while a component still refers to it.
    popup.setLookAndFeel (nullptr);
}
} // namespace
