/*
 * Paints and lays out widgets for two visual styles, V2 and V3, by overriding JUCE look-and-feel
 * callbacks. Each constructor fills the colour table and the accentColourIds list, and the paint
 * methods later read those colours back through findColour, together with optional component
 * properties such as "hoverColour" or "fontHeight". Colours and proportions are chosen here, while
 * shared shapes such as rotary faces, button frames and tooltip boxes are handed to helpers like
 * drawRotaryFace and connectedRoundedRectangle. Font and layout methods feed the painters:
 * getTextButtonFont sets the size that drawButtonText draws with, and startMenuItem must run
 * before the rest of a menu row because it leaves its colour in the graphics context.
 */
namespace zuvo
{
namespace
{
    // Reads a per-component colour override. The property text is parsed as hexadecimal ARGB, so
    // the alpha digits are required: "ff2a2a2a" is opaque dark grey, but "2a2a2a" parses as
    // 0x002a2a2a and is fully transparent. The fallback applies only when the property is absent,
    // not when its text is malformed.
    juce::Colour colourProperty (const juce::Component& component, const juce::Identifier& name, juce::Colour fallback)
    {
        const auto& properties = component.getProperties();
        return properties.contains (name) ? juce::Colour::fromString (properties[name].toString()) : fallback;
    }
} // namespace

//==============================================================================
KorvaneLookAndFeel_V2::KorvaneLookAndFeel_V2()
{
    // Colour literals are ARGB. 0xa3 is 163 of 255, so this grey is about 64% opaque and lets
    // whatever lies behind it show through.
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xa3e1e1e1));
    setColour (juce::Slider::trackColourId, juce::Colour (0xff2a2a2a));
    // Copies the present value of accentColour into the table. Changing the member later does not
    // alter this entry; setColour has to be called again for the id.
    setColour (juce::Slider::rotarySliderFillColourId, accentColour);
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff2a2a2a));
    setColour (juce::TextButton::buttonOnColourId, accentColour);
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2a2a2a));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff2a2a2a));
    setColour (juce::PopupMenu::headerTextColourId, accentColour);

    // Records ids that were filled from accentColour above. The list is cleared first so that ids
    // added by a base constructor do not remain in it. Keep it in step with the setColour calls.
    accentColourIds.clear();
    accentColourIds.add (juce::TextButton::buttonOnColourId);
    accentColourIds.add (juce::Slider::rotarySliderFillColourId);
}

// Hands drawButtonFrame a callback that turns the on and off colours and the size into a shape, an
// outline colour and a line width of 0.5. The callback captures the button by reference, so it
// must not outlive this call. The colour argument and the highlight and down flags are ignored.
void KorvaneLookAndFeel_V2::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    drawButtonFrame (g, button, [&button] (juce::Colour on, juce::Colour off, float w, float h)
    {
        const auto grey = juce::Colour (0xffaaaaaa);
        // Tab buttons with a transparent on colour stay without a frame.
        const auto name = button.getName();
        const auto isTab = name == "tab smart" || name == "tab profiles" || name == "tab presets";
        // When toggled, the outline takes the on colour, except that a transparent on colour
        // becomes grey for buttons that are not tabs. When not toggled it is grey, unless the off
        // colour is exactly opaque white, which selects the on colour instead.
        const auto outline = button.getToggleState() ? (on.isTransparent() && ! isTab ? grey : on)
                                                     : (off == juce::Colours::white ? on : grey);
        // The corner radius is a tenth of the shorter side, capped at 10: a 100 x 24 button gets
        // 2.4, and the cap takes effect once the shorter side passes 100.
        return ButtonFrame { connectedRoundedRectangle (button, { 0.75f, 0.75f, w - 0.5f, h - 0.5f }, juce::jmin (0.1f * juce::jmin (w, h), 10.0f)),
                             outline, 0.5f };
    });
}

// The 12.0f is only a starting value, since withHeight replaces it: a button 20 pixels high gets a
// 13.5 font.
juce::Font KorvaneLookAndFeel_V2::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return createFont ("korvane bold", 12.0f, juce::Font::plain).withHeight (0.675f * (float) buttonHeight);
}

void KorvaneLookAndFeel_V2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    const auto off = button.findColour (juce::TextButton::buttonColourId);
    // Black text on an exactly white off colour, white text otherwise. This also applies to a
    // toggled button that is neither highlighted nor pressed.
    auto colour = off == juce::Colours::white ? juce::Colours::black : juce::Colours::white;

    if (highlighted || down)
    {
        // Hovering and pressing look the same. The text normally turns to the accent colour when
        // toggled, or to the on colour when not, but if the matching button colour is itself the
        // accent the text goes dark so that it stays readable against it.
        if (button.getToggleState())
            colour = on == accentColour ? juce::Colour (0xff2a2a2a) : accentColour;
        else
            colour = off == accentColour ? juce::Colour (0xff2a2a2a) : on;
    }

    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    drawButtonTextInClassicLayout (g, button, font);
}

void KorvaneLookAndFeel_V2::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither the rectangle nor the bevel.
    if (! editor.isEnabled())
        return;

    // The shadow fades to 75% of its alpha while the editor, or a child of it, has keyboard focus
    // and accepts typing. A focused read-only editor keeps the full shadow, as an unfocused one
    // does.
    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId)
                            .withMultipliedAlpha (editor.hasKeyboardFocus (true) && ! editor.isReadOnly() ? 0.75f : 1.0f);
    g.setColour (juce::Colour (0xffaaaaaa));
    g.drawRect (0, 0, width, height);
    g.setOpacity (1.0f);
    // The two extra pixels of height push most of the lower bevel out of view. For a height of 20
    // its three rows land at 19, 20 and 21, and only row 19 lies inside the editor.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
}

juce::Font KorvaneLookAndFeel_V2::getPopupMenuFont()
{
    return juce::Font ("Arial", 12.0f, juce::Font::plain);
}

void KorvaneLookAndFeel_V2::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The typeid test demands exactly ToggleComboBox. A class derived from it passes the cast but
    // still takes the ordinary layout below. The cast is needed to reach getFontHeightProportion.
    if (auto* toggle = dynamic_cast<ToggleComboBox*> (&box); toggle != nullptr && typeid (box) == typeid (ToggleComboBox))
    {
        label.setBounds (0, 0, box.getWidth(), box.getHeight());
        label.setFont (juce::Font ((float) box.getHeight() * toggle->getFontHeightProportion()));
        label.setJustificationType (juce::Justification::centred);
    }
    else
    {
        // Leaves a 5% margin on the left: a box 200 wide puts the label at x = 10 with a width of
        // 190.
        label.setBounds (juce::roundToInt (0.05f * (float) box.getWidth()), 0, juce::roundToInt (0.95f * (float) box.getWidth()),
                         box.getHeight());
        // The text size follows the height of the parent, not of the box, so boxes of different
        // heights in one parent share a size: a parent 600 high gives 12.
        label.setFont (juce::Font (0.02f * (float) box.getParentHeight()));
        label.setJustificationType (juce::Justification::left);
    }

    label.setAlpha (1.0f);
}

void KorvaneLookAndFeel_V2::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto w = (float) label.getWidth();
    const auto h = (float) label.getHeight();
    const auto radius = juce::jmin (0.1f * juce::jmin (w, h), 10.0f);
    // The outline colour of the label works only as a switch, because the strokes below use fixed
    // greys. The comparison is exact: any value other than 0x00000000 turns the outline on, even
    // another colour with zero alpha.
    const auto hasOutline = ! (label.findColour (juce::Label::outlineColourId) == juce::Colours::transparentBlack);

    // While the label is being edited its text is not painted here, because the inline editor
    // shows it; only a thicker, paler outline is drawn. Otherwise the text is drawn at half alpha
    // when the label is disabled.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        drawLabelText (g, label, alpha);

        if (hasOutline)
        {
            g.setColour (juce::Colour (0xffaaaaaa));
            // The inset of 0.25 is half the line width of 0.5, so the stroke stays wholly inside
            // the label and is not clipped at its edges. The editing outline below keeps the same
            // ratio with 0.5 and 1.0.
            g.drawRoundedRectangle (0.25f, 0.25f, w - 0.5f, h - 0.5f, radius, 0.5f);
        }
    }
    else if (label.isEnabled() && hasOutline)
    {
        g.setColour (juce::Colour (0xa3e1e1e1));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, radius, 1.0f);
    }
}

// Lets the properties "fontName" and "styleFlags" override the family and style of the label's own
// font. The height always comes from that font. Without a "fontNameFallback" property, whatever
// family the system substituted is kept.
juce::Font KorvaneLookAndFeel_V2::getLabelFont (juce::Label& label)
{
    const auto& properties = label.getProperties();
    const auto name = properties.contains ("fontName") ? properties["fontName"].toString() : label.getFont().getTypefaceName();
    const auto style = properties.contains ("styleFlags") ? (int) properties["styleFlags"] : label.getFont().getStyleFlags();
    const auto height = label.getFont().getHeight();

    auto font = createFont (name, height, juce::Font::plain);

    // A family the system lacks comes back under another name: take the fallback family then.
    if (font.getTypefaceName() != name && properties.contains ("fontNameFallback"))
        font = createFont (properties["fontNameFallback"].toString(), height, juce::Font::plain);

    // The style is applied last, so that the first choice and the fallback family end up with the
    // same flags; both were created plain.
    font.setStyleFlags (style);
    return font;
}

// Takes the label built by the base class and recolours its text from the slider. The caller
// receives ownership of the returned pointer.
juce::Label* KorvaneLookAndFeel_V2::createSliderTextBox (juce::Slider& slider)
{
    auto* label = KorvaneLookAndFeel::createSliderTextBox (slider);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    return label;
}

void KorvaneLookAndFeel_V2::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float startAngle, float endAngle, juce::Slider& slider)
{
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // Despite the property name, this colour is shown while the slider is pressed, not on mere
    // hovering. Without the property it is the fill colour at full brightness.
    const auto hover = colourProperty (slider, "hoverColour", fill.withBrightness (1.0f));
    const auto pressed = slider.isEnabled() && isPressed (slider);
    const RotaryColours colours { juce::Colour (0xa3e1e1e1), juce::Colour (0xa3e1e1e1), juce::Colour (0xff2a2a2a), pressed ? hover : fill };

    // The last argument tells drawRotaryFace whether the range is centred on zero. The test is an
    // exact sum: -12 to 12 gives 0 and passes, 0 to 1 gives 1 and does not.
    drawRotaryFace (g, x, y, width, height, sliderPos, startAngle, endAngle, 0.094f, 0.4f, colours,
                    slider.getMinimum() + slider.getMaximum() == 0.0);
}

// Takes the icon strip off the left of r, which is passed by reference, so the caller's text area
// then begins after the icon. For a row 20 high the strip is 20 * 5 / 4 = 25 wide, and the 3 pixel
// margins leave 19 x 14 for the drawing. Icons are shrunk to fit but never enlarged, and jmax
// keeps tiny rows from giving a negative size.
void KorvaneLookAndFeel_V2::drawMenuIcon (juce::Graphics& g, juce::Rectangle<int>& r, const juce::Drawable& icon)
{
    const auto strip = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4));
    icon.drawWithin (g, juce::Rectangle<float> ((float) strip.getX() + 3.0f, (float) r.getY() + 3.0f,
                                                (float) juce::jmax (strip.getWidth() - 6, 0), (float) juce::jmax (r.getHeight() - 6, 0)),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

// Prepares a menu row for both styles: fills the highlight and leaves the text colour set in g,
// which the text and the arrow then use. A null textColourToUse selects the table colour, and a
// highlighted row ignores the custom colour altogether.
void KorvaneLookAndFeel_V2::startMenuItem (juce::Graphics& g, juce::Rectangle<int> r, bool isActive, bool isHighlighted,
                                           const juce::Colour* textColourToUse)
{
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId));
    }

    // This must follow the setColour calls, since setOpacity changes the alpha of the current
    // colour and a later setColour would discard it.
    if (! isActive)
        g.setOpacity (0.3f);
}

void KorvaneLookAndFeel_V2::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    // Separators are left to the base class; the rest of this method handles only rows with
    // content.
    if (isSeparator)
    {
        KorvaneLookAndFeel::drawPopupMenuItem (g, area, true, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                               shortcutKeyText, icon, textColourToUse);
        return;
    }

    auto r = area.reduced (1);

    startMenuItem (g, r, isActive, isHighlighted, textColourToUse);

    auto font = getPopupMenuFont();
    // The menu font is capped at the row height divided by 1.3. A row 13 high reduces the text to
    // 10, while a row 22 high would allow 16.9 and so keeps the usual 12.
    font.setHeight (juce::jmin (font.getHeight(), (float) area.getHeight() / 1.3f));
    g.setFont (font);

    if (hasSubMenu)
        drawSubMenuArrow (g, r);

    if (icon != nullptr)
        drawMenuIcon (g, r, *icon);
    else
        r.removeFromLeft (juce::jmin (10, r.getWidth()));

    // Drawn after the icon or the plain indent has been taken from r, so the text starts to the
    // right of it.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    drawMenuShortcut (g, font, r, shortcutKeyText);
}

void KorvaneLookAndFeel_V2::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto fw = (float) w;
    const auto fh = (float) h;
    const auto d = 0.05f * juce::jmin (fw, fh);
    g.setColour (juce::Colour (0xffaaaaaa));

    // Gives four parallel slanted strokes, at c = 0, 0.3, 0.6 and 0.9. For a 20 x 20 corner d is
    // 1, and the second stroke runs from (7, 21) to (21, 7). The ends lie one pixel beyond the
    // bottom and right edges so that the strokes run right up to them.
    for (float c = 0.0f; c < 1.0f; c += 0.3f)
        g.drawLine (fw * c + d, fh + 1.0f, fw + 1.0f, fh * c + d, d);
}

//==============================================================================
KorvaneLookAndFeel_V3::KorvaneLookAndFeel_V3()
{
    // Must come before the table below, which copies accentColour into several entries while it is
    // being built.
    accentColour = juce::Colour (0xff5daa80);

    // Ids missing from this table keep what the base constructor gave them. Two derived shades
    // match literals used elsewhere in it: brighter (0.04f) lifts 0x1f to 39, or 0x27, so the
    // popup background equals the combo box background, and darker (0.06f) takes 0xe1 to 212, or
    // 0xd4, the text colour of Dropdown. Changing one side of such a pair makes the two controls
    // differ.
    const std::pair<int, juce::Colour> scheme[] = {
        { juce::Slider::backgroundColourId, juce::Colour (0xa3e1e1e1) },
        { juce::Slider::trackColourId, juce::Colour (0xff2e2e2e) },
        { juce::Slider::rotarySliderFillColourId, accentColour },
        { juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff) },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxHighlightColourId, accentColour },
        { juce::ProgressBar::backgroundColourId, juce::Colour (0xff2e2e2e) },
        { juce::TextButton::buttonOnColourId, juce::Colour (0xff9f9f9f) },
        { juce::TextButton::buttonColourId, juce::Colours::transparentBlack },
        { juce::TextButton::textColourOffId, juce::Colour (0xff9f9f9f) },
        { juce::TextButton::textColourOnId, juce::Colour (0xff2e2e2e) },
        { juce::Label::textColourId, juce::Colour (0xff575757) },
        { juce::TooltipWindow::backgroundColourId, juce::Colour (0xff000000) },
        { juce::TooltipWindow::textColourId, juce::Colour (0xffffffff) },
        { juce::TooltipWindow::outlineColourId, juce::Colour (0xff000000) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff1f1f1f).brighter (0.04f) },
        { juce::PopupMenu::textColourId, juce::Colour (0xff9f9f9f) },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff9f9f9f) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff2e2e2e) },
        { juce::PopupMenu::headerTextColourId, accentColour },
        { juce::ComboBox::backgroundColourId, juce::Colour (0xff272727) },
        { juce::ComboBox::outlineColourId, juce::Colour (0xff9f9f9f) },
        { juce::ComboBox::arrowColourId, juce::Colour (0xff9f9f9f) },
        { juce::ComboBox::textColourId, juce::Colour (0xffe1e1e1).darker (0.06f) },
        { Dropdown::backgroundColourId, juce::Colour (0xff272727) },
        { Dropdown::arrowColourId, juce::Colour (0xff9f9f9f) },
        { Dropdown::outlineColourId, juce::Colour (0xff9f9f9f) },
        { Dropdown::textColourId, juce::Colour (0xffd4d4d4) },
        { DataTable::headerTextColourId, juce::Colour (0xff9f9f9f) },
        { DataTable::headerBackgroundColourId, juce::Colours::transparentBlack },
        { DataTable::headerLineColourId, juce::Colour (0xff575757).withAlpha (0.8f) },
        { DataTable::evenRowColourId, juce::Colours::transparentBlack },
        { DataTable::oddRowColourId, juce::Colour (0xff575757) },
        { DataTable::sortArrowColourId, juce::Colour (0xff9f9f9f) },
        { DataTable::headerHighlightColourId, juce::Colour (0xff2e2e2e) },
        { juce::ListBox::backgroundColourId, juce::Colours::transparentBlack },
        { juce::ListBox::outlineColourId, juce::Colour (0xff575757).withAlpha (0.8f) },
    };

    for (auto& [id, colour] : scheme)
        setColour (id, colour);

    // Unlike in V2, buttonOnColourId is left out, because this scheme sets it to grey and it
    // should not be listed as an accent.
    accentColourIds.clear();
    accentColourIds.add (juce::Slider::rotarySliderFillColourId);
}

// Used for both measuring and drawing tooltips, so the box is sized from the same font and line
// breaks that are later painted.
juce::TextLayout KorvaneLookAndFeel_V3::createTooltipTextLayout (const juce::String& text, juce::Colour colour)
{
    return layoutTooltip (text, colour, juce::Font ("Arial", 13.0f, juce::Font::plain), juce::Justification::centredLeft);
}

juce::Rectangle<int> KorvaneLookAndFeel_V3::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
{
    // Only the dimensions of the layout matter here, so the black passed as text colour is never
    // seen.
    return placeTooltip (createTooltipTextLayout (text, juce::Colours::black), 18, screenPos, parentArea);
}

void KorvaneLookAndFeel_V3::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The frame goes first so that the text lands on top of it.
    drawTooltipFrame (g, width, height);
    createTooltipTextLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (9.0f, 0.0f, (float) width, (float) height));
}

void KorvaneLookAndFeel_V3::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float startAngle, float endAngle, juce::Slider& slider)
{
    // A disabled slider has its colours darkened by 0.4, which divides each channel by 1.4: 0x2e,
    // or 46, becomes 32. An amount of 0 leaves the colours unchanged, so enabled sliders go
    // through the same code.
    const auto darkening = slider.isEnabled() ? 0.0f : 0.4f;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId).darker (darkening);
    const auto hover = colourProperty (slider, "hoverColour", fill.withBrightness (1.0f)).darker (darkening);
    // Requiring the slider to be enabled means that the hover colour is only ever shown in its
    // undarkened form.
    const auto pressed = slider.isEnabled() && isPressed (slider);
    const auto grey = juce::Colour (0xa3e1e1e1).darker (darkening);
    const RotaryColours colours { grey, grey, juce::Colour (0xff2e2e2e).darker (darkening), pressed ? hover : fill };
    // The "symmetricSlider" property forces the symmetric face for ranges that do not sum to zero,
    // such as 0 to 1. It cannot switch the face off for a range like -12 to 12.
    const auto symmetric = slider.getMinimum() + slider.getMaximum() == 0.0
                        || (bool) slider.getProperties().getWithDefault ("symmetricSlider", false);

    drawRotaryFace (g, x, y, width, height, sliderPos, startAngle, endAngle, 0.094f, 0.4f, colours, symmetric);
}

void KorvaneLookAndFeel_V3::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // Draws an engraved line: a faint dark row with a light row directly under it. In an area
        // 10 high, 4 rows are skipped, then row 4 is dark and row 5 is light. Each removeFromTop
        // also moves r down, so the order of these calls sets the positions.
        auto r = area.withTrimmedLeft (5).withTrimmedRight (5);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33080808));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area;

    startMenuItem (g, r, isActive, isHighlighted, textColourToUse);

    // The text scales with the row, at 75% of its height, so 20 gives 15. The height returned by
    // getPopupMenuFont is not used here, only its family and style.
    auto font = getPopupMenuFont().withHeight (0.75f * (float) area.getHeight());
    g.setFont (font);

    if (icon != nullptr)
        drawMenuIcon (g, r, *icon);
    else
        r.setX ((int) (0.3f * (float) area.getHeight()));

    if (hasSubMenu)
    {
        // Reserves a strip on the right for the arrow before the text is drawn, so that fitted
        // text cannot run into it. For a row 20 high, ah is 8, the strip is 10 wide and the arrow
        // is 4.8 wide and 8 high, starting at the left of the strip. It takes the colour left by
        // startMenuItem, including the fading of inactive rows.
        const auto ah = 0.4f * (float) area.getHeight();
        r.removeFromRight (juce::roundToInt (1.3f * ah));
        const auto ax = (float) (r.getX() + r.getWidth());
        const auto cy = (float) area.getY() + (float) area.getHeight() / 2.0f;
        juce::Path arrow;
        arrow.addTriangle (ax, cy - ah / 2.0f, ax, cy + ah / 2.0f, ax + 0.6f * ah, cy);
        g.fillPath (arrow);
    }

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    drawMenuShortcut (g, font, r, shortcutKeyText);
}

// The width and height arguments are ignored; drawPopupBox is given the popup itself.
void KorvaneLookAndFeel_V3::drawPopup (juce::Graphics& g, int, int, Popup& popup)
{
    drawPopupBox (g, popup);
}

void KorvaneLookAndFeel_V3::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool isScrollbarVertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // The track is inset by one pixel on each side while the thumb spans the full thickness, so
    // the thumb looks slightly wider. jmax keeps the track size from going negative on a very thin
    // bar.
    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle ((float) x + 1.0f, (float) y + 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0), 2.0f);

    auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);
    // Hovering brightens the thumb; the mouse-down flag is ignored.
    if (isMouseOver)
        thumb = thumb.brighter (0.25f);

    g.setColour (thumb);

    // thumbStart is used as a coordinate along the bar and is not added to x or y.
    if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) x, (float) thumbStart, (float) width, (float) thumbSize, 2.0f);
    else
        g.fillRoundedRectangle ((float) thumbStart, (float) y, (float) thumbSize, (float) height, 2.0f);
}

juce::Font KorvaneLookAndFeel_V3::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto& properties = button.getProperties();
    const auto h = (float) buttonHeight;
    // Without a "fontHeight" property the text is 6 pixels shorter than the button, or half its
    // height when that is under 12: 20 gives 14, and 8 gives 4.
    const auto height = properties.contains ("fontHeight") ? (float) properties["fontHeight"] : h - juce::jmin (0.5f * h, 6.0f);
    return createFont ("korvane", height, juce::Font::bold);
}

void KorvaneLookAndFeel_V3::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    auto font = getTextButtonFont (button, button.getHeight());
    const auto fh = juce::roundToInt (font.getHeight());

    const auto base = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    // The default hover colour is the base colour at alpha 153 of 255, or 60%. A disabled button
    // then halves whichever alpha was chosen.
    const auto hover = colourProperty (button, "hoverColour", base.withAlpha ((juce::uint8) 153));
    g.setColour ((highlighted || down ? hover : base).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto yIndent = (height - fh) / 2;
    const auto cornerSize = juce::jmin (width, height) / 2;
    // Indents are smaller on a side joined to a neighbouring button. For a 100 x 20 button
    // cornerSize is 10, giving 10 / 2 + 2 = 7 on a free side and 10 / 4 + 2 = 4 on a joined one.
    // The font height caps both, so this has to be worked out before setHeight changes it.
    const auto leftIndent = juce::jmin (cornerSize / (button.isConnectedOnLeft() ? 4 : 2) + 2, (int) font.getHeight());
    const auto rightIndent = juce::jmin (cornerSize / (button.isConnectedOnRight() ? 4 : 2) + 2, (int) font.getHeight());
    // Fits the font to the whole-pixel space between the two vertical indents. A button 24 high
    // with a 15 font has yIndent 9 / 2 = 4, so the font grows to 16.
    font.setHeight ((float) (height - 2 * yIndent));
    g.setFont (font);

    const auto textWidth = width - leftIndent - rightIndent;

    if (textWidth <= 0)
        return;

    // The presence of "unfitted" is what counts, not its value. It draws the text on one line
    // across the whole button without an ellipsis, whereas the normal path may wrap to two lines
    // or squeeze the text to fit the indents.
    if (button.getProperties().contains ("unfitted"))
        g.drawText (button.getButtonText(), 0, 0, width, height, juce::Justification::centred, false);
    else
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, fh, juce::Justification::centred, 2);
}

void KorvaneLookAndFeel_V3::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto corner = juce::jmin (0.15f * juce::jmin (w, h), 2.5f);
    // The line width is tied to the corner radius, and the shape is inset by half of it so that
    // the stroke stays inside the button. For 100 x 20 the corner is capped at 2.5, the line is
    // 1.25 wide and the inset is 0.625.
    const auto lw = corner / 2.0f;
    const auto shape = connectedRoundedRectangle (button, { lw / 2.0f, lw / 2.0f, w - lw, h - lw }, corner);
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);

    // The fill goes down before the frame so that it does not cover the inner half of the stroke.
    // Being disabled fades the frame but not the fill.
    fillShape (g, button.getToggleState() ? on : button.findColour (juce::TextButton::buttonColourId), shape);

    const auto& properties = button.getProperties();
    const auto hasFrame = properties.contains ("buttonHasFrame") ? (bool) properties["buttonHasFrame"] : true;

    // The frame uses the on colour in both toggle states. withAlpha replaces the alpha rather than
    // scaling it, so even a transparent on colour gives a visible frame, and "buttonHasFrame" set
    // to false is the way to remove it.
    if (hasFrame)
        strokeShape (g, on.withAlpha ((juce::uint8) (button.isEnabled() ? 255 : 128)), shape, lw);
}

// Goes straight to the base class painter instead of the grey rectangle and bevel used in V2.
void KorvaneLookAndFeel_V3::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    KorvaneLookAndFeel::drawTextEditorOutline (g, width, height, editor);
}

// Borders are drawn on the left, right and bottom only. They use the combo box outline colour, so
// changing that id also changes menus.
void KorvaneLookAndFeel_V3::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.fillRect (0, 0, 1, height);
    g.fillRect (width - 1, 0, 1, height);
    g.fillRect (0, height - 1, width, 1);
}

juce::Font KorvaneLookAndFeel_V3::getPopupMenuFont()
{
    return createFont ("korvane", 12.0f, juce::Font::plain).boldened();
}

juce::Font KorvaneLookAndFeel_V3::getComboBoxFont (juce::ComboBox& box)
{
    return createFont ("korvane", 0.95f * (float) box.getHeight(), juce::Font::bold);
}

void KorvaneLookAndFeel_V3::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();

    // Same exact-type rule as in V2: classes derived from ToggleComboBox get the ordinary layout
    // below.
    if (auto* toggle = dynamic_cast<ToggleComboBox*> (&box); toggle != nullptr && typeid (box) == typeid (ToggleComboBox))
    {
        label.setBounds (0, 0, w, h);
        label.setFont (juce::Font ((float) h * toggle->getFontHeightProportion()));
        label.setJustificationType (juce::Justification::centred);
        return;
    }

    // The label takes 75% of the box height and is centred vertically: a box 40 high gives a label
    // 30 high at y = 20 - 15 = 5. The font height is set to the same 30.
    const auto lh = juce::roundToInt (0.75f * (float) h);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBounds (0, juce::roundToInt (0.5f * (float) h) - juce::roundToInt (0.5f * (float) lh), w, lh);
    label.setFont (label.getFont().withHeight ((float) lh));
}

// Takes only the height from the label's font; its family and style are replaced.
juce::Font KorvaneLookAndFeel_V3::getLabelFont (juce::Label& label)
{
    return createFont ("korvane", label.getFont().getHeight(), juce::Font::bold);
}

juce::Label* KorvaneLookAndFeel_V3::createSliderTextBox (juce::Slider& slider)
{
    auto* label = KorvaneLookAndFeel::createSliderTextBox (slider);
    // At 0.42 of the requested text box height the font fits the box, because getSliderLayout
    // makes that box about half the requested height: 20 gives an 8.4 font in a box 10 high.
    label->setFont (createFont ("korvane", 0.42f * (float) slider.getTextBoxHeight(), juce::Font::bold));

    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    label->setColour (juce::Label::textColourId, text);
    // The TextEditor ids are set on the label so that the editor it opens for typing picks them up
    // and matches the resting look. Normal and focused outlines share a colour, so focus does not
    // change the border.
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::focusedOutlineColourId, outline);
    label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    label->setColour (juce::TextEditor::highlightedTextColourId, slider.findColour (juce::TextEditor::highlightedTextColourId));
    label->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    return label;
}

// Divides the slider into a text box and a track area. The text box is sized and placed first,
// then its width or height is cut from the track area, and linear styles are finally shortened to
// make room for the thumb.
juce::Slider::SliderLayout KorvaneLookAndFeel_V3::getSliderLayout (juce::Slider& slider)
{
    const auto position = slider.getTextBoxPosition();
    const auto alignment = (int) slider.getProperties().getWithDefault ("textBoxAlignment", 0);
    const auto sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    // Keeps space for the slider itself beside or above the text: a slider 100 wide with a side
    // text box of 80 has the box limited to 70.
    const auto roomX = sideways ? 30 : 0;
    const auto roomY = sideways ? 0 : 15;
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    const auto isBar = slider.isBar();

    juce::Slider::SliderLayout layout;
    auto localBounds = slider.getLocalBounds();

    // Matches exactly TextBoxSlider, whose text box takes 80% of each dimension from the top left
    // corner. drawLinearSlider uses a cast instead and so also accepts derived classes.
    const auto isTextBoxSlider = typeid (slider) == typeid (TextBoxSlider);
    const auto tw = isTextBoxSlider ? juce::roundToInt (0.8f * (float) width)
                                    : juce::jmax (0, juce::jmin (width - roomX, slider.getTextBoxWidth()));
    const auto th = isTextBoxSlider ? juce::roundToInt (0.8f * (float) height)
                                    : juce::jmax (0, juce::roundToInt (0.5f * (float) juce::jmin (height - roomY, slider.getTextBoxHeight())));

    if (isTextBoxSlider)
    {
        layout.textBoxBounds = { 0, 0, tw, th };
    }
    else if (position != juce::Slider::NoTextBox)
    {
        if (isBar)
        {
            layout.textBoxBounds = localBounds;
        }
        else
        {
            const auto x = position == juce::Slider::TextBoxLeft ? 0 : position == juce::Slider::TextBoxRight ? width - tw : (width - tw) / 2;
            // A box on the left or right is centred vertically. One below sits 0.2 of its own
            // height above the bottom edge: with a height of 100 and th of 10, y is 88.
            const auto y = sideways ? (height - th) / 2
                         : position == juce::Slider::TextBoxAbove ? 0
                                                                  : juce::roundToInt ((float) height - 1.2f * (float) th);
            layout.textBoxBounds = { x, y, tw, th };

            // The "textBoxAlignment" property overrides y for any text box position: 1 puts the
            // box near the top and 2 near the bottom, each with a margin of 0.2 of its height.
            // Other values keep the y found above.
            if (alignment == 1)
                layout.textBoxBounds.setY (juce::roundToInt (0.2f * (float) th));
            else if (alignment == 2)
                layout.textBoxBounds.setY (juce::roundToInt ((float) height - 1.2f * (float) th));
        }
    }

    layout.sliderBounds = localBounds;

    // Bars lay their text over the track, so nothing is cut away for it. Returning here also skips
    // the thumb indent.
    if (isBar)
    {
        layout.sliderBounds.reduce (1, 1);
        return layout;
    }

    switch (position)
    {
        case juce::Slider::TextBoxLeft:  layout.sliderBounds.removeFromLeft (tw); break;
        case juce::Slider::TextBoxRight: layout.sliderBounds.removeFromRight (tw); break;
        case juce::Slider::TextBoxAbove: layout.sliderBounds.removeFromTop (th); break;
        case juce::Slider::TextBoxBelow: layout.sliderBounds.removeFromBottom (th); break;
        case juce::Slider::NoTextBox:
        default: break;
    }

    // Shortens the track at both ends by the thumb radius so that the thumb stays inside at the
    // extremes. The limit of half the length prevents a negative size: a radius of 8 on a track 10
    // high removes 5 from each end and leaves 0. Rotary styles are not shortened.
    const auto thumbIndent = getSliderThumbRadius (slider);
    const auto style = slider.getSliderStyle();

    if (style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
        || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical)
        layout.sliderBounds.reduce (0, juce::jmin (thumbIndent, layout.sliderBounds.getHeight() / 2));
    else if (slider.isHorizontal())
        layout.sliderBounds.reduce (juce::jmin (thumbIndent, layout.sliderBounds.getWidth() / 2), 0);

    return layout;
}

void KorvaneLookAndFeel_V3::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    // A text-box slider is all text: no track, no thumb.
    if (dynamic_cast<TextBoxSlider*> (&slider) != nullptr)
        return;

    // Only the one-thumb and two-thumb horizontal styles are drawn here; vertical, bar and
    // three-value styles go to the base class.
    if (style != juce::Slider::TwoValueHorizontal && style != juce::Slider::LinearHorizontal)
    {
        KorvaneLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto fx = (float) x;
    const auto fw = (float) width;
    const auto fh = (float) height;
    // The unit e, 5% of the width, serves as track thickness, end cap width and thumb width, so
    // these grow with the length of the slider and not with its height.
    const auto e = 0.05f * fw;
    const auto cy = (float) y + fh / 2.0f;

    g.setColour (findColour (juce::Slider::trackColourId));
    // Both end caps are centred on the ends of the range. With x = 0 and a width of 200, e is 10:
    // the track runs from -5 to 195 and the right cap continues from 195 to 205.
    g.fillRect (fx - e / 2.0f, cy - e / 2.0f, fw, e);
    g.fillRect (fx - e / 2.0f, cy - 0.2f * fh, e, 0.4f * fh);
    g.fillRect (fx + fw - e / 2.0f, cy - 0.2f * fh, e, 0.4f * fh);

    // This findColour belongs to the look and feel, not the slider, so colours set on a single
    // slider have no effect on the track, thumbs or band.
    g.setColour (findColour (juce::Slider::thumbColourId));

    if (style == juce::Slider::LinearHorizontal)
    {
        g.fillRect (sliderPos - e / 2.0f, (float) y, e, fh);
        return;
    }

    g.fillRect (minSliderPos - e / 2.0f, (float) y, e, fh);
    g.fillRect (maxSliderPos - e / 2.0f, (float) y, e, fh);
    g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
    // Fills the band between the inner edges of the two thumbs. With e = 10 and thumbs at 50 and
    // 120, it starts at 55 and is 60 wide, ending at 115 where the upper thumb begins.
    g.fillRect (minSliderPos + e / 2.0f, cy - 0.4f * fh, maxSliderPos - minSliderPos - e, 0.8f * fh);
}
} // namespace zuvo
