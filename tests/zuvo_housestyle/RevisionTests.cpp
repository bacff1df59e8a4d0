// What the second and third revisions of the house look draw differently.
#include "HouseStyleTestSupport.h"

namespace
{
using zuvo::test::argb;
using zuvo::test::near;
using zuvo::test::render;

// SetUp runs after these members are built, so the shared accent is back at the house default when
// a test body starts, even though the third revision was constructed last.
class RevisionTest : public zuvo::test::HouseStyleTest
{
protected:
    zuvo::KorvaneLookAndFeel_V2 v2;
    zuvo::KorvaneLookAndFeel_V3 v3;
};

TEST_F (RevisionTest, SecondRevisionTabButtonsKeepNoFrame)
{
    // Both cases use the same state, size and colours; only the button's name decides whether the
    // frame is drawn.
    for (auto [name, framed] : { std::pair<const char*, bool> { "tab presets", false }, { "other", true } })
    {
        juce::TextButton button (name);
        button.setLookAndFeel (&v2);
        button.setSize (101, 41);
        // A see-through fill leaves the outline as the only thing that can colour the sampled
        // pixel.
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button.setToggleState (true, juce::dontSendNotification);
        const auto image = render (button);
        // The 0.5-thick outline lies in the top half of row 0: half covered when drawn.
        EXPECT_EQ (image.getPixelAt (50, 0).getAlpha() > 100, framed) << name;
        // Half coverage lowers the alpha but leaves the colour, so red still reads about 0xaa
        // where the frame is drawn. An untouched pixel reads 0.
        EXPECT_NEAR (image.getPixelAt (50, 0).getRed(), framed ? 0xaa : 0, 3) << name;
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (RevisionTest, SecondRevisionLabelFontFallsBackToTheNamedFamily)
{
    juce::Label label;
    label.setFont (juce::Font (17.0f));
    // A family that cannot be found forces the lookup on to the fallback property.
    label.getProperties().set ("fontName", "NoSuchFamilyAnywhere");
    label.getProperties().set ("fontNameFallback", "korvane");

    const auto font = v2.getLabelFont (label);
    // Comparing pointers shows that the very same typeface is served, not just one with an equal
    // name. The height still comes from the label's own font.
    EXPECT_EQ (font.getTypefacePtr().get(), v2.getTypefaceForFont (juce::Font ("korvane", 17.0f, juce::Font::plain)).get());
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);

    label.getProperties().set ("styleFlags", juce::Font::bold);
    EXPECT_TRUE (v2.getLabelFont (label).isBold());
}

TEST_F (RevisionTest, ThirdRevisionTextBoxSliderHasNoTrack)
{
    zuvo::TextBoxSlider slider ("value");
    slider.setSize (100, 30);
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    v3.drawLinearSlider (g, 0, 0, 100, 30, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_TRUE (image.getPixelAt (50, 15).isTransparent());

    // An ordinary slider gets the same call on the same image. The image is still clear at the
    // sampled point, so what shows there now comes from this slider, and the text-box type alone
    // explains the difference.
    juce::Slider plain (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    v3.drawLinearSlider (g, 0, 0, 100, 30, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, plain);
    EXPECT_FALSE (image.getPixelAt (50, 15).isTransparent()); // thumb bar
    EXPECT_FALSE (image.getPixelAt (20, 15).isTransparent()); // track line

    // The text box is smaller than the 100 by 30 slider and does not fill it.
    EXPECT_EQ (v3.getSliderLayout (slider).textBoxBounds, juce::Rectangle<int> (0, 0, 80, 24));
}

TEST_F (RevisionTest, RotaryKnobsAndDisabledDarkening)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (100, 100);

    // Knob: 0.4 × width at 0.094 × width inside the ring box (20, 22.5), so it covers (40, 60).
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    v2.drawRotarySlider (g, 0, 0, 100, 100, 1.0f, -2.5f, 2.5f, slider);
    EXPECT_TRUE (near (image.getPixelAt (40, 60), 0xa3e1e1e1));

    slider.setEnabled (false);
    // The knob colour is translucent, so drawing over the earlier knob would blend the two and
    // spoil the comparison.
    image.clear (image.getBounds());
    v3.drawRotarySlider (g, 0, 0, 100, 100, 1.0f, -2.5f, 2.5f, slider);
    // Darkening by 0.4 divides each colour channel by 1.4, so 225 becomes 160, while the alpha
    // stays at 0xa3.
    EXPECT_TRUE (near (image.getPixelAt (40, 60), juce::Colour (0xa3e1e1e1).darker (0.4f).getARGB()));
}

TEST_F (RevisionTest, ThirdRevisionMenuItemsFillTheWholeArea)
{
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // An active, highlighted item. Sampling the corner proves that the fill has no margin and no
    // rounding.
    v3.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, true, false, false, {}, {}, nullptr, nullptr);
    EXPECT_EQ (argb (image, 0, 0), 0xff9f9f9fu);

    image.clear (image.getBounds());
    // Here the first flag makes the item a separator: a dark row 9 above a light row 10, in the
    // middle of the 20 rows. The clear pixel at x = 2 shows that the line stops short of the left
    // edge.
    v3.drawPopupMenuItem (g, { 0, 0, 100, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    EXPECT_TRUE (near (image.getPixelAt (50, 9), 0x33080808));
    EXPECT_TRUE (near (image.getPixelAt (50, 10), 0x66ffffff));
    EXPECT_TRUE (image.getPixelAt (2, 9).isTransparent());

    juce::Image menu (juce::Image::ARGB, 50, 40, true);
    juce::Graphics gm (menu);
    v3.drawPopupMenuBackground (gm, 50, 40);
    EXPECT_EQ (argb (menu, 25, 0), 0xff272727u);  // no top line
    EXPECT_EQ (argb (menu, 25, 39), 0xff9f9f9fu);
    EXPECT_EQ (argb (menu, 0, 20), 0xff9f9f9fu);
    EXPECT_EQ (v3.getMenuWindowFlags(), 0);
}
} // namespace
