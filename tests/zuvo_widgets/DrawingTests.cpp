// Drawing checked on pixels of a juce::Image at a few points per widget: where things are and in
// which colour. Text glyphs are never sampled.
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using zuvo::test::render;

// Gives each test a transparent 100 x 100 image and a context that draws into it. Drawings pile up
// within a test, so it clears the image wherever an earlier drawing could hide the result.
class DrawingTest : public ::testing::Test
{
protected:
    // Declared before the graphics context, which is built from it and must not outlive it.
    juce::Image image { juce::Image::ARGB, 100, 100, true };
    juce::Graphics g { image };
    zuvo::LookAndFeel lookAndFeel;

    // Returns the packed alpha, red, green and blue value, so one comparison covers colour and
    // opacity.
    juce::uint32 at (int x, int y) const { return image.getPixelAt (x, y).getARGB(); }
};

TEST_F (DrawingTest, TextButtonBodyAndOutline)
{
    juce::TextButton button ("");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (60, 20);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff102030));

    auto plain = render (button);
    EXPECT_EQ (plain.getPixelAt (30, 2).getARGB(), 0xff102030u);
    EXPECT_LT (plain.getPixelAt (0, 0).getAlpha(), 128); // rounded corner

    // The outline colour is passed as hexadecimal text with alpha first; here it is opaque red.
    button.getProperties().set ("button_outlineColour", "ffff0000");
    auto outlined = render (button);
    EXPECT_EQ (outlined.getPixelAt (30, 0).getARGB(), 0xffff0000u);
    // Two rows below the edge the body colour is back, so the outline stays thin.
    EXPECT_EQ (outlined.getPixelAt (30, 2).getARGB(), 0xff102030u);

    button.setEnabled (false);
    auto disabled = render (button);
    // A disabled button loses its body entirely, and its outline turns grey in spite of the red
    // property.
    EXPECT_EQ (disabled.getPixelAt (30, 2).getAlpha(), 0);
    EXPECT_EQ (disabled.getPixelAt (30, 0).getARGB(), 0xff666666u);
    button.setLookAndFeel (nullptr);
}

TEST_F (DrawingTest, ScrollBarTrackThumbAndHover)
{
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff202020));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff000000));

    // A vertical bar 10 wide and 100 high, with the thumb starting at 40 and 20 long. It covers y
    // from 40 to 60, so y = 50 hits the thumb and y = 10 the bare track.
    lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 100, true, 40, 20, false, false);
    EXPECT_EQ (at (5, 10), 0xff202020u);
    EXPECT_EQ (at (5, 50), 0xff000000u);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255); // corner 2.5

    // The first flag is now true, meaning that the mouse is over the bar; this brightens the black
    // thumb.
    lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 100, true, 40, 20, true, false);
    EXPECT_EQ (at (5, 50), 0xff333333u); // 255 - 255 x 0.8 = 51

    image.clear (image.getBounds());
    // A corner size of 0 overrides the default rounding, so the very corner pixel takes the full
    // track colour.
    bar.getProperties().set ("scrollbar_cornerSize", 0);
    lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 100, true, 40, 20, false, false);
    EXPECT_EQ (at (0, 0), 0xff202020u);
}

TEST_F (DrawingTest, RotarySliderRingsTickAndPointer)
{
    juce::Slider slider;
    // A range from -1 to 1 makes the slider bipolar: its value ring starts at the middle and not
    // at the left end.
    slider.setRange (-1.0, 1.0);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff0000ff));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff00ff00));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffff0000));
    // Angles are in radians, clockwise from the top. Position 0.5 gives -2.5 + 0.5 x 5 = 0,
    // straight up, and 0.25 gives -1.25, to the left.
    const auto a0 = -2.5f, a1 = 2.5f;

    // Bipolar at the middle: no value ring, the black tick at the top centre, the pointer up.
    lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, a0, a1, slider);
    EXPECT_EQ (at (50, 2), 0xff000000u);
    EXPECT_EQ (at (5, 50), 0xff0000ffu);  // background ring, left
    EXPECT_EQ (at (50, 25), 0xff00ff00u); // pointer

    // At a quarter the value ring runs from the top towards the start angle (to the left).
    image.clear (image.getBounds());
    lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.25f, a0, a1, slider);
    // (20, 15) lies about 0.71 radians left of the top, between the pointer at -1.25 and 0, so the
    // red ring covers it. Its mirror image at x = 80 must stay free of red.
    EXPECT_GT (image.getPixelAt (20, 15).getRed(), 100);
    EXPECT_LT (image.getPixelAt (80, 15).getRed(), 10);

    // Disabled: no pointer. Forced hover: the hover background.
    image.clear (image.getBounds());
    slider.setEnabled (false);
    slider.getProperties().set ("slider_drawHovered", true);
    lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, a0, a1, slider);
    // The middle position would put the pointer here, so a transparent pixel proves that it was
    // left out.
    EXPECT_EQ (image.getPixelAt (50, 25).getAlpha(), 0);
    EXPECT_EQ (at (5, 50), 0xff4d4d4du);
}

TEST_F (DrawingTest, ToggleSwitchTrackAndThumb)
{
    struct Case
    {
        bool on, inverted, enabled;
        int thumbX;
        juce::uint32 track, thumb;
    };

    // The thumb sits right when exactly one of on and inverted is set; 51 is 60 - 9, the mirrored
    // place. The track colour follows the on state alone, so the inverted row has its thumb on the
    // right over the off colour. Disabled replaces both colours but keeps the position.
    const Case cases[] = {
        { false, false, true, 9, 0xff111111, 0xffcccccc },
        { true, false, true, 51, 0xff00aa00, 0xffcccccc },
        { false, true, true, 51, 0xff111111, 0xffcccccc },
        { true, false, false, 51, 0xff555555, 0xff888888 },
    };

    for (const auto& c : cases)
    {
        zuvo::ToggleSwitch toggle ("switch");
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setColour (zuvo::ToggleSwitch::switchOffColourId, juce::Colour (0xff111111));
        toggle.setColour (zuvo::ToggleSwitch::switchOnColourId, juce::Colour (0xff00aa00));
        toggle.setColour (zuvo::ToggleSwitch::switchThumbColourId, juce::Colour (0xffcccccc));
        toggle.setColour (zuvo::ToggleSwitch::switchDisabledColourId, juce::Colour (0xff555555));
        toggle.setColour (zuvo::ToggleSwitch::switchThumbDisabledColourId, juce::Colour (0xff888888));
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setInverted (c.inverted);
        toggle.setEnabled (c.enabled);
        toggle.setSize (60, 20); // state set before sizing: the thumb is placed, not animated

        const auto image = render (toggle);
        EXPECT_EQ (image.getPixelAt (c.thumbX, 10).getARGB(), c.thumb) << c.on << c.inverted << c.enabled;
        // x = 30 is the middle of the switch, which the thumb leaves free at both ends.
        EXPECT_EQ (image.getPixelAt (30, 10).getARGB(), c.track) << c.on << c.inverted << c.enabled;
        // The switch does not own the look-and-feel, so the link is cut before the switch goes
        // away.
        toggle.setLookAndFeel (nullptr);
    }

    // Without a look-and-feel that draws switches it is invisible.
    zuvo::ToggleSwitch plain ("plain");
    plain.setSize (60, 20);
    EXPECT_EQ (render (plain).getPixelAt (30, 10).getAlpha(), 0);
}

TEST_F (DrawingTest, PathButtonColourFollowsState)
{
    struct Case
    {
        bool on, highlighted, down, enabled;
        juce::uint32 colour;
    };

    // Highlighted wins over down: the third and fourth rows share a colour. Toggled on moves the
    // choice to the next group of three, and disabled overrides everything else.
    const Case cases[] = {
        { false, false, false, true, 0xff000001 }, { false, false, true, true, 0xff000002 },
        { false, true, false, true, 0xff000003 },  { false, true, true, true, 0xff000003 },
        { true, false, false, true, 0xff000004 },  { true, false, true, true, 0xff000005 },
        { true, true, true, true, 0xff000006 },    { true, true, true, false, 0xff000007 },
    };

    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    zuvo::SinglePathButton button ("button", square);
    button.setSize (20, 20);
    // The seven colour ids are consecutive, and each gets its offset plus one as its last digit. A
    // result of 0xff000004, for example, means that the colour at offset 3, the plain on state,
    // was used.
    for (int i = 0; i < 7; ++i)
        button.setColour (zuvo::SinglePathButton::pathColourId + i, juce::Colour (0xff000001u + (juce::uint32) i));

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // Cleared each time, so a drawing that fails cannot pass on the colour left by the row
        // before.
        image.clear (image.getBounds());
        lookAndFeel.drawPathButton (g, button.getPath(), button, c.highlighted, c.down);
        EXPECT_EQ (at (10, 10), c.colour) << c.on << c.highlighted << c.down << c.enabled;
    }

    // setColours: active for every down and over state, normal for the plain off and on states.
    button.setColours (juce::Colours::red, juce::Colours::green, juce::Colours::blue);
    EXPECT_EQ (button.findColour (zuvo::SinglePathButton::pathOnColourId), juce::Colours::red);
    EXPECT_EQ (button.findColour (zuvo::SinglePathButton::pathDownColourId), juce::Colours::green);
    EXPECT_EQ (button.findColour (zuvo::SinglePathButton::pathOnOverColourId), juce::Colours::green);
    EXPECT_EQ (button.findColour (zuvo::SinglePathButton::pathDisabledColourId), juce::Colours::blue);
}

TEST_F (DrawingTest, OutlineRoundsOnlyCornersWithBothSides)
{
    zuvo::OutlineComponent outline (2.0f, {});
    outline.setColour (zuvo::OutlineComponent::outlineColourId, juce::Colour (0xffff0000));
    outline.setSize (40, 20);

    lookAndFeel.drawOutline (g, 2.0f, outline);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_EQ (at (20, 0), 0xffff0000u);
    // The inside stays empty: the component draws a frame and no fill.
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);

    image.clear (image.getBounds());
    // Top and left meet in one corner, which is rounded. Their other ends meet no neighbour and
    // run straight to the last pixels, x = 39 and y = 19.
    outline.setEdges (zuvo::OutlineComponent::top | zuvo::OutlineComponent::left);
    lookAndFeel.drawOutline (g, 2.0f, outline);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);   // top-left rounded
    EXPECT_EQ (at (39, 0), 0xffff0000u);                    // top-right square
    EXPECT_EQ (at (0, 19), 0xffff0000u);                    // bottom-left square
}

TEST_F (DrawingTest, DropdownFaceOutlineAndArrowFollowTheMenu)
{
    juce::Component panel;
    panel.setSize (300, 300);
    // The dropdown takes ownership of the menu, so getMenu() lends a pointer. The panel is passed
    // by reference and is declared first, so it outlives the dropdown.
    zuvo::DropdownMenu dropdown (panel, std::make_unique<zuvo::ContextMenu>());
    panel.addAndMakeVisible (dropdown);
    dropdown.setBounds (0, 0, 200, 40);
    dropdown.addItem ("Item");
    dropdown.setColour (juce::Label::textColourId, juce::Colour (0xff00ff00));
    // The face takes its outline colour from the menu, while its arrow uses the dropdown's own
    // label text colour.
    dropdown.getMenu()->setColour (zuvo::ContextMenu::outlineColourId, juce::Colour (0xffff0000));

    // Closed and not hovered: no outline; the arrow points down (wide at the top).
    auto closed = render (dropdown);
    EXPECT_EQ (closed.getPixelAt (100, 0).getAlpha(), 0);
    // (177, 15) lies to the left of the arrow's centre line and near its top, so it is covered
    // only while the wide side is up.
    EXPECT_EQ (closed.getPixelAt (177, 15).getARGB(), 0xff00ff00u);

    // Open: outlined except at the bottom where the menu joins; the arrow points up.
    dropdown.getMenu()->show();
    auto open = render (dropdown);
    EXPECT_EQ (open.getPixelAt (100, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ (open.getPixelAt (0, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ (open.getPixelAt (100, 39).getAlpha(), 0);
    // The same pixel is now empty beside the upward tip, while (180, 25) on the centre line is
    // still covered.
    EXPECT_EQ (open.getPixelAt (177, 15).getAlpha(), 0);
    EXPECT_EQ (open.getPixelAt (180, 25).getARGB(), 0xff00ff00u);

    // The text area: 7.5 % margins, the right edge at 84 %; a start at or past 84 % leaves nothing.
    EXPECT_EQ (dropdown.getTextArea(), juce::Rectangle<float> (15.0f, 0.0f, 153.0f, 40.0f));
    dropdown.setTextStartProportion (0.5f);
    // The start moves to 200 x 0.5 = 100 while the right edge stays at 168, so 68 remain.
    EXPECT_EQ (dropdown.getTextArea(), juce::Rectangle<float> (100.0f, 0.0f, 68.0f, 40.0f));
    dropdown.setTextStartProportion (0.9f);
    // A start of 180 lies past 168; the width must stop at 0 and not turn negative.
    EXPECT_EQ (dropdown.getTextArea().getWidth(), 0.0f);
}

TEST_F (DrawingTest, LabelResizerAndTooltipBodies)
{
    juce::Label label;
    label.setSize (60, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff123456));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0xffffffff));
    lookAndFeel.drawLabel (g, label);
    EXPECT_EQ (at (30, 10), 0xff123456u);
    // The outline may blend with the background here, so the check asks for a change and not for
    // an exact colour.
    EXPECT_NE (at (30, 0), 0xff123456u); // the thin outline along the top

    image.clear (image.getBounds());
    // In a 30 x 30 corner (15, 15) is on the diagonal from bottom left to top right, and (5, 5) is
    // on the far side of it.
    lookAndFeel.drawCornerResizer (g, 30, 30, false, false);
    EXPECT_GT (image.getPixelAt (15, 15).getAlpha(), 0);  // the long diagonal
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);    // nothing towards the top-left

    image.clear (image.getBounds());
    // drawTooltip receives no component, so its colours have to be set on the look-and-feel
    // itself.
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff303030));
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffff0000));
    // The empty text keeps glyphs away from the sampled middle pixel.
    lookAndFeel.drawTooltip (g, "", 80, 40);
    EXPECT_EQ (at (40, 20), 0xff303030u);
    // The outline is stroked on the edge itself, so half of it falls outside: a red blend.
    EXPECT_GT (image.getPixelAt (40, 0).getRed(), 0x80);
    EXPECT_LT (image.getPixelAt (40, 0).getGreen(), 0x30);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128); // radius 5
}

TEST_F (DrawingTest, ContextMenuBackgroundIsSlightlyTransparent)
{
    zuvo::ContextMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.setColour (zuvo::ContextMenu::backgroundColourId, juce::Colour (0xff204060));
    menu.setColour (zuvo::ContextMenu::outlineColourId, juce::Colour (0xffffffff));
    menu.setVisible (true);
    menu.setSize (80, 40);

    const auto image = render (menu);
    // 95 % of 255 is 242.25; the tolerance of 1 allows for rounding. The outline below must stay
    // fully opaque.
    EXPECT_NEAR (image.getPixelAt (40, 20).getAlpha(), 242, 1);
    EXPECT_EQ (image.getPixelAt (40, 0).getARGB(), 0xffffffffu);
    menu.setLookAndFeel (nullptr);
}
} // namespace
