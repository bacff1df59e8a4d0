/*
 * Paints an editor's widgets and lays out its tooltips. Widget colours come from findColour on the
 * widget being painted, with style properties overriding some of them, and many corners and
 * strokes are derived from the widget's size. The painting methods store nothing between calls.
 * Tooltips do share state: setTooltipArea fixes the wrapping width and empties the layout cache,
 * after which getTooltipBounds sizes the window and drawTooltip fills it, both relying on the same
 * margin of half a font height.
 */
namespace zuvo
{
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                 bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    const auto corner = getFloatProperty (scrollBar, "scrollbar_cornerSize", 2.5f);
    // The scroll position sets the thumb's start and length, the bar its thickness: a vertical bar
    // at x 0, 8 wide, with thumbStart 30 and thumbSize 50, gives (0, 30, 8, 50).
    const auto thumb = vertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                : juce::Rectangle<int> (thumbStart, y, thumbSize, height);

    g.setColour (scrollBar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y, width, height).toFloat(), corner);

    const auto thumbColour = scrollBar.findColour (juce::ScrollBar::thumbColourId);
    // Without a hover property the thumb moves a fifth of the way to white: a component of 102
    // becomes 255 - 153 x 0.8, truncated to 132.
    g.setColour (isMouseOver ? getColourProperty (scrollBar, "scrollbar_thumbHoverColour", lighten (thumbColour, 0.8f))
                             : thumbColour);
    g.fillRoundedRectangle (thumb.toFloat(), corner);
}

// Layers are painted back to front: pointer, background ring, centre tick for a bipolar range,
// then the value arc. Angles are in radians, clockwise from twelve o'clock, and p runs from 0 to
// 1.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int xi, int yi, int widthi, int heighti, float p,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto x = (float) xi, y = (float) yi, width = (float) widthi, height = (float) heighti;
    const auto r = 0.5f * width;
    const auto cx = x + r;
    const auto cy = y + 0.5f * height;
    const auto t = 0.02f * width;
    const auto angle = startAngle + p * (endAngle - startAngle);
    // A range symmetric about zero, such as -12 to 12, fills its arc from the centre instead of
    // from the start.
    const auto bipolar = slider.getMinimum() + slider.getMaximum() == 0.0;
    const auto enabled = slider.isEnabled();
    // The property forces the hovered look even on a disabled slider; the mouse does so only on an
    // enabled one.
    const auto hovered = (enabled && slider.isMouseOverOrDragging()) || getBoolProperty (slider, "slider_drawHovered", false);
    const auto q = getFloatProperty (slider, "slider_rotaryTrackProportion", 0.8f);

    if (enabled)
    {
        juce::Path pointer;
        // The pointer is built upright and then turned about the centre. It ends at 0.7 of the
        // radius, inside the ring, whose inner edge lies at 0.8 by default.
        pointer.addLineSegment ({ cx, cy - 0.34f * r, cx, cy - 0.7f * r }, t);
        pointer.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillPath (pointer);
    }

    juce::Path background;
    background.addPieSegment (x, y, width, height, startAngle, endAngle, q);
    g.setColour (hovered ? getColourProperty (slider, "slider_backgroundHoverColour", juce::Colour (0xff4d4d4d))
                         : slider.findColour (juce::Slider::backgroundColourId));
    g.fillPath (background);

    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto extra = hovered ? 0.2f : 0.0f;
    juce::Path value;
    float x1, a1, x2, a2;

    if (bipolar)
    {
        // Zero is twelve o'clock, so the arc's midpoint has to lie there. With a sweep of 4.8
        // radians, p = 0.25 fills from 0 back to -1.2.
        value.addPieSegment (x, y, width, height, 0.0f, (p - 0.5f) * (endAngle - startAngle), q);

        // The tick marks the zero position. It is painted before the value arc is filled, so the
        // arc covers it where they overlap.
        g.setColour (juce::Colours::black);
        g.fillRect (juce::Rectangle<float> (cx - t / 2.0f, y, t, 0.175f * background.getBounds().getHeight()));

        if (p < 0.5f)
        {
            // The gradient is strongest at the value and fades towards the centre, more so the
            // further the value is from it: p = 0.25 gives alpha 0.8 at a quarter of the width and
            // 0.4 at the centre.
            x1 = width * p;  a1 = 0.8f;
            x2 = r;          a2 = 1.6f * p;
        }
        else
        {
            // Mirror case: p = 0.75 gives alpha 0.4 at the centre and 0.8 at three quarters of the
            // width.
            x1 = r;          a1 = 0.8f - 1.6f * (p - 0.5f);
            x2 = width * p;  a2 = 0.8f;
        }
    }
    else
    {
        value.addPieSegment (x, y, width, height, startAngle, angle, q);
        // The fade starts at the left edge and deepens with the value: p = 0.5 runs from alpha 0.4
        // to 0.8, p = 1 from 0 to 0.8.
        x1 = 0.0f;       a1 = 0.8f - 0.8f * p;
        x2 = width * p;  a2 = 0.8f;
    }

    // withAlpha replaces the track colour's own alpha. Hovering adds 0.2, which lifts the strong
    // end from 0.8 to fully opaque.
    const auto stop = [&] (float alpha) { return track.withAlpha (juce::jlimit (0.0f, 1.0f, alpha + extra)); };
    g.setGradientFill (juce::ColourGradient (stop (a1), x1, 0.0f, stop (a2), x2, 0.0f, false));
    g.fillPath (value);
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto width = (float) label.getWidth();
    const auto height = (float) label.getHeight();
    const auto radius = juce::jmin (0.1f * juce::jmin (width, height), 10.0f);
    const auto outline = label.findColour (juce::Label::outlineColourId);

    // During editing the label's text is left out, because the text editor shows it; only the
    // background and a thicker outline are painted.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        g.setFont (font);
        g.setColour (label.isEnabled() ? label.findColour (juce::Label::textColourId)
                                       : label.findColour (juce::TextButton::textColourOffId));

        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto justification = label.getJustificationType();

        if (hasProperty (label, "label_textBaseline"))
        {
            const auto baseline = getIntProperty (label, "label_textBaseline", 0);
            // x is an anchor, not a left edge: the text ends at it, is centred on it or starts at
            // it, according to the justification.
            const auto x = justification.testFlags (juce::Justification::right) ? area.getRight()
                         : justification.testFlags (juce::Justification::horizontallyCentred) ? area.getX() + area.getWidth() / 2
                                                                                              : area.getX();
            g.drawSingleLineText (label.getText(), x, baseline, justification);
        }
        else
        {
            // Counts the whole lines that fit, at least one: an area 40 high with a font height of
            // 15 gives 2. A single line is cut with an ellipsis, several are wrapped and may be
            // squeezed horizontally.
            const auto lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

            if (lines == 1)
                g.drawText (label.getText(), area.toFloat(), justification, true);
            else
                g.drawFittedText (label.getText(), area, justification, lines, label.getMinimumHorizontalScale());
        }

        if (outline.getAlpha() != 0)
        {
            g.setColour (outline);
            // The inset is half the stroke thickness, which keeps the stroke inside the label's
            // bounds; the editing outline below follows the same rule.
            g.drawRoundedRectangle (0.25f, 0.25f, width - 0.5f, height - 0.5f, radius, 0.5f);
        }
    }
    else if (label.isEnabled() && outline.getAlpha() != 0)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, radius, 1.0f);
    }
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    g.setColour (juce::Colours::white);

    // Three passes, at 0, 0.4 and 0.8, give ever shorter diagonals towards the bottom right
    // corner. For a 10 x 10 area the second runs from (5, 11) to (11, 5).
    for (float i = 0.0f; i < 1.0f; i += 0.4f)
        g.drawLine ((float) w * i + 1.0f, (float) h + 1.0f, (float) w + 1.0f, (float) h * i + 1.0f, 1.0f);
}

void LookAndFeel::drawToggleSwitch (juce::Graphics& g, ToggleSwitch& toggleSwitch, const juce::Rectangle<int>& thumbBounds)
{
    const auto width = (float) toggleSwitch.getWidth();
    const auto height = (float) toggleSwitch.getHeight();
    const auto w = width - 1.0f;
    const auto h = height - 2.0f;

    // Too small to paint: a width of 1 or a height of 2 already leaves nothing.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto enabled = toggleSwitch.isEnabled();
    // A disabled switch uses one track colour for both states, so only the thumb's position tells
    // them apart.
    const auto on = toggleSwitch.findColour (enabled ? ToggleSwitch::switchOnColourId : ToggleSwitch::switchDisabledColourId);
    const auto off = toggleSwitch.findColour (enabled ? ToggleSwitch::switchOffColourId : ToggleSwitch::switchDisabledColourId);
    const auto thumb = toggleSwitch.findColour (enabled ? ToggleSwitch::switchThumbColourId : ToggleSwitch::switchThumbDisabledColourId);
    const auto corner = juce::jmin (0.1f * juce::jmin (w, h), 10.0f);

    const juce::Rectangle<float> track (0.75f, 2.25f, juce::jmax (0.0f, width - 1.5f), juce::jmax (0.0f, height - 4.5f));
    g.setColour (toggleSwitch.getToggleState() ? on : off);
    g.fillRoundedRectangle (track, corner);
    g.setColour (toggleSwitch.findColour (ToggleSwitch::switchOutlineColourId));
    g.drawRoundedRectangle (track, corner, 0.5f);

    g.setColour (thumb);
    g.fillRoundedRectangle (thumbBounds.toFloat(), corner / 2.0f);
}

void LookAndFeel::drawPathButton (juce::Graphics& g, const juce::Path& path, SinglePathButton& button, bool highlighted, bool down)
{
    int id = SinglePathButton::pathDisabledColourId;

    // Relies on six consecutive colour ids: three for the untoggled states, then the same three
    // for the toggled ones. A toggled, highlighted button therefore takes pathColourId + 5.
    if (button.isEnabled())
        id = SinglePathButton::pathColourId + (highlighted ? 2 : down ? 1 : 0) + (button.getToggleState() ? 3 : 0);

    g.setColour (button.findColour (id));
    g.fillPath (path);
}

void LookAndFeel::drawOutline (juce::Graphics& g, float thickness, OutlineComponent& outline)
{
    const auto width = (float) outline.getWidth();
    const auto height = (float) outline.getHeight();
    // The radius grows with the shorter side up to 2.5: a side of 10 gives 1.5.
    const auto corner = juce::jmin (0.15f * juce::jmin (width, height), 2.5f);
    const auto top = outline.hasEdge (OutlineComponent::top);
    const auto right = outline.hasEdge (OutlineComponent::right);
    const auto bottom = outline.hasEdge (OutlineComponent::bottom);
    const auto left = outline.hasEdge (OutlineComponent::left);

    juce::Path path;
    // Insetting by half the thickness keeps the stroke within the component. A corner is rounded
    // only if both edges meeting there are present.
    path.addRoundedRectangle (thickness / 2.0f, thickness / 2.0f, width - thickness, height - thickness, corner, corner,
                              top && left, top && right, bottom && left, bottom && right);

    g.setColour (outline.findColour (OutlineComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
juce::TextLayout LookAndFeel::createTooltipLayout (const juce::String& text, float maxWidth, float maxHeight)
{
    juce::AttributedString string;
    string.setLineSpacing (1.3f);
    string.setJustification (getTooltipJustification());
    string.setWordWrap (juce::AttributedString::byWord);
    string.setReadingDirection (juce::AttributedString::natural);
    string.append (text, lookUpById (getTooltipFontId()), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // A height of zero or less means no limit; setTooltipArea stores -1 for this.
    layout.createLayoutWithBalancedLineLengths (string, maxWidth, maxHeight > 0.0f ? maxHeight : 10000000.0f);
    return layout;
}

float LookAndFeel::setTooltipArea (juce::Rectangle<float> area)
{
    // Cached layouts were wrapped for the previous width, so they go when it changes. An area 1000
    // wide allows lines of 420.
    tooltipLayoutCache.clear();
    tooltipMaxWidth = getTooltipMaxWidthProportion() * area.getWidth();
    tooltipMaxHeight = -1.0f;
    return tooltipMaxWidth;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> s, juce::Rectangle<int> parentArea)
{
    const auto& layout = getTooltipLayout (text);
    const auto fontHeight = lookUpById (getTooltipFontId()).getHeight();

    const auto pad = juce::roundToInt (fontHeight);
    // One font height is added in each direction, half for each side of the text.
    const auto w = juce::roundToInt (fontHeight + layout.getWidth());
    const auto h = juce::roundToInt (fontHeight + layout.getHeight());

    // The tip opens towards the roomier side of the pointer. With pad 14 and w 200 in a parent
    // from 0 to 800, a pointer at 100 puts it at 128, one at 700 at 486.
    const auto x = s.x > parentArea.getX() + parentArea.getWidth() / 2 ? s.x - pad - w : s.x + 2 * pad;
    const auto y = s.y > parentArea.getY() + parentArea.getHeight() / 2 ? s.y - pad / 2 - h : s.y + pad / 2;

    // Moves the tip inside the parent and shrinks it if it is larger.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& layout = getTooltipLayout (text);
    const auto fontHeight = lookUpById (getTooltipFontId()).getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);

    // The clamp keeps the text area from going negative when the window is smaller than its
    // margins.
    layout.draw (g, { fontHeight / 2.0f, fontHeight / 2.0f,
                      juce::jmax (0.0f, (float) width - fontHeight), juce::jmax (0.0f, (float) height - fontHeight) });
}
} // namespace zuvo
