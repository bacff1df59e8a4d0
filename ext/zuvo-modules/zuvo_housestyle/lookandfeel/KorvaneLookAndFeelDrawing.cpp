/*
 * Paints JUCE's standard widgets and the library's own from plain paths, working out all geometry
 * from the size of the component on each call, so no shape is kept between paints. Many routines
 * build a path and hand it to the virtual fillShape and strokeShape; shared pieces such as
 * drawButtonFrame, drawRotaryFace and placeTooltip take their proportions from the caller. Colours
 * come from the component's colour ids, from the look-and-feel's own, or from the static
 * accentColour, which some routines also compare against to choose a variant. Measuring and
 * drawing share helpers, so tooltip bounds match the text drawn later. Two paint routines also
 * change their component: drawExpandableContainer places the toggle button and drawToggleSwitch
 * fills in missing colours.
 */
namespace zuvo
{
namespace
{
    // Butt ends stop exactly at the end points, so the two lengths of the slider line that meet at
    // the value do not overlap.
    juce::PathStrokeType thinStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    // Resolves the typeface through the look-and-feel and copies only the height from the request.
    // Underline, horizontal scale and kerning of the requested font are not carried over.
    juce::Font fontOnTypeface (juce::LookAndFeel& lookAndFeel, const juce::Font& request)
    {
        juce::Font font (lookAndFeel.getTypefaceForFont (request));
        font.setHeight (request.getHeight());
        return font;
    }

    // Starts at the component itself, unlike findParentComponentOfClass, which starts at its
    // parent. A component that is itself a Type therefore counts.
    template <typename Type>
    bool isSelfOrInside (juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<Type*> (c) != nullptr)
                return true;

        return false;
    }
} // namespace

//==============================================================================
// Buttons, text editors, labels, menus, combo boxes

void KorvaneLookAndFeel::drawButtonFrame (juce::Graphics& g, juce::Button& button,
                                          const std::function<ButtonFrame (juce::Colour, juce::Colour, float, float)>& frameFor)
{
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    const auto off = button.findColour (juce::TextButton::buttonColourId);
    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;

    // Leaves before frameFor is called, so the callbacks can divide up the width and height
    // knowing that both are positive.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // The callback gets both colours whatever the toggle state, because the outline may be derived
    // from the one that is not used for the fill.
    const auto frame = frameFor (on, off, w, h);
    fillShape (g, button.getToggleState() ? on : off, frame.shape);
    strokeShape (g, frame.outline, frame.shape, frame.thickness);
}

// The colour and the hover and press flags passed in are ignored: the fill comes from the button's
// own colour ids, and hovering shows only in the text, through drawButtonText.
void KorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    drawButtonFrame (g, button, [&button] (juce::Colour on, juce::Colour off, float w, float h)
    {
        const auto corner = juce::jmin (0.3f * juce::jmin (w, h), 15.0f);
        const auto thickness = corner * 0.25f;
        // Half the line plus half a pixel keeps the whole stroke inside the button. With a 2.25
        // line the path runs from 1.625 to 98.375 across 100 pixels, so the stroke covers 0.5 to
        // 99.5.
        const auto inset = thickness / 2.0f + 0.5f;
        // The outline is always a form of the on colour: opaque while toggled, unchanged on a
        // white button, and otherwise at 204 of 255, which is 80 percent.
        const auto outline = button.getToggleState() ? on.withAlpha ((juce::uint8) 255)
                                                     : (off == juce::Colours::white ? on : on.withAlpha ((juce::uint8) 204));
        return ButtonFrame { connectedRoundedRectangle (button, { inset, inset, w - thickness, h - thickness }, corner), outline, thickness };
    });
}

juce::Font KorvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text takes 70 percent of the button's height, so a button 30 pixels high asks for 21.
    const auto height = 0.7f * (float) buttonHeight;
    return fontOnTypeface (*this, juce::Font (juce::Font::getDefaultSansSerifFontName(), juce::jlimit (0.1f, 10000.0f, height), juce::Font::plain))
        .withHeight (height);
}

void KorvaneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    auto font = getTextButtonFont (button, button.getHeight());

    // Small text switches to the bold face to stay readable. At 70 percent of the height this
    // affects buttons up to 18 pixels high (12.6), while 19 pixels gives 13.3 and keeps the first
    // font.
    if (font.getHeight() < 13.0f)
        font = createFont ("korvane bold", font.getHeight(), juce::Font::plain);

    g.setFont (font);

    const auto base = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                 : juce::TextButton::buttonColourId);
    // Text is dark on a white button and white on any other colour. The comparison is exact, so an
    // off-white background still gets white text.
    auto colour = base == juce::Colours::white ? juce::Colour (0xff333333) : juce::Colours::white;

    // Hover and press replace the choice above, with dark text on the accent colour and grey on
    // everything else, including white.
    if (highlighted || down)
        colour = base == accentColour ? juce::Colour (0xff333333) : juce::Colour (0xffaaaaaa);

    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    drawButtonTextInClassicLayout (g, button, font);
}

juce::Path KorvaneLookAndFeel::connectedRoundedRectangle (juce::Button& button, juce::Rectangle<float> r, float radius)
{
    juce::Path shape;
    // The flags are in the order top left, top right, bottom left, bottom right, and a corner
    // stays round only when neither side that meets there is connected. A button joined on its
    // right loses both right-hand corners.
    shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius,
                               ! (button.isConnectedOnLeft() || button.isConnectedOnTop()),
                               ! (button.isConnectedOnRight() || button.isConnectedOnTop()),
                               ! (button.isConnectedOnLeft() || button.isConnectedOnBottom()),
                               ! (button.isConnectedOnRight() || button.isConnectedOnBottom()));
    return shape;
}

void KorvaneLookAndFeel::drawButtonTextInClassicLayout (juce::Graphics& g, juce::TextButton& button, const juce::Font& font)
{
    // For a 100 by 30 button with a font of 21, the vertical indent is 4, cornerSize is 15 and
    // each side indent is the smaller of 13 and 2 + 15 / 2, so 9, which leaves 82 pixels for the
    // text. A side joined to a neighbour needs less room: 2 + 15 / 4 gives 5.
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) button.getHeight()));
    const auto cornerSize = juce::jmin (button.getWidth(), button.getHeight()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // On a very narrow button the indents can use up the whole width, and then no text is drawn.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void KorvaneLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void KorvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither outline nor shadow, only the background from
    // fillTextEditorBackground.
    if (! editor.isEnabled())
        return;

    juce::Colour colour, shadow;

    // Passing true also counts focus held by a child component. A read-only editor keeps the plain
    // outline even with focus, since nothing can be typed into it.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        colour = editor.findColour (juce::TextEditor::focusedOutlineColourId);
        shadow = editor.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
    }
    else
    {
        colour = editor.findColour (juce::TextEditor::outlineColourId);
        shadow = editor.findColour (juce::TextEditor::shadowColourId);
    }

    g.setColour (colour);
    g.drawRect (0, 0, width, height);
    g.setOpacity (1.0f);
    // The two extra pixels push the lower edge of the three pixel bevel past the given height, so
    // the shadow shows mainly along the top and the sides.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
}

void KorvaneLookAndFeel::drawLabelText (juce::Graphics& g, juce::Label& label, float alpha)
{
    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The line limit is the number of whole font heights that fit, and at least one: an area 40
    // pixels high with a 15 pixel font allows two lines. Beyond that the text is squeezed down to
    // the label's minimum horizontal scale.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
              label.getMinimumHorizontalScale());
}

void KorvaneLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited its text editor shows the text in the same place, so drawing
    // the label's own text as well would show it twice.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        drawLabelText (g, label, alpha);
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

// The label's font supplies the name, style and height for the lookup. drawLabelText calls this
// again on every paint, so a changed label font takes effect without further steps.
juce::Font KorvaneLookAndFeel::getLabelFont (juce::Label& label)
{
    return fontOnTypeface (*this, label.getFont());
}

juce::Font KorvaneLookAndFeel::getPopupMenuFont()
{
    // The common starting size for menus: item widths, item text and the sub-menu arrow all begin
    // from this font and then scale it or read its ascent.
    return createFont ("korvane bold", 12.0f, juce::Font::plain);
}

void KorvaneLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator takes half the standard height, so 20 gives 10. With no standard height set
        // it falls back to 10.
        idealHeight = standardItemHeight > 0 ? standardItemHeight / 2 : 10;
        return;
    }

    const auto h = juce::roundToInt (1.4f * (float) standardItemHeight);
    auto font = getPopupMenuFont();
    // The text is measured larger than it is drawn: a standard height of 20 gives an item of 28
    // and a measuring font of 23.8, while drawPopupMenuItem never goes above the height of
    // getPopupMenuFont.
    font.setHeight (juce::jmax (0.85f * (float) h, 12.0f));
    idealHeight = h;
    // The incoming idealWidth is read as an upper limit, so the caller must set it before the
    // call. With 80 passed in, text measuring 60 gives 60 and text measuring 120 gives 80.
    idealWidth = juce::jmin (idealWidth, (int) std::ceil (font.getStringWidthFloat (text)));
}

void KorvaneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable*, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.withTrimmedLeft (5).withTrimmedRight (5);
        // Moves to just above the middle, where a dark line with a light one directly below it
        // gives an engraved look. In an item 10 pixels high the two lines land on rows 4 and 5.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    juce::Colour textColour;

    if (isHighlighted)
    {
        // A colour supplied by the caller paints the highlight bar rather than the text, and has
        // no effect on an item that is not highlighted.
        g.setColour (textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        textColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        textColour = findColour (juce::PopupMenu::textColourId);
    }

    g.setColour (textColour);

    // This must follow setColour, since it changes the opacity of the current colour. The arrow,
    // the text and the shortcut set no colour of their own, so all of them are dimmed together.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // Keeps some air above and below the text. An item 13 pixels high limits the font to 10, while
    // one of 16 pixels or more leaves the usual 12 alone.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The arrow goes first because it cuts its strip off r, which keeps the item text from running
    // underneath it.
    if (hasSubMenu)
        drawSubMenuArrow (g, r);

    r.removeFromLeft (juce::jmin (10, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    drawMenuShortcut (g, font, r, shortcutKeyText);
}

void KorvaneLookAndFeel::drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r)
{
    // The arrow scales with the menu font: an ascent of 10 gives a triangle 6 high and 3.6 wide in
    // a strip 6 wide, and the unused part of the strip is the margin on its right. It is filled in
    // whatever colour the caller has set.
    const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
    const auto x = (float) r.removeFromRight ((int) arrowH).getX();
    const auto y = (float) (r.getY() + r.getHeight() / 2);
    juce::Path arrow;
    arrow.addTriangle (x, y - arrowH / 2.0f, x, y + arrowH / 2.0f, x + 0.6f * arrowH, y);
    g.fillPath (arrow);
}

void KorvaneLookAndFeel::drawMenuShortcut (juce::Graphics& g, const juce::Font& font, juce::Rectangle<int> r, const juce::String& text)
{
    if (text.isEmpty())
        return;

    // The shortcut is set at three quarters of the item's font, so 12 becomes 9, and slightly
    // condensed. The graphics context is left with this smaller font, so anything drawn afterwards
    // must set its own.
    auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
    shortcutFont.setHorizontalScale (0.95f);
    g.setFont (shortcutFont);
    g.drawText (text, r, juce::Justification::centredLeft, true);
}

juce::Font KorvaneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The 12 only serves to find the typeface. The height in use is 60 percent of the box, so a
    // box 20 pixels high gets 12.
    return createFont ("korvane bold", 12.0f, juce::Font::plain).withHeight (0.6f * (float) box.getHeight());
}

void KorvaneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the box from 10 to 85 percent of its width, which leaves the right end for
    // the arrow. In a box of 100 by 20 the label ends at 85 and drawComboBox starts its arrow at
    // 89.
    label.setBounds (juce::roundToInt (0.1f * (float) box.getWidth()), 1, juce::roundToInt (0.75f * (float) box.getWidth()),
                     box.getHeight() - 2);

    auto font = getComboBoxFont (box);

    // As with buttons, small text is made bold. Here that means boxes up to 21 pixels high, where
    // the font is 12.6.
    if (font.getHeight() < 13.0f)
        font.setBold (true);

    label.setFont (font);
    // Text is centred in a ToggleComboBox and in any box nested inside one, and left-aligned
    // elsewhere.
    label.setJustificationType (isSelfOrInside<ToggleComboBox> (box) ? juce::Justification::centred
                                                                      : juce::Justification::left);
    label.setAlpha (1.0f);
}

void KorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // The typeid test asks for exactly ToggleComboBox. A class derived from it passes the cast but
    // is drawn below like an ordinary combo box.
    if (auto* toggle = dynamic_cast<ToggleComboBox*> (&box); toggle != nullptr && typeid (box) == typeid (ToggleComboBox))
    {
        // Inside a choice property row the box has square corners. When the arrows are shown, this
        // value is replaced by the one computed below.
        auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
        auto thickness = 1.0f;
        auto boxX = 0.0f;
        auto boxW = w;

        if (toggle->getShowArrows())
        {
            corner = juce::jmin (0.15f * juce::jmin (w, h), 2.5f);
            thickness = 0.5f;
            // The box shrinks by one arrow and one gap on each side. With a width of 100, a
            // proportion of 0.1 and a gap factor of 0.5, the arrow is 10 and the gap 5, so the box
            // starts at 15 and is 70 wide.
            const auto a = w * toggle->getArrowWidthProportion();
            const auto gap = a * toggle->getArrowGapFactor();
            boxX = (float) juce::roundToInt (a + gap);
            boxW = w - (float) juce::roundToInt (2.0f * (a + gap));
            // The arrows sit half a gap below the centre line, at 12.5 for a height of 20 and a
            // gap of 5.
            const auto cy = h / 2.0f + gap / 2.0f;

            // The arrows take only a colour set on the box itself, not one inherited from above.
            const auto arrowColour = box.isColourSpecified (juce::ComboBox::arrowColourId)
                                         ? box.findColour (juce::ComboBox::arrowColourId)
                                         : findColour (juce::ComboBox::arrowColourId);
            juce::Path arrows;
            // Each arrow is as tall as it is wide, with its tip on the outer edge of the
            // component, so the left one points left and the right one points right.
            arrows.addTriangle (0.0f, cy, a, cy - a / 2.0f, a, cy + a / 2.0f);
            arrows.addTriangle (w, cy, w - a, cy - a / 2.0f, w - a, cy + a / 2.0f);
            fillShape (g, arrowColour, arrows);
        }

        juce::Path body;
        body.addRoundedRectangle (boxX, 0.0f, boxW, h, corner);
        fillShape (g, box.findColour (juce::ComboBox::backgroundColourId), body);

        juce::Path outline;
        // Half a pixel of inset keeps a one pixel line inside the box, and the lower limits stop
        // the size from going negative in a box under one pixel.
        outline.addRoundedRectangle (boxX + 0.5f, 0.5f, juce::jmax (boxW - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner);
        strokeShape (g, box.findColour (juce::ComboBox::outlineColourId), outline, thickness);
        return;
    }

    // One value drives both the corner and the line. A box of 100 by 20 gives 3, so the outline is
    // 1.5 thick and is inset by 0.75, which keeps its outer edge on the border of the box.
    const auto u = juce::jmin (0.2f * juce::jmin (w, h), 3.0f);
    // While the list is open the lower corners are square, so the box meets the list without
    // notches.
    const auto roundBottom = ! box.isPopupActive();

    juce::Path body;
    body.addRoundedRectangle (0.0f, 0.0f, w, h, u, u, true, true, roundBottom, roundBottom);
    fillShape (g, box.findColour (juce::ComboBox::backgroundColourId), body);

    juce::Path outline;
    outline.addRoundedRectangle (u / 4.0f, u / 4.0f, w - u / 2.0f, h - u / 2.0f, u, u, true, true, roundBottom, roundBottom);
    strokeShape (g, box.findColour (juce::ComboBox::outlineColourId), outline, u / 2.0f);

    // The arrow scales with the height and its right margin with the width. At 100 by 20 it spans
    // 89 to 95 across and points down from 7 to 13.
    const auto k = 0.05f * w;
    const auto l = 0.3f * h;
    const auto m = (h - l) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (w - l - k, m, w - k, m, w - l / 2.0f - k, m + l);
    fillShape (g, box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f), arrow);
}

//==============================================================================
// Sliders, progress bars, windows, tooltips, table headers

void KorvaneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // Only the two bar styles are drawn here as a filled block. The others are split into a track
    // and a thumb, with the track first so that the thumb lies on top.
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // sliderPos is a pixel position, not a proportion. A vertical bar fills from there downwards:
    // with y 0, height 100 and position 30 it covers 30 to 101, one pixel past the end. A
    // horizontal bar fills from x up to the position.
    const auto bar = style == juce::Slider::LinearBarVertical
                         ? juce::Rectangle<float> ((float) x, sliderPos, (float) width, 1.0f + (float) height - sliderPos)
                         : juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // A disabled bar keeps its hue but loses half its saturation.
    const auto colour = fill.withMultipliedSaturation (slider.isEnabled() ? 1.0f : 0.5f).withMultipliedAlpha (0.8f);
    g.setColour (colour);
    g.fillRect (bar);
    // The frame scales with the shorter side and stops growing at 1.5: a slider 20 pixels high
    // gets 0.1 * 9, which is 0.9.
    g.drawRect (slider.getLocalBounds().toFloat(), 0.1f * juce::jmin (0.45f * (float) juce::jmin (width, height), 15.0f));
}

void KorvaneLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                     float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Horizontal styles have no track line, so only their thumb shows.
    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
        return;

    const auto r = (float) getSliderThumbRadius (slider) - 5.0f;
    const auto mx = (float) x + (float) width / 2.0f - r / 2.0f;
    // The split point comes from the slider's value, including any skew, rather than from the
    // position passed in. A value a quarter of the way up a height of 100 gives 75, counted from
    // the top.
    const auto t = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto vy = (float) height - (float) height * t;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 128));
    juce::Path upper, lower;
    upper.startNewSubPath (mx, -0.5f);
    upper.lineTo (mx, vy);
    g.strokePath (upper, thinStroke (0.5f));
    g.setColour (accentColour);
    lower.startNewSubPath (mx, vy);
    // The two lines also cover the margins above and below the track, taking the lower margin to
    // equal y. With y 10 and a height of 100 they run from -0.5 to 120.5.
    lower.lineTo (mx, 2.0f * (float) y + (float) height + 0.5f);
    g.strokePath (lower, thinStroke (0.5f));
}

void KorvaneLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                juce::Slider& slider)
{
    // The thumb's size depends on the width of the slider area as well as on the thumb radius. A
    // width of 32 and a thumb radius of 12 give 8 here, then a d of 32 and a knob 18.56 across.
    const auto radius = (float) getSliderThumbRadius (slider) - (float) width / 8.0f;
    float kx = 0.0f, ky = 0.0f;

    if (style == juce::Slider::LinearHorizontal)
    {
        kx = sliderPos;
        ky = (float) y + radius - (float) width / 32.0f;
    }
    else if (style == juce::Slider::LinearVertical)
    {
        kx = (float) x + radius - (float) width / 32.0f;
        ky = sliderPos;
    }
    else
    {
        // Styles with several thumbs, and anything else that is neither plain horizontal nor plain
        // vertical, are left to JUCE's own drawing.
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto d = radius * (float) width / 8.0f;
    juce::Path knob;
    knob.addEllipse (kx - radius + 3.6f + 0.14f * d, ky - radius + 3.6f, 0.83f * d - 8.0f, 0.83f * d - 8.0f);
    // The halo is stroked before the fill on purpose. The 8 pixel line is centred on the knob's
    // edge, so the white knob covers its inner half and 4 pixels remain visible around it.
    strokeShape (g, accentColour.withAlpha ((juce::uint8) 128), knob, 8.0f);
    fillShape (g, juce::Colours::white, knob);
}

bool KorvaneLookAndFeel::isPressed (juce::Slider& slider)
{
    // Goes through every pointer, since several touches can be active at once. The pointer must be
    // over the slider itself; being over a child such as its text box does not count.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == &slider && (source.isDragging() || ! source.isMouse()))
            return true;

    return false;
}

void KorvaneLookAndFeel::drawRotaryFace (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float startAngle, float endAngle, float knobInset, float knobSize,
                                         const RotaryColours& colours, bool fromTop)
{
    const auto w = (float) width;
    const auto cx = (float) x + w / 2.0f;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto radius = 0.3f * w;
    const auto t = 0.025f * w;
    const auto ring = juce::Rectangle<float> (cx - radius, cy - radius + t, 2.0f * radius, 2.0f * radius);
    // Here sliderPos is a proportion from 0 to 1, unlike in the linear sliders, where it is a
    // pixel position.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    // The signed sweep from the middle of the range: position 0.75 gives plus a quarter of the
    // range and 0.25 minus a quarter. It ends at the needle only if the start and end angles lie
    // evenly on both sides of the top.
    const auto half = (sliderPos - 0.5f) * (endAngle - startAngle);

    g.setColour (colours.knob);
    g.fillEllipse (ring.getX() + knobInset * w, ring.getY() + knobInset * w, knobSize * w, knobSize * w);

    const juce::PathStrokeType curved (t, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    juce::Path needle;
    needle.startNewSubPath (0.0f, 0.0f);
    needle.lineTo (0.0f, -0.23f * w);
    // The needle is built pointing straight up from the origin, so it has to be rotated before it
    // is moved. The extra t puts its pivot at the centre of the shifted ring.
    needle.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy + t));
    g.setColour (colours.pointer);
    g.strokePath (needle, curved);

    juce::Path trackArc;
    // An inner proportion of 0.9 leaves a band a tenth of the radius thick. It is both stroked and
    // filled, so at a width of 100 the 3 pixel band grows by 1.25 on each side to 5.5.
    trackArc.addPieSegment (ring, startAngle, endAngle, 0.9f);
    g.setColour (colours.track);
    g.strokePath (trackArc, curved);
    g.fillPath (trackArc);

    juce::Path valueArc;
    // The value arc is drawn after the track so that it covers it.
    if (fromTop)
        valueArc.addPieSegment (ring, 0.0f, half, 0.9f);
    else
        valueArc.addPieSegment (ring, startAngle, angle, 0.9f);

    g.setColour (colours.value);
    g.strokePath (valueArc, curved);
    g.fillPath (valueArc);
}

void KorvaneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    // Besides a press, a text box highlight colour equal to the accent also lights up the slider,
    // so the highlight can be turned on through a colour id.
    const auto highlighted = enabled && (isPressed (slider) || slider.findColour (juce::Slider::textBoxHighlightColourId) == accentColour);
    const auto a = enabled ? 1.0f : 0.5f;
    const auto bg = slider.findColour (juce::Slider::backgroundColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    RotaryColours colours { bg.withAlpha (a), bg.withAlpha (a), juce::Colours::white.withAlpha (a), {} };

    // When the fill equals the background, the value arc would vanish into the track. Knob and
    // track are set to half brightness, and the arc keeps a brightness of 0.8, or 1 when
    // highlighted.
    if (fill == bg)
    {
        colours.knob = colours.track = bg.withAlpha (a).withBrightness (0.5f);
        colours.value = fill.withAlpha (a).withBrightness (highlighted ? 1.0f : 0.8f);
    }
    else if (fill == accentColour)
    {
        colours.value = fill.withAlpha (a);
    }
    else
    {
        colours.value = highlighted ? fill.withAlpha (a).withBrightness (1.0f) : accentColour;
    }

    // withAlpha replaces the alpha set above rather than scaling it. The value arc therefore ends
    // at 255 or 153 in every case, and the enabled state dims only the knob, track and pointer.
    colours.value = colours.value.withAlpha ((juce::uint8) (highlighted ? 255 : 153));
    // A range that is symmetric about zero, such as -12 to 12, fills outwards from the top. A
    // range such as 0 to 10 fills from the start angle.
    drawRotaryFace (g, x, y, width, height, sliderPos, startAngle, endAngle, 0.073f, 0.46f, colours,
                    slider.getMinimum() + slider.getMaximum() == 0.0);
}

// The slider takes ownership of the returned label.
juce::Label* KorvaneLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new juce::Label();
    label->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 0.42f * (float) slider.getTextBoxHeight(), juce::Font::plain));
    const auto& properties = slider.getProperties();
    // A slider can choose its own alignment by storing justification flags as an integer under
    // this property; otherwise the value is centred.
    label->setJustificationType (properties.contains ("textBoxJustification")
                                     ? juce::Justification ((int) properties["textBoxJustification"])
                                     : juce::Justification::centred);
    // One click starts editing, and clicking elsewhere discards what was typed, so a value has to
    // be confirmed with return.
    label->setEditable (true, false, true);
    label->setBorderSize ({ 0, 0, 0, 0 });
    // The text colour is copied once. Changing it on the slider later does not reach this label
    // until the text box is created again.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    return label;
}

juce::ImageEffectFilter* KorvaneLookAndFeel::getSliderEffect (juce::Slider& slider)
{
    // The slider installs whatever is returned here as its component effect, so handing back the
    // current one keeps an effect that was set on it.
    return slider.getComponentEffect();
}

void KorvaneLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                          double progress, const juce::String& text)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);
    g.fillAll (background);

    if (progress >= 0.0 && progress < 1.0)
    {
        // The filled part grows within a one pixel margin: at a width of 102, a progress of 0.5
        // gives a lozenge 50 pixels wide.
        drawGlassLozenge (g, 1.0f, 1.0f, (float) juce::jlimit (0.0, width - 2.0, progress * (width - 2.0)), (float) (height - 2),
                          foreground, 0.5f, 0.0f, true, true, true, true);
    }
    else
    {
        // Unknown progress (or finished): stripes moving with the clock.
        g.setColour (foreground);
        const auto stripeWidth = height * 2;
        // The pattern moves left one pixel every 15 ms. At a height of 20 a stripe period is 40
        // pixels, so it repeats every 600 ms. The test for zero avoids a division by zero when the
        // bar has no height.
        const auto position = stripeWidth > 0 ? (int) (juce::Time::getMillisecondCounter() / 15) % stripeWidth : 0;

        juce::Path stripes;
        // Each stripe leans left by half a period towards the bottom, so the loop runs one period
        // past the width to fill the lower right corner. A period of zero would never advance x,
        // hence the test in the condition.
        for (auto x = (float) -position; stripeWidth > 0 && x < (float) (width + stripeWidth); x += (float) stripeWidth)
            stripes.addQuadrilateral (x, 0.0f, x + (float) stripeWidth * 0.5f, 0.0f, x, (float) height,
                                      x - (float) stripeWidth * 0.5f, (float) height);

        // The lozenge is drawn into an image so that it can serve as the fill for the stripes. The
        // image must be at least one pixel in each direction.
        juce::Image lozenge (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        {
            // The context lives only in this block, so drawing into the image has finished before
            // the image is used as a fill.
            juce::Graphics lg (lozenge);
            drawGlassLozenge (lg, 1.0f, 1.0f, (float) (width - 2), (float) (height - 2), foreground, 0.5f, 0.0f,
                              true, true, true, true);
        }

        g.setTiledImageFill (lozenge, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (text.isNotEmpty())
    {
        // Picks a colour that stands out from both, because the text may lie across the filled and
        // the empty part.
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void KorvaneLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto fw = (float) w;
    const auto fh = (float) h;
    const auto d = 0.05f * juce::jmin (fw, fh);
    g.setColour (juce::Colour (0xff333333));

    // Draws four parallel diagonals, for c at 0, 0.3, 0.6 and 0.9, each shorter and closer to the
    // bottom right corner. At 20 by 20 the first runs from (1, 21) to (21, 1) and the last from
    // (19, 21) to (21, 19).
    for (float c = 0.0f; c < 1.0f; c += 0.3f)
        g.drawLine (fw * c + d, fh + 1.0f, fw + 1.0f, fh * c + d, d);
}

void KorvaneLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleX, int titleW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    const auto bg = window.findColour (juce::ResizableWindow::backgroundColourId);
    const auto active = window.isActiveWindow();

    g.setGradientFill (juce::ColourGradient::vertical (bg, 0.0f, bg.contrasting (active ? 0.15f : 0.05f), (float) h));
    g.fillAll();

    juce::Font font (juce::Font::getDefaultSansSerifFontName(), "Bold", (float) h * 0.65f);
    g.setFont (font);

    auto textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    auto iconW = 0;
    auto iconH = 0;

    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        // Scales the icon to the text height and adds 4 pixels of space. The multiplication comes
        // first because this is integer arithmetic: a 16 by 32 icon at height 13 gives 6, whereas
        // dividing first would give 0.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // From here textW covers the icon and the name together, so that both are centred as one
    // block.
    textW = juce::jmin (titleW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleX : juce::jmax (titleX, (w - textW) / 2);

    // The block is centred on the whole bar, then pulled back if it runs past the title area. With
    // w 300, an area of 150 from 10 and a block of 100, it moves from 100 to 60. It can't pass
    // titleX, since the block is no wider than the area.
    if (textX + textW > titleX + titleW)
        textX = titleX + titleW - textW;

    if (iconW > 0)
    {
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A title colour counts only if it was set on the window or on this look-and-feel. Otherwise
    // the text is a contrast of the background, weaker when the window is inactive.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (bg.contrasting (active ? 0.7f : 0.4f));

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

// The shapes may use any units, because the button scales its shape to fit when painting. The
// caller owns the returned button, and an unknown type gives a null pointer.
juce::Button* KorvaneLookAndFeel::createDocumentWindowButton (int buttonType)
{
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.35f);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.35f);
        return new KorvaneDocumentWindowButton ("close", accentColour, shape, shape);
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.25f);
        return new KorvaneDocumentWindowButton ("minimise", juce::Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, 0.25f);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.25f);

        // The toggled sign is two overlapping windows: an open outline for the one behind and a
        // full rectangle, from 45 to 145, for the one in front.
        juce::Path outline;
        outline.startNewSubPath (45.0f, 100.0f);
        outline.lineTo (0.0f, 100.0f);
        outline.lineTo (0.0f, 0.0f);
        outline.lineTo (100.0f, 0.0f);
        outline.lineTo (100.0f, 45.0f);
        outline.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);

        juce::Path toggled;
        // The button only fills its shapes, so the outline has to be turned into a stroked path
        // first. The 30 is in the same units as the outline, not in pixels.
        juce::PathStrokeType (30.0f).createStrokedPath (toggled, outline);
        return new KorvaneDocumentWindowButton ("maximise", juce::Colour (0xff119911), shape, toggled);
    }

    return nullptr;
}

juce::TextLayout KorvaneLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour, const juce::Font& font,
                                                   juce::Justification justification)
{
    juce::AttributedString s;
    s.setJustification (justification);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font, colour);

    juce::TextLayout layout;
    // Lines wrap at 400 pixels at most, which also limits how wide a tooltip can become.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> KorvaneLookAndFeel::placeTooltip (const juce::TextLayout& layout, int widthPadding, juce::Point<int> screenPos,
                                                       juce::Rectangle<int> parentArea)
{
    const auto w = (int) (layout.getWidth() + (float) widthPadding);
    const auto h = (int) (layout.getHeight() + 12.0f);

    // The tooltip opens towards the larger free side. In an area of 1000 by 800 with the mouse at
    // (900, 100), text of 100 by 14 and a padding of 28 give a box of 128 by 26 at (760, 106). The
    // final step keeps it inside the area near the edges.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

juce::TextLayout KorvaneLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    // Both getTooltipBounds and drawTooltip use this layout. A different font or alignment in only
    // one of them would make the text miss its box.
    return layoutTooltip (text, colour, juce::Font ("Arial", 12.0f, juce::Font::plain), juce::Justification::centred);
}

juce::Rectangle<int> KorvaneLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Only the size matters here, so the colour is arbitrary. The padding of 28 leaves 14 pixels
    // on each side of the centred text.
    return placeTooltip (layoutTooltipText (text, juce::Colours::black), 28, screenPos, parentArea);
}

void KorvaneLookAndFeel::drawTooltipFrame (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void KorvaneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTooltipFrame (g, width, height);
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

void KorvaneLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // These colours are read from the look-and-feel, so setting them on a single header or table
    // does not change its header.
    g.fillAll (findColour (DataTable::headerBackgroundColourId));
    g.setColour (findColour (DataTable::headerLineColourId));
    g.fillRect (0, header.getHeight() - 1, header.getWidth(), 1);
}

void KorvaneLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                                int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto font = createFont ("korvane bold", 0.8f * (float) height, juce::Font::plain);

    if (isMouseOver || isMouseDown)
        g.fillAll (findColour (DataTable::headerHighlightColourId));

    const auto fh = juce::roundToInt (font.getHeight());
    // The gap between the header's height and its font is used as the margin on both sides. At a
    // height of 20 the font is 16, so the text area starts at 4 and is 8 narrower than the column.
    juce::Rectangle<int> area (height - fh, 0, juce::jmax (0, width + 2 * fh - 2 * height), juce::jmax (0, height));

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path arrow;
        // A unit-sized triangle that points up for a forwards sort and down for a backwards one.
        // Only its proportions matter, as it is scaled into the target below.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f, 1.0f, 0.0f);

        // The arrow's strip is cut off the text area before the name is drawn, so a long name is
        // squeezed rather than running under the arrow.
        const auto strip = area.removeFromRight (juce::jmin (area.getWidth(), height / 2));
        const auto target = juce::Rectangle<float> ((float) strip.getX() + 2.0f, (float) strip.getY() + 2.0f,
                                                    juce::jmax (0.0f, (float) strip.getWidth() - 4.0f),
                                                    juce::jmax (0.0f, (float) strip.getHeight() - 4.0f));
        g.setColour (findColour (DataTable::sortArrowColourId));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (target, true));
    }

    g.setColour (findColour (DataTable::headerTextColourId));
    g.setFont (font);
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);

    g.setColour (findColour (DataTable::headerLineColourId));
    g.fillRect (width - 1, 0, 1, height);
}

//==============================================================================
// The library's widgets

void KorvaneLookAndFeel::drawExpandableContainer (juce::Graphics& g, int width, int height, bool expanded,
                                                  juce::DrawableButton& toggleButton, bool highlighted,
                                                  ExpandableContainer& container)
{
    // With no area to draw in, the toggle button also keeps the bounds from the last paint.
    if (width <= 0 || height <= 0)
        return;

    const auto w = (float) width;
    const auto h = (float) height;
    const auto e = container.getEdge();
    const auto corner = juce::jmin (0.15f * juce::jmin (w, h), 2.5f);
    const auto lw = corner / 2.0f;
    const auto inset = lw / 2.0f;

    auto body = juce::Rectangle<float> (inset, inset, w - lw, h - lw);

    // On the attached side the body is moved out by half a line, so that side's outline falls just
    // outside the component and the container appears to run on from that edge.
    if (e == ExpandableContainer::leftEdge)
        body = { -inset, inset, w, h - lw };
    else if (e == ExpandableContainer::topEdge)
        body = { inset, -inset, w - lw, h };

    juce::Path shape;
    // Each edge value squares the two corners on one side: 2 on the left, 3 at the top, 4 on the
    // right and 1 at the bottom. Any other value leaves all four round.
    shape.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(), corner, corner,
                               e != 2 && e != 3, e != 3 && e != 4, e != 1 && e != 2, e != 1 && e != 4);

    g.setGradientFill (juce::ColourGradient::vertical (container.findColour (ExpandableContainer::gradientTopColourId), 0.0f,
                                                       container.findColour (ExpandableContainer::gradientBottomColourId), h));
    g.fillPath (shape);
    strokeShape (g, container.findColour (ExpandableContainer::outlineColourId), shape, lw);

    // Arrow and margins are limited to half the container, so a small container shrinks them
    // instead of pushing the arrow far out of view.
    const auto ah = juce::jmin (height / 2, container.getArrowHeight());
    const auto aw = juce::jmin (width / 2, container.getArrowWidth());
    const auto my = juce::jmin (height / 2, container.getVerticalMargin());
    const auto mx = juce::jmin (width / 2, container.getHorizontalMargin());

    const auto right = width - mx - aw;
    const auto centreX = juce::roundToInt ((float) (width - aw) / 2.0f);
    const auto bottom = height - my - ah;
    const auto middle = juce::roundToInt ((float) (height - ah) / 2.0f);

    int bx = 0, by = 0, boxW = aw, boxH = ah;

    // Placements 0 to 2 run along the top from right to left, 3 to 5 along the bottom in the same
    // order, and 6 and 7 are the right and left at mid-height. Any other number shrinks the arrow
    // to nothing.
    switch (expanded ? container.getExpandedArrowPlacement() : container.getCollapsedArrowPlacement())
    {
        case 0: bx = right;   by = my;     break;
        case 1: bx = centreX; by = my;     break;
        case 2: bx = mx;      by = my;     break;
        case 3: bx = right;   by = bottom; break;
        case 4: bx = centreX; by = bottom; break;
        case 5: bx = mx;      by = bottom; break;
        case 6: bx = right;   by = middle; break;
        case 7: bx = mx;      by = middle; break;
        default: boxW = boxH = 0; break;
    }

    juce::Path arrow;
    arrow.addTriangle ((float) bx + (float) boxW / 2.0f, (float) by, (float) bx, (float) (by + boxH),
                       (float) (bx + boxW), (float) (by + boxH));

    // The triangle starts out pointing up. Value 2 turns it to the right, 4 to the left and 3
    // downwards; being expanded adds half a turn, so the arrow then points the opposite way.
    auto angle = e == 2 ? juce::MathConstants<float>::halfPi
               : e == 4 ? -juce::MathConstants<float>::halfPi
               : e == 3 ? juce::MathConstants<float>::pi
                        : 0.0f;

    if (expanded)
        angle += juce::MathConstants<float>::pi;

    arrow.applyTransform (juce::AffineTransform::rotation (angle, (float) bx + (float) boxW / 2.0f, (float) by + (float) boxH / 2.0f));
    // The factors combine to 0.9 when highlighted and 0.63 otherwise on an enabled container, and
    // to 0.2 and 0.14 on a disabled one.
    g.setColour (container.findColour (ExpandableContainer::arrowColourId)
                     .withAlpha ((highlighted ? 1.0f : 0.7f) * (container.isEnabled() ? 0.9f : 0.2f)));
    g.fillPath (arrow);

    // The click area is set during painting, with 4 pixels around the arrow on each side, so it
    // follows a new placement or size only once the container has been painted again.
    toggleButton.setBounds (bx - 4, by - 4, juce::jmax (0, boxW + 8), juce::jmax (0, boxH + 8));
}

void KorvaneLookAndFeel::drawDataTableRowBackground (juce::Graphics& g, int rowNumber, bool rowIsSelected, int lineWidth,
                                                     DataTable& table)
{
    g.fillAll (table.findColour (rowIsSelected ? DataTable::selectedRowColourId
                                 : (rowNumber % 2) != 0 ? DataTable::oddRowColourId
                                                        : DataTable::evenRowColourId));

    auto& header = table.getTableListBox().getHeader();
    const auto rowHeight = table.getTableListBox().getRowHeight();
    g.setColour (findColour (juce::ListBox::outlineColourId));

    for (int i = 0; i < header.getNumColumns (false); ++i)
    {
        int x = 0;

        // Adds up the widths of the visible columns up to this one to find its right edge: widths
        // of 50 and 70 put the lines at 50 and 120. Hidden columns are counted by the outer loop
        // but not here, so the limit on v makes the surplus rounds repeat the last line.
        for (int v = 0; v <= juce::jmin (i, header.getNumColumns (true) - 1); ++v)
            x += header.getColumnWidth (header.getColumnIdOfIndex (v, true));

        g.fillRect (x - lineWidth, 0, lineWidth, rowHeight);
    }
}

void KorvaneLookAndFeel::drawDataTableCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                                            bool rowIsSelected, DataTable& table)
{
    const auto justification = table.getColumnJustification (columnId);
    const auto text = table.getRowValue (columnId, rowNumber);
    const auto& font = table.getFont();

    int off = 0, extra = 0;

    // Text that is not centred is moved in from the left in step with the row: a row height of 20
    // with a 14 pixel font gives 6 + 4, so the text starts at 10. Centred text needs the full cell
    // to stay in the middle.
    if (justification != juce::Justification::centred)
    {
        off = juce::roundToInt ((float) height - font.getHeight());
        extra = juce::roundToInt (0.2f * (float) height);
    }

    g.setColour (table.findColour (rowIsSelected ? DataTable::selectedTextColourId : DataTable::textColourId));
    g.setFont (font);

    if (text.isNotEmpty())
        g.drawFittedText (text, off + extra, 0, width - off, height, juce::Justification (justification), 1);
}

void KorvaneLookAndFeel::drawOutline (juce::Graphics& g, float t, OutlineComponent& outline)
{
    const auto corner = getCornerSize (outline.getLocalBounds());
    const auto top = outline.hasEdge (OutlineComponent::top);
    const auto right = outline.hasEdge (OutlineComponent::right);
    const auto bottom = outline.hasEdge (OutlineComponent::bottom);
    const auto left = outline.hasEdge (OutlineComponent::left);

    juce::Path shape;
    // Insetting by half the line keeps the stroke inside the component. hasEdge affects the
    // corners only: one is rounded when both edges that meet there are present.
    shape.addRoundedRectangle (t / 2.0f, t / 2.0f, (float) outline.getWidth() - t, (float) outline.getHeight() - t, corner, corner,
                               top && left, top && right, bottom && left, bottom && right);
    strokeShape (g, outline.findColour (OutlineComponent::outlineColourId), shape, t);
}

void KorvaneLookAndFeel::drawDropdown (juce::Graphics& g, int width, int height, Dropdown& dropdown)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto bg = dropdown.findColour (Dropdown::backgroundColourId);
    const auto arrowColour = dropdown.findColour (Dropdown::arrowColourId).withMultipliedAlpha (dropdown.isEnabled() ? 1.0f : 0.3f);
    const auto outline = dropdown.findColour (Dropdown::outlineColourId);

    const auto corner = juce::jmin (0.15f * juce::jmin (w, h), 2.5f);
    const auto lw = corner / 2.0f;
    const auto inset = lw / 2.0f;
    // The arrow takes its size from the height alone. At 100 by 20 it is 6 wide, from 88 to 94,
    // and 6 high, from 7 to 13. When open it is turned over to point up within the same square.
    const auto f = 0.3f * h;
    const auto gap = (h - f) / 2.0f;

    juce::Path body, arrow;

    if (dropdown.isPopupOpen())
    {
        // Open: no bottom line, so the box runs into the list below it.
        juce::Path open;
        // The path is left unclosed on purpose: filling treats it as closed, while stroking leaves
        // the bottom edge free.
        open.startNewSubPath (inset, h);
        open.lineTo (inset, inset);
        open.lineTo (w - inset, inset);
        open.lineTo (w - inset, h);
        body = open.createPathWithRoundedCorners (corner);
        arrow.addTriangle (w - 2.0f * f, gap + f, w - f, gap + f, w - 1.5f * f, gap);
    }
    else
    {
        arrow.addTriangle (w - 2.0f * f, gap, w - f, gap, w - 1.5f * f, gap + f);
        body.addRoundedRectangle (inset, inset, w - lw, h - lw, corner);
    }

    // A custom backgroundFill is expected to set the fill on the context, for instance a gradient,
    // because the body is filled with whatever is current straight afterwards.
    if (dropdown.backgroundFill)
        dropdown.backgroundFill (g);
    else
        g.setColour (bg);

    g.fillPath (body);
    strokeShape (g, outline, body, lw);
    fillShape (g, arrowColour, arrow);
}

void KorvaneLookAndFeel::drawToggleSwitch (juce::Graphics& g, ToggleSwitch& toggle, const juce::Rectangle<int>& thumbBounds)
{
    // Missing disabled colours are written into the switch on its first paint. From then on they
    // count as set, so a later change to the off or thumb colour does not alter the disabled look.
    if (! toggle.isColourSpecified (ToggleSwitch::switchDisabledColourId))
        toggle.setColour (ToggleSwitch::switchDisabledColourId, toggle.findColour (ToggleSwitch::switchOffColourId));

    if (! toggle.isColourSpecified (ToggleSwitch::switchThumbDisabledColourId))
        toggle.setColour (ToggleSwitch::switchThumbDisabledColourId, toggle.findColour (ToggleSwitch::switchThumbColourId));

    const auto enabled = toggle.isEnabled();
    // Disabled, the track has the same colour whether the switch is on or off, which leaves the
    // thumb's bounds to show the state.
    const auto on = toggle.findColour (enabled ? ToggleSwitch::switchOnColourId : ToggleSwitch::switchDisabledColourId);
    const auto off = toggle.findColour (enabled ? ToggleSwitch::switchOffColourId : ToggleSwitch::switchDisabledColourId);
    const auto frame = toggle.findColour (ToggleSwitch::switchOutlineColourId);
    const auto thumb = toggle.findColour (enabled ? ToggleSwitch::switchThumbColourId : ToggleSwitch::switchThumbDisabledColourId);

    const auto w = (float) toggle.getWidth() - 1.0f;
    const auto h = (float) toggle.getHeight() - 2.0f;

    if (w <= 0.0f || h <= 0.0f)
        return;

    // A tenth of the shorter side: a switch of 40 by 22 gives a track corner of 2 and a thumb
    // corner of 1.
    const auto corner = juce::jmin (0.1f * juce::jmin (w, h), 10.0f);
    const auto track = createButtonShape (toggle, 2.0f, 0.5f, 2.0f, 0.5f, corner, 0.5f);
    fillShape (g, toggle.getToggleState() ? on : off, track);
    strokeShape (g, frame, track, 0.5f);

    g.setColour (thumb);
    g.fillRoundedRectangle (thumbBounds.toFloat(), corner / 2.0f);
}

void KorvaneLookAndFeel::drawPopupBox (juce::Graphics& g, Popup& popup)
{
    // The overlay has to come first, since it covers the entire popup and would otherwise tint the
    // box.
    g.fillAll (popup.findColour (Popup::overlayColourId));

    const auto box = popup.getBoxBounds();
    g.setColour (popup.findColour (Popup::boxColourId));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (popup.findColour (Popup::outlineColourId));
    g.drawRoundedRectangle (box, 5.0f, 2.0f);
}

void KorvaneLookAndFeel::drawPopup (juce::Graphics& g, int width, int height, Popup& popup)
{
    drawPopupBox (g, popup);

    const auto w = (float) width;
    const auto h = (float) height;
    // Turns shares of the popup's size into whole pixels, so that the straight edges of the band
    // stay sharp.
    auto at = [w, h] (float fx, float fy) { return juce::Point<float> ((float) juce::roundToInt (fx * w), (float) juce::roundToInt (fy * h)); };

    // The band is placed by fixed shares of the popup, not from getBoxBounds, so changing where
    // the box sits means changing these numbers too. At 1000 by 1000 it covers 300 to 700 across
    // and 320 to 382 down, with only the top corners curved.
    juce::Path band;
    band.startNewSubPath (at (0.3f, 0.3294f));
    band.cubicTo (at (0.3f, 0.324f), at (0.3025f, 0.3196f), at (0.3056f, 0.3196f));
    band.lineTo (at (0.6944f, 0.3196f));
    band.cubicTo (at (0.6975f, 0.3196f), at (0.7f, 0.324f), at (0.7f, 0.3294f));
    band.lineTo (at (0.7f, 0.3823f));
    band.lineTo (at (0.3f, 0.3823f));
    band.closeSubPath();
    g.setColour (popup.findColour (Popup::outlineColourId));
    g.fillPath (band);
}

//==============================================================================
KorvaneDocumentWindowButton::KorvaneDocumentWindowButton (const juce::String& name, juce::Colour c, const juce::Path& normal,
                                                          const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

void KorvaneDocumentWindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The grey stands in for the background when the button is not inside a window.
    auto bg = juce::Colour (0xff808080);

    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        bg = window->findColour (juce::ResizableWindow::backgroundColourId);

    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f;
    // The circle shrinks slightly while pressed: in a 20 pixel button the radius goes from 6.5 to
    // 6.
    const auto r = juce::jmin (cx, cy) * (down ? 0.6f : 0.65f);

    g.setColour (bg);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Stays as close to the button's own colour as it can while keeping enough difference in
    // brightness from the window, so the ring and the sign remain visible on any background.
    auto c = bg.contrasting (colour, 0.6f);

    if (! isEnabled())
        c = c.withAlpha (0.6f);
    else if (highlighted)
        c = c.brighter (0.4f);

    g.setColour (c);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.2f * r);

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    // Scales the sign into a square centred in the circle, keeping its proportions. This is why
    // the shapes can be built in unit or hundred-unit coordinates alike.
    g.fillPath (shape, shape.getTransformToScaleToFit (cx - 0.55f * r, cy - 0.55f * r, 1.1f * r, 1.1f * r, true));
}
} // namespace zuvo
