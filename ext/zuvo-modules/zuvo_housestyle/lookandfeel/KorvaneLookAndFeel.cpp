/*
 * Holds the house colours, typefaces and button shapes for JUCE components. The constructor writes
 * a colour table into the look and feel, registers the ids that follow the accent and loads two
 * embedded typefaces. setAccentColour later rewrites just the registered ids, and createFont gets
 * its typeface through getTypefaceForFont. The shape functions build a path that the stroke and
 * fill functions then draw.
 */
namespace zuvo
{
namespace
{
    // Both markers have zero alpha, so they cannot clash with a visible colour. A row that should
    // be invisible must use transparent, because a plain 0 would come out as the accent.
    constexpr juce::uint32 accentMarker = 0; // stands for "the accent" in the scheme below
    constexpr juce::uint32 transparent = 0x00000001; // marker, written as transparent black

    struct SchemeEntry
    {
        int colourId;
        // Alpha is the top byte: 0x80ffffff is white at about half opacity. The two marker values
        // are replaced before use.
        juce::uint32 argb;
    };

    // In the order they are set: later code relies on none of the order, but keeping it makes the
    // scheme easy to compare with the revisions, which overwrite parts of it.
    constexpr SchemeEntry houseScheme[] = {
        { juce::Slider::trackColourId, 0x80ffffff },
        { juce::Slider::rotarySliderFillColourId, accentMarker },
        { juce::Slider::textBoxTextColourId, accentMarker },
        { juce::Slider::textBoxHighlightColourId, 0xffffffff },
        { juce::Label::backgroundWhenEditingColourId, transparent },
        { juce::TextEditor::textColourId, 0xff000000 },
        { juce::TextEditor::highlightColourId, accentMarker },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, transparent },
        { juce::TextEditor::focusedOutlineColourId, accentMarker },
        { juce::CaretComponent::caretColourId, 0xffaaaaaa },
        { juce::DrawableButton::backgroundColourId, transparent },
        { juce::DrawableButton::backgroundOnColourId, transparent },
        { juce::ProgressBar::backgroundColourId, 0xffffffff },
        { juce::ProgressBar::foregroundColourId, accentMarker },
        { juce::TextButton::buttonColourId, transparent },
        { juce::TextButton::buttonOnColourId, accentMarker },
        { juce::TextButton::textColourOffId, 0xff333333 },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::TooltipWindow::backgroundColourId, 0xffffffff },
        { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::TooltipWindow::outlineColourId, 0xff000000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, accentMarker },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::backgroundColourId, 0xff333333 },
        { juce::PopupMenu::highlightedBackgroundColourId, accentMarker },
        { 0x2006002, 0xbd000000 }, // pop-up overlay
        { 0x2006001, 0xffffffff }, // pop-up box
        { 0x2006003, accentMarker }, // pop-up outline
        { Dropdown::backgroundColourId, 0xff333333 },
        { Dropdown::arrowColourId, 0x99ffffff },
        { Dropdown::outlineColourId, 0xffffffff },
        { Dropdown::textColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, transparent },
        { juce::ComboBox::outlineColourId, 0xffffffff },
        { juce::ComboBox::arrowColourId, 0x99ffffff },
        { juce::ComboBox::textColourId, 0xffffffff },
        { ExpandableContainer::gradientBottomColourId, 0xff000000 },
        { ExpandableContainer::gradientTopColourId, 0xff333333 },
        { ExpandableContainer::outlineColourId, 0xffffffff },
        { ExpandableContainer::arrowColourId, accentMarker },
        { DataTable::selectedRowColourId, accentMarker },
        { DataTable::oddRowColourId, 0xff333333 },
        { DataTable::evenRowColourId, 0xff2a2a2a },
        { DataTable::textColourId, 0xffffffff },
        { DataTable::selectedTextColourId, 0xff000000 },
        { DataTable::headerBackgroundColourId, 0xffaaaaaa },
        { DataTable::headerHighlightColourId, 0x4c333333 },
        { DataTable::headerTextColourId, 0xff000000 },
        { DataTable::sortArrowColourId, 0xff000000 },
        { DataTable::headerLineColourId, 0xffaaaaaa },
        { juce::ListBox::backgroundColourId, transparent },
        { juce::ListBox::outlineColourId, 0xffaaaaaa },
        { juce::ScrollBar::backgroundColourId, 0xff2a2a2a },
        { juce::ScrollBar::thumbColourId, 0xffaaaaaa },
        { juce::ScrollBar::trackColourId, 0xffaaaaaa },
        { OutlineComponent::outlineColourId, 0xff00ff00 },
    };

    // An accentMarker row above takes the accent once, at construction; registration here is what
    // makes an id follow later changes. A new colour that needs both must be entered in both
    // tables.
    constexpr int houseAccentIds[] = {
        juce::TextButton::buttonOnColourId, juce::TextEditor::highlightColourId, juce::TextEditor::focusedOutlineColourId,
        juce::DirectoryContentsDisplayComponent::highlightColourId, juce::PopupMenu::highlightedBackgroundColourId,
        juce::Slider::backgroundColourId, juce::Slider::rotarySliderFillColourId, juce::Slider::textBoxTextColourId,
        juce::ProgressBar::foregroundColourId
    };
} // namespace

KorvaneLookAndFeel::KorvaneLookAndFeel()
{
    // Must be set before the loop, which copies it into the accentMarker rows.
    accentColour = juce::Colour (defaultAccentArgb);

    for (auto& entry : houseScheme)
    {
        // The markers are tested first, since juce::Colour would take them as literal, fully
        // transparent colours.
        const auto colour = entry.argb == accentMarker ? accentColour
                          : entry.argb == transparent  ? juce::Colours::transparentBlack
                                                       : juce::Colour (entry.argb);
        setColour (entry.colourId, colour);
    }

    for (auto id : houseAccentIds)
        accentColourIds.add (id);

    // Loaded once and shared by the fonts that getTypefaceForFont resolves. That method checks for
    // null and falls back to JUCE.
    regularTypeface = EmbeddedFonts::createHouseRegular();
    boldTypeface = EmbeddedFonts::createHouseBold();
}

KorvaneLookAndFeel::~KorvaneLookAndFeel()
{
    // These are counted references, so a font that still holds one of the typefaces keeps it
    // alive.
    regularTypeface = nullptr;
    boldTypeface = nullptr;
    accentColourIds.clear();
}

// Overwrites whatever colour a registered id had, including one set individually after
// construction. Other ids keep their colours, even where the constructor gave them the accent.
void KorvaneLookAndFeel::setAccentColour (juce::Colour colour)
{
    accentColour = colour;

    for (auto id : accentColourIds)
        setColour (id, colour);
}

// Answers for the house name in any letter case and for JUCE's default sans-serif name, so text
// with no chosen typeface also gets the house face.
juce::Typeface::Ptr KorvaneLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    if (name.equalsIgnoreCase ("korvane") || name == juce::Font::getDefaultSansSerifFontName())
    {
        const auto style = font.getStyleFlags();

        // The flags must match exactly. Bold with italic, or plain with underline, equals neither
        // plain nor bold and goes on to JUCE's own lookup.
        if (style == juce::Font::plain && regularTypeface != nullptr)
            return regularTypeface;

        if (style == juce::Font::bold && boldTypeface != nullptr)
            return boldTypeface;
    }

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Font KorvaneLookAndFeel::createFont (const juce::String& typefaceName, float height, int styleFlags)
{
    // These two names replace the caller's flags rather than adding to them, so an italic or
    // underline flag passed along is dropped. The comparison is case-sensitive.
    if (typefaceName == "korvane bold" || typefaceName == "KorvaneFontBold")
        styleFlags = juce::Font::bold;

    // The limit keeps the lookup font's height valid: a height of 0 is requested as 0.1.
    const juce::Font request (typefaceName, juce::jlimit (0.1f, 10000.0f, height), styleFlags);
    juce::Font font (getTypefaceForFont (request));
    // A font built from a typeface starts at JUCE's default height, so the caller's height and
    // flags have to be applied again.
    font.setHeight (height);
    font.setStyleFlags (styleFlags);
    return font;
}

// The radius is 15 % of the shorter side, capped at 2.5: a 40 by 10 area gets 1.5, while 40 by 20
// would give 3 and gets 2.5. An empty area gets 0.
float KorvaneLookAndFeel::getCornerSize (juce::Rectangle<int> area)
{
    return juce::jmin (0.15f * (float) juce::jmin (area.getWidth(), area.getHeight()), 2.5f);
}

// The four edge values are insets from the button's bounds, given clockwise from the top.
juce::Path KorvaneLookAndFeel::createButtonShape (juce::Button& button, float top, float right, float bottom, float left,
                                                  float cornerSize, float lineThickness)
{
    const auto left_ = button.isConnectedOnLeft();
    const auto right_ = button.isConnectedOnRight();
    const auto top_ = button.isConnectedOnTop();
    const auto bottom_ = button.isConnectedOnBottom();

    juce::Path path;
    // Moving the path in by half the line keeps a centred stroke inside the insets: a 100 by 30
    // button with no insets and a line of 2 gives a 98 by 28 rectangle at 1, 1. A corner is
    // rounded only if neither of its two sides is connected, so a button joined on the left has
    // both left corners square.
    path.addRoundedRectangle (left + lineThickness / 2.0f, top + lineThickness / 2.0f,
                              (float) button.getWidth() - right - left - lineThickness,
                              (float) button.getHeight() - top - bottom - lineThickness,
                              cornerSize, cornerSize,
                              ! (left_ || top_), ! (right_ || top_), ! (left_ || bottom_), ! (right_ || bottom_));
    return path;
}

void KorvaneLookAndFeel::strokeShape (juce::Graphics& g, juce::Colour colour, const juce::Path& path, float thickness)
{
    g.setColour (colour);
    // The stroke is centred on the path, half its thickness on each side, which is what
    // createButtonShape's inset allows for. Mitred joints keep the square corners of connected
    // buttons sharp.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void KorvaneLookAndFeel::fillShape (juce::Graphics& g, juce::Colour colour, const juce::Path& path)
{
    g.setColour (colour);
    // The fill stops at the path itself, so the outer half of a stroke on the same path lies
    // outside it. Filling after stroking would cover the inner half.
    g.fillPath (path);
}
} // namespace zuvo
