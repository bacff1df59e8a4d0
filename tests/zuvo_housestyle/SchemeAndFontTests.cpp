// The house colour scheme, the shared accent colour and the typeface rules.
#include "HouseStyleTestSupport.h"

namespace
{
using zuvo::KorvaneLookAndFeel;
using zuvo::KorvaneLookAndFeel_V2;
using zuvo::KorvaneLookAndFeel_V3;

// Nothing is added to the base, but its reset matters here: some of these tests change the accent,
// which would otherwise leak into the next one.
class SchemeTest : public zuvo::test::HouseStyleTest {};

TEST_F (SchemeTest, ConstructorSetsTheHouseColours)
{
    KorvaneLookAndFeel lf;

    const std::pair<int, juce::uint32> cases[] = {
        { juce::Slider::trackColourId, 0x80ffffff },
        { juce::Slider::rotarySliderFillColourId, 0xff5caa7f },
        { juce::Label::backgroundWhenEditingColourId, 0x00000000 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextButton::textColourOffId, 0xff333333 },
        { juce::PopupMenu::backgroundColourId, 0xff333333 },
        { zuvo::Dropdown::arrowColourId, 0x99ffffff },
        { zuvo::ExpandableContainer::arrowColourId, 0xff5caa7f },
        { zuvo::DataTable::selectedRowColourId, 0xff5caa7f },
        { zuvo::DataTable::evenRowColourId, 0xff2a2a2a },
        { zuvo::DataTable::headerHighlightColourId, 0x4c333333 },
        { juce::ScrollBar::backgroundColourId, 0xff2a2a2a },
        { zuvo::OutlineComponent::outlineColourId, 0xff00ff00 },
    };

    // Ids are printed in hexadecimal on failure because that is how the library's headers write
    // them.
    for (auto& [id, expected] : cases)
        EXPECT_EQ (lf.findColour (id).getARGB(), expected) << std::hex << id;
}

TEST_F (SchemeTest, AccentRewritesExactlyItsIds)
{
    KorvaneLookAndFeel lf;
    // Read before the change and compared below, so the later check cannot pass merely because the
    // colour already had the new value.
    const auto sliderBackgroundBefore = lf.findColour (juce::Slider::backgroundColourId);
    lf.setAccentColour (juce::Colour (0xff112233));

    EXPECT_EQ (KorvaneLookAndFeel::getAccentColour().getARGB(), 0xff112233u);
    EXPECT_NE (sliderBackgroundBefore.getARGB(), 0xff112233u);

    // The ids come from different enums, and the casts give the list one element type.
    for (int id : { (int) juce::Slider::backgroundColourId, (int) juce::TextButton::buttonOnColourId,
                    (int) juce::ProgressBar::foregroundColourId, (int) juce::TextEditor::focusedOutlineColourId })
        EXPECT_EQ (lf.findColour (id).getARGB(), 0xff112233u) << std::hex << id;

    // Set from the accent at construction but not following it.
    EXPECT_EQ (lf.findColour (zuvo::DataTable::selectedRowColourId).getARGB(), 0xff5caa7fu);
    EXPECT_EQ (lf.findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xffffffffu);

    // A second house look-and-feel puts the shared accent back.
    KorvaneLookAndFeel second;
    EXPECT_EQ (KorvaneLookAndFeel::getAccentColour().getARGB(), 0xff5caa7fu);
}

TEST_F (SchemeTest, RevisionsChangeColoursAndTheAccentSet)
{
    KorvaneLookAndFeel_V2 v2;
    EXPECT_EQ (v2.findColour (juce::PopupMenu::headerTextColourId).getARGB(), 0xff5caa7fu);
    // The second revision narrows the set of ids that setAccentColour rewrites to two.
    EXPECT_EQ (v2.getAccentColourIds().size(), 2);

    KorvaneLookAndFeel_V3 v3;
    // Building the third revision replaces the shared accent with its own, one step away from the
    // base in red and in blue. The highlight below keeps the base value, while the rotary fill
    // takes the new one.
    EXPECT_EQ (KorvaneLookAndFeel::getAccentColour().getARGB(), 0xff5daa80u);
    EXPECT_EQ (v3.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff5caa7fu);
    EXPECT_EQ (v3.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff5daa80u);
    EXPECT_EQ (v3.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff272727u);
    EXPECT_EQ (v3.findColour (juce::ComboBox::textColourId).getARGB(), 0xffd4d4d4u);
    EXPECT_EQ (v3.findColour (zuvo::DataTable::headerLineColourId).getARGB(), 0xcc575757u);

    // Only the rotary fill follows this call. The button colour, which follows the accent in the
    // first revision, stays grey here, and the text box highlight keeps the accent of construction
    // time.
    v3.setAccentColour (juce::Colour (0xff010203));
    EXPECT_EQ (v3.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff010203u);
    EXPECT_EQ (v3.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff9f9f9fu);
    EXPECT_EQ (v3.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xff5daa80u);
}

class FontTest : public zuvo::test::HouseStyleTest
{
protected:
    KorvaneLookAndFeel lf;

    // The height is fixed at 12 because these tests compare typefaces, and a typeface does not
    // depend on the size asked for.
    juce::Typeface::Ptr lookUp (const juce::String& name, int style) { return lf.getTypefaceForFont (juce::Font (name, 12.0f, style)); }
};

TEST_F (FontTest, HouseFamilyAndDefaultNameGetTheEmbeddedFaces)
{
    const auto regular = lookUp ("korvane", juce::Font::plain);
    const auto bold = lookUp ("korvane", juce::Font::bold);
    // Fatal checks, because both pointers are dereferenced just below.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), zuvo::EmbeddedFonts::createHouseRegular()->getName());
    EXPECT_EQ (bold->getStyle(), "Bold");
    EXPECT_NE (regular.get(), bold.get());

    for (auto name : { "KORVANE", "KorVane", "<Sans-Serif>" })
    {
        // The family name matches in any case, and the default sans-serif name is treated as the
        // same family. Equal pointers mean that repeated lookups return the same two objects
        // instead of making new ones.
        EXPECT_EQ (lookUp (name, juce::Font::plain).get(), regular.get()) << name;
        EXPECT_EQ (lookUp (name, juce::Font::bold).get(), bold.get()) << name;
    }

    // Pins the library's placeholder name, which the loop above spells out. If it changed, that
    // loop would no longer test the default font.
    EXPECT_EQ (juce::Font::getDefaultSansSerifFontName(), "<Sans-Serif>");

    // Only exactly plain and exactly bold get the embedded faces. Bold with italic is served
    // elsewhere although the bold bit is set, and so is an underlined font.
    for (auto style : { (int) juce::Font::italic, juce::Font::bold | juce::Font::italic, (int) juce::Font::underlined })
    {
        const auto other = lookUp ("korvane", style);
        EXPECT_NE (other.get(), regular.get()) << style;
        EXPECT_NE (other.get(), bold.get()) << style;
    }
}

TEST_F (FontTest, CreateFontRules)
{
    const auto plain = lf.createFont ("korvane", 20.0f, juce::Font::plain);
    EXPECT_FLOAT_EQ (plain.getHeight(), 20.0f);
    EXPECT_FALSE (plain.isBold());
    // The lookup uses height 12 and this font 20, yet both must give the same typeface object.
    EXPECT_EQ (plain.getTypefacePtr().get(), lookUp ("korvane", juce::Font::plain).get());

    // The bold names ask for bold, but are not the family word: the system lookup serves them.
    for (auto name : { "korvane bold", "KorvaneFontBold" })
    {
        const auto font = lf.createFont (name, 12.0f, juce::Font::plain);
        // Plain was asked for, so the bold comes from the name alone.
        EXPECT_TRUE (font.isBold()) << name;
        EXPECT_NE (font.getTypefacePtr().get(), lookUp ("korvane", juce::Font::bold).get()) << name;
    }

    // The bold names are matched with case, unlike the family name: "korvane bold" turns bold on,
    // but this spelling does not.
    EXPECT_FALSE (lf.createFont ("Korvane Bold", 12.0f, juce::Font::plain).isBold());
}
} // namespace
