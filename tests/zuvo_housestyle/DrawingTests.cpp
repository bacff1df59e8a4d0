// The house drawing checked on a few pixels of a juce::Image per operation: where things are and
// in which colour. Text glyphs are never sampled.
#include "HouseStyleTestSupport.h"

namespace
{
using zuvo::test::argb;
using zuvo::test::near;
using zuvo::test::render;

// The look-and-feel is a fixture member, so it outlives the components that the test bodies
// create. Each test gets its own instance, so colours set on it do not reach other tests.
class HouseDrawingTest : public zuvo::test::HouseStyleTest
{
protected:
    zuvo::KorvaneLookAndFeel lf;
};

TEST_F (HouseDrawingTest, ButtonBackground)
{
    juce::TextButton button;
    button.setLookAndFeel (&lf);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff0000ff));

    // A button one pixel wide draws nothing; 0 is a fully transparent pixel.
    button.setSize (1, 20);
    EXPECT_EQ (argb (render (button), 0, 10), 0u);

    // Off with a white body: outline in the full on colour; corner = 15 × 0.25 thickness 3.75.
    button.setSize (101, 61);
    auto off = render (button);
    EXPECT_EQ (argb (off, 50, 30), 0xffffffffu);
    EXPECT_EQ (argb (off, 50, 2), 0xff0000ffu);
    EXPECT_EQ (off.getPixelAt (1, 1).getAlpha(), 0); // rounded corner

    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff00ff00));
    // 204 / 255 is 0.8, so blue gives 0.8 × 255 = 204 (0xcc) and the green beneath 0.2 × 255 = 51
    // (0x33). The tolerance of 4 allows for rounding while blending.
    EXPECT_TRUE (near (render (button).getPixelAt (50, 3), 0xff0033cc, 4)); // on colour at alpha 204 over green

    // Connected on the left: square left corners.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // The same pixel was transparent while the corner was round, so an almost opaque value proves
    // that it is now square.
    EXPECT_GT (render (button).getPixelAt (1, 1).getAlpha(), 200);

    button.setToggleState (true, juce::dontSendNotification);
    // Switched on, the body itself takes the on colour; before, that colour was seen only in the
    // outline.
    EXPECT_EQ (argb (render (button), 50, 30), 0xff0000ffu);
    button.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, IdealPopupMenuItemSize)
{
    int width = 1000, height = 0;
    // Width goes in as an upper limit and comes out as the result, so it has to be set again
    // before each call that measures text. A standard height of 0 gives height 0.
    lf.getIdealPopupMenuItemSize ("Item", false, 0, width, height);
    EXPECT_EQ (height, 0);

    width = 1000;
    lf.getIdealPopupMenuItemSize ("Item", false, 20, width, height);
    EXPECT_EQ (height, 28);
    EXPECT_GT (width, 0);
    EXPECT_LT (width, 1000);

    width = 3;
    lf.getIdealPopupMenuItemSize ("A long item text", false, 20, width, height);
    EXPECT_EQ (width, 3); // the width passed in is an upper bound

    // Width still holds 3 from the call above, yet a separator returns its fixed 50 by 10: the
    // upper limit does not apply to it.
    lf.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 10);
}

TEST_F (HouseDrawingTest, PopupMenuItemHighlightUsesTheGivenColour)
{
    // The image starts cleared, so a pixel that still reads 0 was not touched by the drawing.
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    const juce::Colour given (0xffff0000);
    // The flags say active, highlighted and ticked. The given colour, which JUCE passes as the
    // text colour, must fill the highlight. The empty text keeps glyphs away from the sampled
    // pixels.
    lf.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, true, true, false, {}, {}, nullptr, &given);
    EXPECT_EQ (argb (image, 50, 10), 0xffff0000u);
    EXPECT_EQ (argb (image, 0, 10), 0u); // reduced by one pixel
    EXPECT_EQ (argb (image, 5, 10), 0xffff0000u); // no tick drawn at the left
}

TEST_F (HouseDrawingTest, ComboBoxBodyArrowAndToggleVariant)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setSize (100, 40);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff102030));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));
    auto image = render (box);
    EXPECT_EQ (argb (image, 30, 20), 0xff102030u);
    // Arrow: K = 5, L = 12, M = 14; its top edge spans x 83..95 at y 14.
    EXPECT_EQ (argb (image, 89, 16), 0xffff0000u);
    // The sides of the arrow close in towards its tip, so x 84, just under the left end of the top
    // edge, already shows the body at y 24.
    EXPECT_EQ (argb (image, 84, 24), 0xff102030u);

    box.setEnabled (false);
    EXPECT_EQ (render (box).getPixelAt (89, 16).getAlpha(), 255); // arrow at 0.3 over the body
    EXPECT_NE (argb (render (box), 89, 16), 0xffff0000u);
    box.setLookAndFeel (nullptr);

    zuvo::ToggleComboBox toggle;
    toggle.setLookAndFeel (&lf);
    toggle.setSize (100, 40);
    toggle.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff00ff00));
    toggle.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff102030));
    auto t = render (toggle);
    // Arrows 9 wide with a gap of 4.5: the body starts at 14, the left arrow's tip is at x 0.
    EXPECT_EQ (argb (t, 7, 22), 0xff00ff00u);
    EXPECT_EQ (argb (t, 50, 20), 0xff102030u);
    // The left arrow ends at 9 and the body starts at 14, so x 11 lies in the gap and must stay
    // transparent.
    EXPECT_EQ (t.getPixelAt (11, 20).getAlpha(), 0);
    toggle.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, DropdownOpenAndClosed)
{
    zuvo::Dropdown dropdown;
    dropdown.setLookAndFeel (&lf);
    dropdown.setSize (200, 40);
    dropdown.setColour (zuvo::Dropdown::backgroundColourId, juce::Colour (0xff202020));
    dropdown.setColour (zuvo::Dropdown::arrowColourId, juce::Colour (0xffff0000));
    dropdown.setColour (zuvo::Dropdown::outlineColourId, juce::Colour (0xff00ff00));
    // Hides the label, so that no text can cover the sampled pixels.
    dropdown.getLabel().setVisible (false);

    // F = 12, G = 14: the closed arrow points down from y 14 to 26 between x 176 and 188.
    auto closed = render (dropdown);
    EXPECT_EQ (argb (closed, 100, 20), 0xff202020u);
    // The line along the bottom belongs to the closed state; the open state further down must lack
    // it.
    EXPECT_EQ (argb (closed, 100, 39), 0xff00ff00u);
    EXPECT_EQ (argb (closed, 182, 16), 0xffff0000u);
    // From 12 pixels wide at y 14 the arrow narrows to nothing at y 26. At y 24 about two pixels
    // around x 182 are left, so x 178 is background.
    EXPECT_EQ (argb (closed, 178, 24), 0xff202020u);

    bool filled = false;
    // The callback just sets a colour, and the body turns blue all the same: the look-and-feel
    // calls it first and then does the filling.
    dropdown.backgroundFill = [&filled] (juce::Graphics& g) { filled = true; g.setColour (juce::Colour (0xff0000ff)); };
    EXPECT_EQ (argb (render (dropdown), 100, 20), 0xff0000ffu);
    EXPECT_TRUE (filled);
    // Removed again so that the drawing below uses the plain background colour.
    dropdown.backgroundFill = nullptr;

    dropdown.addItem (std::make_unique<zuvo::Dropdown::Item> (1, "one"));
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    // The open state is only reachable through the pop-up: draw it through the look-and-feel.
    dropdown.showPopup();
    ASSERT_TRUE (dropdown.isPopupOpen());
    lf.drawDropdown (g, 200, 40, dropdown);
    EXPECT_NE (argb (image, 100, 39), 0xff00ff00u); // no bottom line
    // Pointing up, the arrow is wide at y 24 and close to its tip at y 15, where no pixel is fully
    // covered any more.
    EXPECT_EQ (argb (image, 182, 24), 0xffff0000u);  // arrow points up
    EXPECT_NE (argb (image, 182, 15), 0xffff0000u);
    // JUCE menus report 0 when they are dismissed without a choice. The result has to end the open
    // state here as well.
    dropdown.handlePopupResult (0);
    EXPECT_FALSE (dropdown.isPopupOpen());
    dropdown.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, OutlineRoundsOnlyCornersWithBothEdges)
{
    juce::Component parent, target;
    parent.setSize (200, 200);
    parent.addAndMakeVisible (target);
    // The outline refers to the target and is declared after it, so it is destroyed first.
    zuvo::OutlineComponent outline (target, 2.0f, {});
    outline.setLookAndFeel (&lf);
    // The target is moved after the outline exists, so the width of 100 checked below shows that
    // the outline follows it.
    target.setBounds (50, 50, 100, 60);
    outline.setColour (zuvo::OutlineComponent::outlineColourId, juce::Colour (0xffff0000));
    // Top and left meet in one corner only, the top left. That corner must be rounded and lose
    // most of its alpha at (0, 0), while the right-hand corners stay square and fully coloured.
    outline.setEdges (zuvo::OutlineComponent::top | zuvo::OutlineComponent::left);

    auto image = render (outline);
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    ASSERT_EQ (w, 100);
    EXPECT_TRUE (near (image.getPixelAt (w - 1, h - 1), 0xffff0000));
    EXPECT_TRUE (near (image.getPixelAt (w - 1, 0), 0xffff0000));
    EXPECT_TRUE (near (image.getPixelAt (w / 2, 0), 0xffff0000));
    EXPECT_TRUE (image.getPixelAt (w / 2, h / 2).isTransparent());
    outline.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, DisabledToggleSwitchFallsBackToItsOffColour)
{
    zuvo::ToggleSwitch toggle ("switch");
    toggle.setLookAndFeel (&lf);
    toggle.setSize (81, 22);
    toggle.setColour (zuvo::ToggleSwitch::switchOffColourId, juce::Colour (0xff123456));
    toggle.setColour (zuvo::ToggleSwitch::switchOnColourId, juce::Colour (0xff00ff00));
    toggle.setColour (zuvo::ToggleSwitch::switchThumbColourId, juce::Colour (0xffffffff));
    // On but disabled: the track at x 60 must still show the off colour, not the green set for on.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setEnabled (false);

    juce::Image image (juce::Image::ARGB, 81, 22, true);
    juce::Graphics g (image);
    // The thumb rectangle is passed in directly, so its position does not depend on the toggle
    // state or on any animation.
    lf.drawToggleSwitch (g, toggle, { 0, 2, 10, 18 });
    EXPECT_EQ (argb (image, 60, 11), 0xff123456u);
    EXPECT_EQ (argb (image, 5, 11), 0xffffffffu);
    EXPECT_EQ (argb (image, 40, 0), 0u); // 2 pixels inset at the top
    toggle.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, ExpandableContainerOutOfRangePlacement)
{
    juce::Component parent;
    parent.setSize (400, 400);
    zuvo::ExpandableContainer container;
    container.setLookAndFeel (&lf);
    parent.addAndMakeVisible (container);
    container.setBounds (0, 0, 200, 100);
    // 8 names no placement on either side. The 8 by 8 button then ends up centred on the origin,
    // which gives the bounds starting at -4.
    container.setArrowPlacements (8, 8);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    lf.drawExpandableContainer (g, 200, 100, false, container.getToggleButton(), false, container);
    EXPECT_EQ (container.getToggleButton().getBounds(), juce::Rectangle<int> (-4, -4, 8, 8));
    // Gradient from the top colour (0xff333333) to the bottom one (black).
    EXPECT_GT (image.getPixelAt (100, 5).getRed(), image.getPixelAt (100, 95).getRed());

    // Edge 2 (left) pushes the left outline outside: the left column is body, not outline.
    container.setEdge (zuvo::ExpandableContainer::leftEdge);
    container.setArrowPlacements (0, 0);
    // The image is used a second time, so the first drawing has to go before the edge pixels are
    // read.
    image.clear (image.getBounds());
    lf.drawExpandableContainer (g, 200, 100, false, container.getToggleButton(), false, container);
    EXPECT_NE (argb (image, 0, 50), 0xffffffffu);
    // The right column still shows the white outline, so just the side of the chosen edge has lost
    // it.
    EXPECT_TRUE (near (image.getPixelAt (199, 50), 0xffffffff));
    EXPECT_EQ (container.getToggleButton().getX(), 200 - 7 - 8 - 4);
    container.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, LinearSliders)
{
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setLookAndFeel (&lf);
    bar.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000));
    bar.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000));
    bar.setSize (100, 20);
    bar.setRange (0.0, 1.0);
    bar.setValue (0.5, juce::dontSendNotification);
    auto image = render (bar);
    // At 0.5 the fill ends at x 50, so 25 lies inside it and 75 outside. Alpha 0.8 over black
    // leaves 0.8 × 255 = 204 (0xcc) of the red.
    EXPECT_TRUE (near (image.getPixelAt (25, 10), 0xffcc0000)); // fill at alpha 0.8 over black
    EXPECT_EQ (argb (image, 75, 10), 0xff000000u);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setLookAndFeel (&lf);
    // With a transparent background, any pixel with alpha must belong to the line that is searched
    // for below.
    vertical.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    vertical.setSize (40, 100);
    vertical.setValue (0.0, juce::dontSendNotification);
    juce::Image lines (juce::Image::ARGB, 40, 100, true);
    juce::Graphics g (lines);
    lf.drawLinearSliderBackground (g, 0, 0, 40, 100, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, vertical);
    // Thumb radius 12 in JUCE's layout: the line is at x = 20 - 3.5; at value 0 it is all white.
    int whiteColumn = -1;
    // Finds the line by scanning row 50, so the test does not depend on the exact column its
    // fractional position falls on. -1 means that nothing was drawn.
    for (int x = 0; x < 40; ++x)
        if (lines.getPixelAt (x, 50).getAlpha() > 0)
            whiteColumn = x;
    ASSERT_GE (whiteColumn, 0);
    EXPECT_EQ (lines.getPixelAt (whiteColumn, 50).getRed(), 255);
    EXPECT_EQ (lines.getPixelAt (whiteColumn, 50).getGreen(), 255);

    juce::Image none (juce::Image::ARGB, 40, 100, true);
    juce::Graphics gn (none);
    // The slider itself is still vertical. The style passed as an argument decides, and for a
    // horizontal one the column found above stays empty.
    lf.drawLinearSliderBackground (gn, 0, 0, 40, 100, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, vertical);
    EXPECT_TRUE (none.getPixelAt (whiteColumn, 50).isTransparent());
    bar.setLookAndFeel (nullptr);
    vertical.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, RotarySliderColours)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setSize (100, 100);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xffff0000));
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000));

    // Fill equal to background: the knob at half brightness. The knob centre is (50, 52.5).
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    lf.drawRotarySlider (g, 0, 0, 100, 100, 0.0f, -2.5f, 2.5f, slider);
    // (40, 60) is about 12.5 pixels from the knob centre, well inside the ring of radius 30.
    EXPECT_EQ (argb (image, 40, 60), juce::Colour (0xffff0000).withBrightness (0.5f).getARGB());

    // A symmetric range draws its value arc from the top towards the value.
    slider.setRange (-12.0, 12.0);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000));
    slider.setColour (juce::Slider::rotarySliderFillColourId, zuvo::KorvaneLookAndFeel::getAccentColour());
    // The red knob from the first drawing would otherwise remain under the new one.
    image.clear (image.getBounds());
    // Position 0.75 is the angle -2.5 + 0.75 × 5 = 1.25 radians, right of the top. The arc from 0
    // to 1.25 covers x 57, about 0.24 radians from the top, but not x 43 on the other side.
    lf.drawRotarySlider (g, 0, 0, 100, 100, 0.75f, -2.5f, 2.5f, slider);
    // Ring: radius 30 around (50, 52.5); top of the ring at y 24, right of the top.
    EXPECT_GT (image.getPixelAt (57, 24).getGreen(), 100);
    EXPECT_LT (image.getPixelAt (43, 24).getGreen(), 20);
    slider.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, ProgressBarAndCornerResizer)
{
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&lf);
    // Neither a percentage nor a text is shown, so glyphs cannot disturb the sampled row.
    bar.setPercentageDisplay (false);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff000000));
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff00ff00));
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    lf.drawProgressBar (g, bar, 100, 20, 0.5, {});
    // Half of 100 pixels is filled: x 25 lies in the bar and x 80 in the background.
    EXPECT_GT (image.getPixelAt (25, 10).getGreen(), 100);
    EXPECT_EQ (argb (image, 80, 10), 0xff000000u);

    // Exactly 1.0 shows stripes: somewhere on the right there is black between them.
    lf.drawProgressBar (g, bar, 100, 20, 1.0, {});
    int dark = 0;
    // Counting dark pixels along the row makes the check independent of where the stripes fall.
    // Some but not all must be dark; a solid bar would give 0 and an empty one 100.
    for (int x = 0; x < 100; ++x)
        dark += image.getPixelAt (x, 10).getGreen() < 60 ? 1 : 0;
    EXPECT_GT (dark, 0);
    EXPECT_LT (dark, 100);
    bar.setLookAndFeel (nullptr);

    juce::Image corner (juce::Image::ARGB, 40, 40, true);
    juce::Graphics gc (corner);
    lf.drawCornerResizer (gc, 40, 40, false, false);
    EXPECT_TRUE (near (corner.getPixelAt (39, 39), 0xff333333));
    EXPECT_TRUE (corner.getPixelAt (5, 5).isTransparent());
}

TEST_F (HouseDrawingTest, WindowButtons)
{
    // JUCE's button types are the single bits 1, 2 and 4. 3 combines two of them and 8 is none, so
    // neither yields a button.
    EXPECT_EQ (lf.createDocumentWindowButton (3), nullptr);
    EXPECT_EQ (lf.createDocumentWindowButton (8), nullptr);

    const std::tuple<int, const char*, juce::uint32> cases[] = {
        { juce::DocumentWindow::closeButton, "close", 0xff5caa7f },
        { juce::DocumentWindow::minimiseButton, "minimise", 0xffaa8811 },
        { juce::DocumentWindow::maximiseButton, "maximise", 0xff119911 },
    };

    for (auto& [type, name, colour] : cases)
    {
        // The function returns a raw pointer that the caller owns. Wrapping it at once frees the
        // button even when the assertion below leaves the test early.
        std::unique_ptr<juce::Button> button (lf.createDocumentWindowButton (type));
        auto* house = dynamic_cast<zuvo::KorvaneDocumentWindowButton*> (button.get());
        ASSERT_NE (house, nullptr);
        EXPECT_EQ (house->getName(), name);
        EXPECT_EQ (house->getColour().getARGB(), colour);
    }

    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    close->setSize (40, 40);
    auto enabled = render (*close);
    // The shift leaves just the alpha byte: the centre must be opaque, whatever its colour. The
    // corner at (1, 1) lies outside the circle.
    EXPECT_EQ (argb (enabled, 20, 20) >> 24, 0xffu);
    EXPECT_EQ (argb (enabled, 1, 1), 0u);
    close->setEnabled (false);
    auto disabled = render (*close);
    // The ring is drawn in c at alpha 153 over the grey circle's edge.
    const auto ring = disabled.getPixelAt (20, 20 - 12);
    EXPECT_NE (ring.getARGB(), enabled.getPixelAt (20, 20 - 12).getARGB());
}

TEST_F (HouseDrawingTest, TooltipPlacementAndColours)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    // The tip moves to the side of the pointer where there is room. From (900, 700), in the lower
    // right of the parent, it goes left and above; from (100, 100) it goes right and below, by 24
    // and 6 pixels.
    const auto lowerRight = lf.getTooltipBounds ("tip", { 900, 700 }, parent);
    EXPECT_LT (lowerRight.getRight(), 900);
    EXPECT_LT (lowerRight.getBottom(), 700);
    const auto upperLeft = lf.getTooltipBounds ("tip", { 100, 100 }, parent);
    EXPECT_EQ (upperLeft.getX(), 124);
    EXPECT_EQ (upperLeft.getY(), 106);

    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    // An empty text leaves the black border at x 0 and the white body to be checked.
    lf.drawTooltip (g, {}, 60, 20);
    EXPECT_EQ (argb (image, 0, 10), 0xff000000u);
    EXPECT_EQ (argb (image, 30, 10), 0xffffffffu);
}

TEST_F (HouseDrawingTest, TableHeader)
{
    juce::TableHeaderComponent header;
    header.setLookAndFeel (&lf);
    header.setSize (200, 20);
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    juce::Graphics g (image);
    lf.drawTableHeaderBackground (g, header);
    EXPECT_EQ (argb (image, 100, 5), 0xffaaaaaau);

    // The colours are set on the look-and-feel, not on the header, so they must be found through
    // the header's fallback to it. The second drawing then shows the bottom line in red.
    lf.setColour (zuvo::DataTable::headerLineColourId, juce::Colour (0xffff0000));
    lf.setColour (zuvo::DataTable::sortArrowColourId, juce::Colour (0xff0000ff));
    lf.drawTableHeaderBackground (g, header);
    EXPECT_EQ (argb (image, 100, 19), 0xffff0000u);

    // The hover fill is translucent. Its own alpha of 0x4c, about 0.3 × 255, can only be read over
    // a cleared image.
    image.clear (image.getBounds());
    lf.drawTableHeaderColumn (g, header, {}, 1, 100, 20, true, false, juce::TableHeaderComponent::sortedForwards);
    EXPECT_EQ (argb (image, 99, 10), 0xffff0000u);       // separator
    EXPECT_TRUE (near (image.getPixelAt (50, 2), 0x4c333333)); // hover fill
    // fh = 16, area (4, 0, 92, 20); the arrow strip is the right 10 pixels, reduced by 2.
    EXPECT_EQ (argb (image, 91, 9), 0xff0000ffu);
    header.setLookAndFeel (nullptr);
}

TEST_F (HouseDrawingTest, RevisionThreeScrollbarAndFramelessButton)
{
    zuvo::KorvaneLookAndFeel_V3 v3;
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff101010));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff808080));
    juce::Image image (juce::Image::ARGB, 10, 100, true);
    juce::Graphics g (image);
    // The thumb starts at 20 and is 30 long, so y 35 is its middle and y 80 is bare track. The
    // track is narrower than the bar, which leaves x 0 transparent.
    v3.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 30, false, false);
    EXPECT_EQ (argb (image, 5, 35), 0xff808080u);
    EXPECT_EQ (argb (image, 5, 80), 0xff101010u);
    EXPECT_EQ (argb (image, 0, 80), 0u);

    juce::TextButton button;
    button.setLookAndFeel (&v3);
    button.setSize (100, 40);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    // The button is off, yet its top row shows the on colour: that is the frame.
    EXPECT_EQ (argb (render (button), 50, 0), 0xffff0000u);
    // The frame is switched off through a component property, so any button can opt out without a
    // subclass. Red must then drop to about the body's 0x20 along the top row.
    button.getProperties().set ("buttonHasFrame", false);
    EXPECT_EQ (argb (render (button), 50, 1), 0xff202020u);
    EXPECT_LT (render (button).getPixelAt (50, 0).getRed(), 0x40);
    button.setLookAndFeel (nullptr);

    juce::Slider textBelow (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
    textBelow.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 40);
    textBelow.setSize (200, 100);
    const auto layout = v3.getSliderLayout (textBelow);
    // The box is centred, (200 - 80) / 2 = 60, and ends at 96, 4 pixels above the bottom. The
    // height of 40 asked for is not granted; the layout gives 20.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (60, 76, 80, 20));
}
} // namespace
