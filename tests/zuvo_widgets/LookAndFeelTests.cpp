// The style-driven look-and-feel: fonts sized from the editor, typeface lookup, style properties
// and the colour maths of buttons.
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Expected heights of one registered font for editors 700 and 1050 pixels high.
struct FontCase
{
    int id;
    float at700;
    float at1050;
};

class LookAndFeelTest : public ::testing::Test
{
protected:
    zuvo::LookAndFeel lookAndFeel;
};

TEST_F (LookAndFeelTest, FontHeightsFollowTheEditorHeight)
{
    // Heights scale linearly with the editor, so the second column is 1.5 times the first:
    // 0x1000003 is 5% of the height, 35 of 700 and 52.5 of 1050. The figures are rounded, hence
    // the tolerance of 0.01 below.
    const FontCase cases[] = {
        { 0x1000000, 15.030f, 22.546f },
        { 0x1000001, 30.060f, 45.090f },
        { 0x1000002, 11.273f, 16.909f },
        { 0x1000003, 35.000f, 52.500f },
        { 0x1000005,  9.800f, 14.700f },
    };

    juce::Component editor;
    lookAndFeel.setTopLevelComponent (&editor);

    for (const auto size : { 700, 1050 })
    {
        editor.setSize (size, size);
        // The look-and-feel was handed a bare component, so the test asks for new sizes itself
        // after each resize.
        lookAndFeel.updateFontSizes();

        for (const auto& c : cases)
        {
            const auto font = lookAndFeel.lookUpById (c.id);
            EXPECT_NEAR (font.getHeight(), size == 700 ? c.at700 : c.at1050, 0.01f) << std::hex << c.id << " at " << std::dec << size;
            EXPECT_EQ (font.getTypefaceName(), lookAndFeel.getTypefaceName());
        }

        // The id between the registered ones is not a font of this look-and-feel.
        EXPECT_FLOAT_EQ (lookAndFeel.lookUpById (0x1000004).getHeight(), 14.0f);
    }

    // A top-level view owns the look-and-feel and sizes the fonts from itself at once.
    movra::MemoryViewEndpoint endpoint { "MainView-test" };
    auto owned = std::make_unique<zuvo::LookAndFeel>();
    // Taken before the move, since owned is empty afterwards and the view holds the object.
    auto* editorLookAndFeel = owned.get();
    zuvo::TopLevelViewComponent topLevel (endpoint, std::move (owned));
    EXPECT_EQ (&topLevel.getLookAndFeel(), editorLookAndFeel);
    topLevel.setSize (1050, 1050);
    editorLookAndFeel->updateFontSizes();
    EXPECT_NEAR (editorLookAndFeel->lookUpById (0x1000001).getHeight(), 45.09f, 0.01f);
}

TEST_F (LookAndFeelTest, EmbeddedFontsLoadAndServeDefaultAndRegisteredFonts)
{
    EXPECT_EQ (lookAndFeel.getTypefaceName(), "Arimo");
    EXPECT_GT (zuvo::EmbeddedFonts::getArimoRegularData().getSize(), 100000u);

    const auto houseRegular = zuvo::EmbeddedFonts::createHouseRegular();
    const auto houseBold = zuvo::EmbeddedFonts::createHouseBold();
    // Stops the test here on failure, because both pointers are dereferenced below.
    ASSERT_NE (houseRegular, nullptr);
    ASSERT_NE (houseBold, nullptr);
    EXPECT_TRUE (zuvo::EmbeddedFonts::getHouseRegularData().begin() != nullptr);
    // OTTO is the tag that opens an OpenType font with CFF outlines, so this reads the first four
    // bytes of the data as text.
    EXPECT_TRUE (juce::String (static_cast<const char*> (zuvo::EmbeddedFonts::getHouseBoldData().getData()), 4) == "OTTO");
    EXPECT_NE (houseRegular->getStyle(), houseBold->getStyle());

    // Comparing typeface pointers shows that one shared instance is served: a bold style does not
    // select another face, and JUCE's default sans-serif name maps to it too. A font naming
    // another family is not redirected.
    const auto served = lookAndFeel.getTypeface();
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (lookAndFeel.lookUpById (0x1000000).boldened()), served);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f)), served); // "<Sans-Serif>"
    EXPECT_NE (lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Serif", 12.0f, 0)), served);

    // A given typeface replaces the embedded one.
    zuvo::LookAndFeel withHouseFont (houseRegular);
    EXPECT_EQ (withHouseFont.getTypefaceName(), houseRegular->getName());
    EXPECT_EQ (withHouseFont.lookUpById (0x1000002).getTypefaceName(), houseRegular->getName());
}

TEST_F (LookAndFeelTest, LabelsKeepTheirOwnFontElseTakeTheHeadlineFont)
{
    juce::Component editor;
    editor.setSize (700, 700);
    lookAndFeel.setTopLevelComponent (&editor);
    lookAndFeel.updateFontSizes();

    juce::Label untouched, ownFont;
    ownFont.setFont (juce::Font (20.0f));
    // A label whose font was not set takes the 0x1000000 font; one set explicitly keeps its height
    // of 20, unscaled by the editor.
    EXPECT_EQ (lookAndFeel.getLabelFont (untouched), lookAndFeel.lookUpById (0x1000000));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (ownFont).getHeight(), 20.0f);

    // The baseline setter moves the text with the label's border and remembers the baseline.
    juce::Label label;
    label.setLookAndFeel (&lookAndFeel);
    label.setSize (100, 40);
    zuvo::LookAndFeel::setLabelTextBaseline (label, 30);
    const auto font = lookAndFeel.getLabelFont (label);
    // Text starts below the top border, so the border is the baseline less the rounded ascent: an
    // ascent of 12 would give 18.
    EXPECT_EQ (label.getBorderSize().getTop(), 30 - juce::roundToInt (font.getAscent()));
    EXPECT_EQ ((int) label.getProperties()["label_textBaseline"], 30);
    label.setLookAndFeel (nullptr);
}

// enabled and toggled are set on the button, while highlighted and down are passed to the colour
// methods, so no mouse is needed. properties holds style keys with ARGB text, and the last three
// members are the expected results.
struct ButtonColourCase
{
    const char* what;
    bool enabled, toggled, highlighted, down;
    std::vector<std::pair<const char*, const char*>> properties;
    juce::uint32 text, background, outline;
};

TEST_F (LookAndFeelTest, ButtonColoursFollowStateAndStyleProperties)
{
    // Button colour black, on colour grey; text colours white (on) and 0xff808080 (off).
    const ButtonColourCase cases[] = {
        { "plain", true, false, false, false, {}, 0xff808080, 0xff000000, 0x00000000 },
        { "hover off lightens the body", true, false, true, false, {}, 0xff808080, 0xff484848, 0x00000000 },
        { "hover on darkens the body", true, true, true, false, {}, 0xffffffff, 0xff5b5b5b, 0x00000000 },
        { "down on darkens the text", true, true, true, true, {}, 0xffc4c4c4, 0xff5b5b5b, 0x00000000 },
        { "down off lightens the text", true, false, false, true, {}, 0xff9d9d9d, 0xff000000, 0x00000000 },
        { "hover text and body keys", true, false, true, false,
          { { "button_textHoverColour", "ff00ff00" }, { "button_backgroundOffHoverColour", "ff0000ff" } }, 0xff00ff00, 0xff0000ff, 0x00000000 },
        { "down wins over the hover text key", true, false, true, true,
          { { "button_textHoverColour", "ff00ff00" } }, 0xff9d9d9d, 0xff484848, 0x00000000 },
        { "outline", true, false, false, false, { { "button_outlineColour", "ffff0000" } }, 0xff808080, 0xff000000, 0xffff0000 },
        { "disabled", false, false, false, false, {}, 0xff666666, 0x00000000, 0x00000000 },
        { "disabled with an outline", false, false, false, false, { { "button_outlineColour", "ffff0000" } }, 0xff666666, 0x00000000, 0xff666666 },
        { "disabled keys", false, false, false, false,
          { { "button_textDisabledColour", "ff111111" }, { "button_disabledColour", "ff222222" }, { "button_disabledOutlineColour", "ff333333" } },
          0xff111111, 0xff222222, 0xff333333 },
    };

    for (const auto& c : cases)
    {
        // A fresh button per row keeps one row's style keys out of the next.
        juce::TextButton button;
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff808080));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        for (const auto& [key, value] : c.properties)
            button.getProperties().set (key, value);

        EXPECT_EQ (lookAndFeel.getButtonTextColour (button, c.highlighted, c.down).getARGB(), c.text) << c.what;
        EXPECT_EQ (lookAndFeel.getButtonBackgroundColour (button, c.highlighted, c.down).getARGB(), c.background) << c.what;
        EXPECT_EQ (lookAndFeel.getButtonOutlineColour (button, c.highlighted, c.down).getARGB(), c.outline) << c.what;
    }
}

TEST_F (LookAndFeelTest, ColourPropertiesAreHexadecimalArgbText)
{
    juce::Component component;
    zuvo::LookAndFeel::setColourProperty (component, "k", juce::Colour (0xff066666));
    EXPECT_EQ (component.getProperties()["k"].toString(), "ff066666");
    EXPECT_EQ (zuvo::LookAndFeel::getColourProperty (component, "k", {}).getARGB(), 0xff066666u);

    // Zero is a valid colour and must not be taken for a missing key, so the red default stays
    // unused. In the garbage text the two z are skipped, leaving ff00 with alpha 0; bad text does
    // not fall back to the default either.
    component.getProperties().set ("transparent", "0");
    component.getProperties().set ("garbage", "ffzz00");
    EXPECT_EQ (zuvo::LookAndFeel::getColourProperty (component, "transparent", juce::Colours::red).getARGB(), 0u);
    EXPECT_EQ (zuvo::LookAndFeel::getColourProperty (component, "garbage", {}).getARGB(), 0xff00u);
    EXPECT_EQ (zuvo::LookAndFeel::getColourProperty (component, "absent", juce::Colour (0xff123456)).getARGB(), 0xff123456u);
}
} // namespace
