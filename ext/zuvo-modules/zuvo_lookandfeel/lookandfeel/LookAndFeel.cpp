/*
 * Supplies fonts by id, default widget colours, and button and label drawing that is steered by
 * named properties stored on the components. The constructor fills the font table at a default
 * height; updateFontSizes then scales the listed ids to the top-level component, so it must run
 * again when that height changes. Drawing code gets its fonts from lookUpById, and
 * getTypefaceForFont resolves them to the typeface held here. For buttons, the state picks a
 * colour first, and properties can replace the computed hover and disabled colours.
 */
namespace zuvo
{
namespace
{
    // Starts from JUCE's dark scheme and replaces two entries; the LookAndFeel_V4 constructor
    // derives its widget colours from the result.
    juce::LookAndFeel_V4::ColourScheme makeColourScheme()
    {
        auto scheme = juce::LookAndFeel_V4::getDarkColourScheme();
        scheme.setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, juce::Colour (0xff333333));
        scheme.setUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill, juce::Colour (0xffddddff));
        return scheme;
    }

    // The name JUCE gives its default sans-serif font before it is resolved to a real typeface.
    constexpr const char* sansSerifPlaceholder = "<Sans-Serif>";
} // namespace

juce::Font LookAndFeel::ComponentMethods::lookUpById (int fontId) const
{
    // A null pointer or a foreign look-and-feel fails the cast, and the caller gets a default
    // font.
    if (auto* zuvoLookAndFeel = dynamic_cast<const LookAndFeel*> (lookAndFeel))
        return zuvoLookAndFeel->lookUpById (fontId);

    return {};
}

LookAndFeel::LookAndFeel (juce::Typeface::Ptr typefaceToUse)
    : juce::LookAndFeel_V4 (makeColourScheme()),
      relativeFontHeights { { headlineFontId, 0.021472f },
                            { largeValueFontId, 0.042943f },
                            { smallTextFontId, 0.016104f },
                            { titleFontId, 0.05f },
                            { tinyTextFontId, 0.014f } },
      typeface (typefaceToUse != nullptr ? typefaceToUse : EmbeddedFonts::createArimoRegular())
{
    typefaceName = typeface != nullptr ? typeface->getName() : juce::String();
    resetFonts();

    // Defaults for the library widgets' own colour ids, so that every widget finds its colours
    // here when neither it nor a product look-and-feel sets them.
    const std::pair<int, juce::uint32> widgetColours[] = {
        { SinglePathButton::pathColourId, 0xffc6c6c6 },         { SinglePathButton::pathDownColourId, 0xffffffff },
        { SinglePathButton::pathOverColourId, 0xffffffff },     { SinglePathButton::pathOnColourId, 0xffc6c6c6 },
        { SinglePathButton::pathOnDownColourId, 0xffffffff },   { SinglePathButton::pathOnOverColourId, 0xffffffff },
        { SinglePathButton::pathDisabledColourId, 0xff666666 },
        { ToggleSwitch::switchOffColourId, 0xff4d4d4d },        { ToggleSwitch::switchOnColourId, 0xff00c79c },
        { ToggleSwitch::switchOutlineColourId, 0xff808080 },    { ToggleSwitch::switchThumbColourId, 0xffffffff },
        { ToggleSwitch::switchDisabledColourId, 0xff333333 },   { ToggleSwitch::switchThumbDisabledColourId, 0xff808080 },
        { OutlineComponent::outlineColourId, 0xff808080 },
        { ContextMenu::backgroundColourId, 0xf21b1b1b },        { ContextMenu::outlineColourId, 0xff808080 },
        { ExpandableContainer::gradientBottomColourId, 0xff2d2d2d }, { ExpandableContainer::gradientTopColourId, 0xff3a3a3a },
        { ExpandableContainer::outlineColourId, 0xff808080 },   { ExpandableContainer::arrowColourId, 0xffc6c6c6 },
    };

    for (const auto& [id, argb] : widgetColours)
        setColour (id, juce::Colour (argb));
}

LookAndFeel::~LookAndFeel()
{
    // Drops this object's references; the shared faces of EmbeddedFonts live on in their statics.
    fonts.clear();
    typeface = nullptr;
    relativeFontHeights.clear();
    tooltipLayoutCache.clear();
}

juce::Font LookAndFeel::lookUpById (int fontId) const
{
    // The binary search relies on fonts being sorted by id, which setFont maintains. An unknown id
    // gives a default font, not an error.
    const auto found = std::lower_bound (fonts.begin(), fonts.end(), fontId,
                                         [] (const FontEntry& entry, int id) { return entry.id < id; });

    if (found != fonts.end() && found->id == fontId)
        return found->font;

    return {};
}

void LookAndFeel::setFont (int fontId, const juce::Font& font)
{
    const auto found = std::lower_bound (fonts.begin(), fonts.end(), fontId,
                                         [] (const FontEntry& entry, int id) { return entry.id < id; });

    // Replaces the font of a known id, or inserts at the position found, so ids stay sorted and
    // unique.
    if (found != fonts.end() && found->id == fontId)
        found->font = font;
    else
        fonts.insert (found, FontEntry { fontId, font });
}

void LookAndFeel::resetFonts()
{
    // Touches just the ids in relativeFontHeights; fonts stored under other ids stay as they are.
    for (const auto& [id, relativeHeight] : relativeFontHeights)
        setFont (id, typeface != nullptr ? juce::Font (typeface) : juce::Font());
}

void LookAndFeel::updateFontSizes()
{
    jassert (topLevelComponent != nullptr);

    if (topLevelComponent == nullptr)
        return;

    const auto height = (float) topLevelComponent->getHeight();

    // Each height is a fraction of the top-level height: at 600 pixels the headline font becomes
    // about 12.9 high. withHeight keeps the face, so a font put under a listed id by setFont loses
    // its own height but not its typeface.
    for (const auto& [id, relativeHeight] : relativeFontHeights)
        setFont (id, lookUpById (id).withHeight (height * relativeHeight));
}

void LookAndFeel::setLabelTextBaseline (juce::Label& label, int baseline)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    // The borders squeeze the text area to one line whose baseline lands on the wanted y. With
    // label height 40, baseline 25, ascent 12 and font height 15.2, top is 13 and bottom 40 - 13 -
    // 16 = 11. The result depends on the label's current height and font, so call this again after
    // either changes.
    const auto top = juce::jmax (0, baseline - juce::roundToInt (font.getAscent()));
    const auto bottom = juce::jmax (0, label.getHeight() - top - juce::roundToInt (font.getHeight() + 0.5f));
    const auto current = label.getBorderSize();
    const juce::BorderSize<int> border (top, current.getLeft(), bottom, current.getRight());

    if (border != current)
    {
        label.setBorderSize (border);
        label.repaint();
    }

    label.getProperties().set ("label_textBaseline", baseline);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    // Fonts carrying this typeface's name, and fonts that name no face at all, resolve to the held
    // typeface without a system lookup. The style is not compared.
    if (typeface != nullptr && (name == typefaceName || name == sansSerifPlaceholder))
        return typeface;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

//==============================================================================
bool LookAndFeel::hasProperty (const juce::Component& component, const char* key)
{
    return component.getProperties().contains (juce::Identifier (key));
}

juce::Colour LookAndFeel::getColourProperty (const juce::Component& component, const char* key, juce::Colour defaultColour)
{
    // Colours are stored as ARGB hex text, as setColourProperty writes them, for example
    // "ff666666". The default takes the same route through text and back.
    const auto text = component.getProperties().getWithDefault (juce::Identifier (key),
                                                                juce::String::toHexString ((int) defaultColour.getARGB()));
    return juce::Colour::fromString (text.toString());
}

float LookAndFeel::getFloatProperty (const juce::Component& component, const char* key, float defaultValue)
{
    return (float) component.getProperties().getWithDefault (juce::Identifier (key), defaultValue);
}

int LookAndFeel::getIntProperty (const juce::Component& component, const char* key, int defaultValue)
{
    return (int) component.getProperties().getWithDefault (juce::Identifier (key), defaultValue);
}

bool LookAndFeel::getBoolProperty (const juce::Component& component, const char* key, bool defaultValue)
{
    return (bool) component.getProperties().getWithDefault (juce::Identifier (key), defaultValue);
}

void LookAndFeel::setColourProperty (juce::Component& component, const char* key, juce::Colour colour)
{
    component.getProperties().set (juce::Identifier (key), juce::String::toHexString ((int) colour.getARGB()));
}

juce::Colour LookAndFeel::darken (juce::Colour colour, float factor)
{
    // Expects a factor from 0 to 1, where 1 changes nothing; 0.5 turns a channel of 200 into 100.
    // Alpha is kept.
    const auto scale = [factor] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * factor); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

juce::Colour LookAndFeel::lighten (juce::Colour colour, float factor)
{
    // Scales the distance to white instead of the channel: with factor 0.5, 200 becomes 255 -
    // 27.5, cut to 227.
    const auto scale = [factor] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * factor); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

//==============================================================================
juce::Colour LookAndFeel::getButtonTextColour (juce::Button& button, bool highlighted, bool down)
{
    if (! button.isEnabled())
        return getColourProperty (button, "button_textDisabledColour", juce::Colour (0xff666666));

    const auto on = button.findColour (juce::TextButton::textColourOnId);
    const auto off = button.findColour (juce::TextButton::textColourOffId);

    // Tested before the hover case, because a pressed button is normally highlighted too. A down
    // factor of 0.25 gives 0.8: text of a toggled button gets darker, other text lighter.
    if (down)
    {
        const auto factor = 1.0f / (1.0f + getButtonTextDownFactor());
        return button.getToggleState() ? darken (on, factor) : lighten (off, factor);
    }

    if (highlighted && hasProperty (button, "button_textHoverColour"))
        return getColourProperty (button, "button_textHoverColour", {});

    return button.getToggleState() ? on : off;
}

juce::Colour LookAndFeel::getButtonBackgroundColour (juce::Button& button, bool highlighted, bool)
{
    if (! button.isEnabled())
        return getColourProperty (button, "button_disabledColour", juce::Colour());

    const auto isOn = button.getToggleState();
    const auto base = button.findColour (isOn ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

    if (! highlighted)
        return base;

    // A hover factor of 0.25 gives 0.8, so a channel of 100 becomes 80 when on and 131 when off. A
    // hover property replaces the computed colour. The pressed state is ignored here, so it adds
    // no change of its own.
    const auto factor = 1.0f / (1.0f + getButtonHoverFactor());
    return isOn ? getColourProperty (button, "button_backgroundOnHoverColour", darken (base, factor))
                : getColourProperty (button, "button_backgroundOffHoverColour", lighten (base, factor));
}

juce::Colour LookAndFeel::getButtonOutlineColour (juce::Button& button, bool, bool)
{
    const auto hasOutline = hasProperty (button, "button_outlineColour");

    if (button.isEnabled())
        return hasOutline ? getColourProperty (button, "button_outlineColour", {}) : juce::Colour();

    // A disabled button without its own property gets a grey outline if it has one when enabled,
    // else a transparent one, which drawButtonBackground skips.
    return getColourProperty (button, "button_disabledOutlineColour", hasOutline ? juce::Colour (0xff666666) : juce::Colour());
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    juce::Path body;
    // The half-pixel inset puts the one-pixel outline on whole pixels: at width 100 the path runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100. jmax keeps an empty button from giving a
    // negative size.
    body.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, button.getWidth() - 1),
                              (float) juce::jmax (0, button.getHeight() - 1), 2.0f);

    g.setColour (getButtonBackgroundColour (button, highlighted, down));
    g.fillPath (body);

    const auto outline = getButtonOutlineColour (button, highlighted, down);

    if (outline.getAlpha() != 0)
    {
        g.setColour (outline);
        g.strokePath (body, juce::PathStrokeType (1.0f));
    }
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // The height argument is ignored: text size follows the font table, not the button.
    return lookUpById (getIntProperty (button, "button_fontId", headlineFontId));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    drawButtonTextWithColour (g, button, getButtonTextColour (button, highlighted, down));
}

void LookAndFeel::drawButtonTextWithColour (juce::Graphics& g, juce::TextButton& button, juce::Colour colour)
{
    const auto font = getTextButtonFont (button, 0);
    g.setColour (colour);
    g.setFont (font);

    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // This property switches to placement by baseline; the relative x and the multi-line
    // properties are read in this branch alone. At 200 by 40 pixels, a baseline of 0.65 gives y =
    // 26.
    if (hasProperty (button, "button_textBaseLineRelative"))
    {
        const auto baseline = getFloatProperty (button, "button_textBaseLineRelative", 0.0f);
        const juce::Justification justification (getIntProperty (button, "button_justification", juce::Justification::horizontallyCentred));
        const auto defaultX = justification.testFlags (juce::Justification::left) ? 0.0f
                            : justification.testFlags (juce::Justification::right) ? 1.0f
                                                                                  : 0.5f;
        // Without an x property the anchor follows the justification: left edge, right edge or
        // middle, so centred text in a width of 200 is anchored at 100.
        const auto x = juce::roundToInt (width * getFloatProperty (button, "button_textXRelative", defaultX));
        const auto y = juce::roundToInt (height * baseline);

        if (hasProperty (button, "button_textMultiLineMaxWidthRelative"))
        {
            const auto maxWidth = juce::roundToInt (width * getFloatProperty (button, "button_textMultiLineMaxWidthRelative", 1.0f));
            // Extra space between lines as a fraction of the font height: 0.1 with a 20 pixel font
            // adds 2 pixels.
            const auto leading = font.getHeight() * getFloatProperty (button, "button_textMultiLineLeadingRelative", 0.0f);
            g.drawMultiLineText (button.getButtonText(), x, y, maxWidth, justification, leading);
        }
        else
        {
            g.drawSingleLineText (button.getButtonText(), x, y, justification);
        }

        return;
    }

    // Without a baseline the text is justified within the whole button, and the final false turns
    // ellipses off.
    const juce::Justification justification (getIntProperty (button, "button_justification", juce::Justification::centred));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, width, height), justification, false);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // The font every label starts with; a label that still has it takes the look-and-feel's.
    static const juce::Font untouchedLabelFont = juce::Label().getFont();

    // Fonts are compared by value, so a label deliberately given a font equal to the default
    // counts as untouched and gets the headline font.
    if (label.getFont() != untouchedLabelFont)
        return label.getFont();

    return lookUpById (headlineFontId);
}
} // namespace zuvo
