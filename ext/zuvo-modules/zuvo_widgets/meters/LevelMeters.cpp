/*
 * Turns dB levels into pixels for a labelled multi-channel meter, a small centre-line meter and a
 * draggable handle. Levels enter MeterLevel, which adds its range and passes them to the MeterBar
 * it owns; there setLevel stores a proportion per channel and asks for a repaint only if a pixel
 * row or a clip light changed. In both of these, resized works out the layout that paint then
 * uses. The handle keeps its value in a juce::Value and converts between it and its own vertical
 * position in the parent.
 */
namespace zuvo
{
MeterBar::MeterBar (int channels, juce::Colour background, juce::Colour low, juce::Colour mid, juce::Colour high,
                    float gapProportionToUse, float barAreaProportionToUse)
    : emptyProportions ((size_t) juce::jmax (0, channels), 1.0f),
      pixelLevels ((size_t) juce::jmax (0, channels), noLevelYet),
      clipped ((size_t) juce::jmax (0, channels), false),
      barGradients ((size_t) juce::jmax (0, channels)),
      numChannels (juce::jmax (0, channels)),
      gapProportion (gapProportionToUse),
      barAreaProportion (barAreaProportionToUse),
      backgroundTopColour (background),
      backgroundBottomColour (background),
      lowColour (low),
      midColour (mid),
      highColour (high)
{
    setSize (10, 10);
    setOpaque (true);
}

void MeterBar::setLevel (int channel, float levelDb, int rangeDb, bool repaintNow)
{
    // The range is a divisor below, so 0 or less is ignored along with unknown channels.
    if (! juce::isPositiveAndBelow (channel, numChannels) || rangeDb <= 0)
        return;

    const auto c = (size_t) channel;

    // Silence arrives as -inf dB and a broken signal as NaN: both are an empty bar. The proportion
    // is limited before it becomes a pixel count, which would be undefined beyond int's range.
    const float proportion = std::isnan (levelDb) ? 1.0f : juce::jlimit (-1.0f, 1.0f, -levelDb / (float) rangeDb);
    // Row of the bar's top edge, counted from the top: -15 dB on a 60 dB range is 0.25, so row 50
    // at height 200. -15.2 dB gives row 50 too and causes no repaint.
    const int pixel = (int) ((float) getHeight() * proportion);

    if (pixel != pixelLevels[c])
    {
        needsRepaint = true;
        pixelLevels[c] = pixel;
        // The bar stops below the clip strip: with a bar area of 0.9 a level of 0 dB leaves 0.1
        // empty. A full 1.0 is kept as it is, so that silence draws nothing.
        emptyProportions[c] = proportion >= 1.0f ? 1.0f : juce::jmax (proportion, 1.0f - barAreaProportion);
    }

    // Tested on every level, not only when the pixel row changes: a first hot level, or hot
    // levels repeating within one row, must still latch the indicator.
    if (levelDb > clipThresholdDb && ! clipped[c])
    {
        clipped[c] = true;
        needsRepaint = true;
    }

    // The flag outlives the call, so an owner can pass several channels without repainting and let
    // the last call repaint them all at once.
    if (repaintNow && needsRepaint)
    {
        repaint();
        needsRepaint = false;
    }
}

void MeterBar::setBackgroundColours (juce::Colour top, juce::Colour bottom)
{
    backgroundTopColour = top;
    backgroundBottomColour = bottom;
}

void MeterBar::setGapProportion (float proportion)
{
    gapProportion = proportion;
    resized();
}

void MeterBar::mouseDown (const juce::MouseEvent&)
{
    // One click clears the latch of every channel; the next level above the threshold sets it
    // again.
    std::fill (clipped.begin(), clipped.end(), false);
    repaint();
}

void MeterBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    gap = juce::roundToInt ((float) w * gapProportion);
    // The gaps lie only between bars: width 50 with 2 channels and a gap of 5 gives (50 - 5) / 2 =
    // 22, and the spare pixel stays background at the right.
    barWidth = numChannels > 0 ? (w - gap * (numChannels - 1)) / numChannels : 0;
    gradientHeight = juce::roundToInt ((float) h * barAreaProportion);
    // Taken as the remainder, so that strip and bar area add up to the full height despite
    // rounding.
    clipHeight = h - gradientHeight;

    for (auto& gradient : barGradients)
    {
        // The gradient is fixed to the component, not to the bar's top, so a low bar shows only
        // the low colour and a rising one uncovers the middle and high colours.
        gradient = juce::ColourGradient (highColour, 0.0f, 0.0f, lowColour, 0.0f, (float) gradientHeight, false);
        gradient.addColour (0.2, midColour);
        gradient.addColour (0.4, lowColour);
    }
}

void MeterBar::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setGradientFill (juce::ColourGradient (backgroundTopColour, 0.0f, 0.0f, backgroundBottomColour, 0.0f, (float) h, false));
    g.fillAll();

    for (int i = 0; i < numChannels; ++i)
    {
        const auto c = (size_t) i;
        const int x = i * (barWidth + gap);
        const int top = (int) ((float) h * emptyProportions[c]);

        g.setGradientFill (barGradients[c]);
        g.fillRect (x, top, barWidth, h - top);

        if (clipped[c])
        {
            g.setColour (highColour);
            g.fillRect (x, 0, barWidth, clipHeight);
        }
    }
}

//==============================================================================
MeterLevel::MeterLevel (int channels, int labelCount, int stepDb, juce::Colour background, juce::Colour low, juce::Colour mid,
                        juce::Colour high, juce::Font fontToUse, float fontHeightProportionToUse, float labelGapProportionToUse,
                        float barGapProportion, float clipProportion)
    : numChannels (channels),
      rangeDb (labelCount * stepDb),
      numLabels (labelCount),
      labelStepDb (stepDb),
      fontHeightProportion (fontHeightProportionToUse),
      labelGapProportion (labelGapProportionToUse),
      font (fontToUse),
      backgroundTopColour (background),
      backgroundBottomColour (background)
{
    bar = std::make_unique<MeterBar> (channels, background, low, mid, high, barGapProportion, 1.0f - clipProportion);
    addAndMakeVisible (*bar);
    buildLabels();
    // This calls resized, which places the bar and measures the labels, so it has to come after
    // both are built.
    setSize (50, 100);
}

void MeterLevel::setLevel (int channel, float levelDb, bool repaintNow)
{
    if (bar != nullptr)
        bar->setLevel (channel, levelDb, rangeDb, repaintNow);
}

void MeterLevel::setRange (float rangeDbToUse)
{
    // Levels already in the bar keep their height; the new range applies from the next setLevel. A
    // result of 0 or less makes the bar ignore levels.
    rangeDb = juce::roundToInt (rangeDbToUse);
}

void MeterLevel::setTopLabelValue (int value)
{
    topLabelValue = value;
    buildLabels();
    repaint();
}

void MeterLevel::setBackgroundColours (juce::Colour top, juce::Colour bottom)
{
    backgroundTopColour = top;
    backgroundBottomColour = bottom;
    bar->setBackgroundColours (top, bottom);
}

void MeterLevel::setBarGapProportion (float proportion)
{
    bar->setGapProportion (proportion);
}

void MeterLevel::setLabelGapProportion (float proportion)
{
    labelGapProportion = proportion;
    resized();
}

void MeterLevel::setLabelPosition (int position)
{
    labelPosition = position;
    resized();
    repaint();
}

void MeterLevel::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    measureLabels();
    repaint();
}

float MeterLevel::getBarX() const
{
    return labelPosition != 0 ? 0.0f : (float) getWidth() * labelGapProportion + (float) labelWidth;
}

float MeterLevel::getBarWidth() const
{
    return (float) (getWidth() - labelWidth - juce::roundToInt ((float) getWidth() * labelGapProportion));
}

void MeterLevel::buildLabels()
{
    labels.clear();
    // With a top value of 0 and 6 labels 10 dB apart this gives 0, -10 and so on to -50. The
    // bottom of the range, -60, has no label.
    for (int i = 0; i < numLabels; ++i)
        labels.push_back (juce::String (topLabelValue - i * labelStepDb));
    measureLabels();
}

void MeterLevel::measureLabels()
{
    float widest = 0.0f;
    for (const auto& label : labels)
        widest = juce::jmax (widest, font.getStringWidthFloat (label));
    // Rounded up so that the widest label still fits the column it is drawn in.
    labelWidth = (int) std::ceil (widest);
}

void MeterLevel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The height must be set before measureLabels, because the text widths depend on it, and the
    // bar takes what the labels leave.
    font.setHeight ((float) h * fontHeightProportion);
    meterHeight = h;
    labelX = 0;
    measureLabels();

    const int gap = juce::roundToInt ((float) w * labelGapProportion);
    // At width 100 with labels 18 wide and a gap of 5 the bar gets 77 pixels; with the labels at
    // the left it starts at x 23.
    const int barWidth = w - labelWidth - gap;
    int barX = 0;

    if (labelPosition == 1)
        labelX = w - labelWidth;
    else if (labelPosition == 0)
        barX = labelWidth + gap;

    bar->setBounds (barX, 0, barWidth, h);
}

void MeterLevel::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (backgroundTopColour, 0.0f, 0.0f, backgroundBottomColour, 0.0f, (float) getHeight(), false));
    g.fillAll();

    g.setColour (labelColour);
    g.setFont (font);
    for (int i = 0; i < (int) labels.size(); ++i)
    {
        // Multiplying first keeps the division's rounding small. At height 200 with 6 labels of 10
        // dB, label 1 is at 200 / 6 = 33, the row the bar gives -10 dB while the range is 60.
        const int y = numLabels > 0 ? i * meterHeight / numLabels : 0;
        g.drawText (labels[(size_t) i], labelX, y, labelWidth, juce::roundToInt (font.getHeight()),
                    juce::Justification::topRight, true);
    }
}

//==============================================================================
MeterLevelSmall::MeterLevelSmall()
{
    setOpaque (true);
}

float MeterLevelSmall::pixelsPerUnit() const
{
    // Without a height the factor is 0, which avoids dividing by zero. At height 100 and scale 5
    // it is 2.5 pixels per unit.
    return getHeight() > 0 ? scale * 100.0f / (float) getHeight() * 0.5f : 0.0f;
}

int MeterLevelSmall::getBarHeight() const
{
    // Floor rounds towards minus infinity, so at 2.5 pixels per unit 0.5 gives 1 pixel up but -0.5
    // gives 2 pixels down.
    return juce::roundToInt (std::floor (pixelsPerUnit() * value));
}

void MeterLevelSmall::setValue (float newValue)
{
    const auto k = pixelsPerUnit();
    // Compares whole pixels with the same floor as getBarHeight. At 2.5 pixels per unit 4.0 and
    // 4.3 both give 10, so nothing is stored or repainted.
    if (std::floor (k * value) == std::floor (k * newValue))
        return;

    value = newValue;
    repaint();
}

void MeterLevelSmall::setShowBar (bool shouldShow)        { showBar = shouldShow; repaint(); }
void MeterLevelSmall::setDimmed (bool shouldDim)          { dimmed = shouldDim; repaint(); }
void MeterLevelSmall::setBarColour (juce::Colour colour)  { barColour = colour; repaint(); }
void MeterLevelSmall::setBackgroundColour (juce::Colour colour) { backgroundColour = colour; repaint(); }

void MeterLevelSmall::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (backgroundColour);

    const int centre = juce::roundToInt (std::floor ((float) h * 0.5f));
    const int b = getBarHeight();

    // The cast selects the 0 to 255 overload of withAlpha; the float one takes 0 to 1.
    g.setColour (barColour.withAlpha ((juce::uint8) 0xcc));
    g.drawLine (0.0f, (float) centre, (float) w, (float) centre, 0.5f);

    if (showBar)
    {
        g.setColour (barColour);
        // Positive bars end at the centre line and negative ones start there; fillRect needs a
        // positive height, hence -b.
        if (b > 0)
            g.fillRect (0, centre - b, w, b);
        else if (b < 0)
            g.fillRect (0, centre, w, -b);
    }

    if (dimmed)
        g.fillAll (barColour.withAlpha ((juce::uint8) (showBar ? 0x80 : 0x33)));
}

//==============================================================================
namespace
{
// Our own grip: an upward triangle above, a dot in the middle and a downward triangle below, in
// black so that the handle's colour can replace it.
const char* const dragGripSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 6 17.9">
<path d="M3 0 L6 3.4 L0 3.4 Z" fill="#000000"/>
<circle cx="3" cy="9" r="2" fill="#000000"/>
<path d="M0 14.5 L6 14.5 L3 17.9 Z" fill="#000000"/>
</svg>)";
} // namespace

MeterLevelDragImage::MeterLevelDragImage (float rangeToUse, juce::Colour colourToUse, int sideToUse)
    : range (rangeToUse), colour (colourToUse), side (sideToUse)
{
    // Amounts larger than the handle itself keep all of it inside the parent during a drag.
    constrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
    image = juce::Drawable::createFromImageData (dragGripSvg, std::strlen (dragGripSvg));
    if (image != nullptr)
    {
        // replaceColour finds parts by their present colour, so imageColour has to record what the
        // drawable currently holds.
        image->replaceColour (juce::Colours::black, colour);
        imageColour = colour;
    }

    grip = std::make_unique<juce::Component>();
    // The grip only supplies bounds for the picture; presses pass through it to the handle, which
    // does the dragging.
    grip->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*grip);

    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    grip->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    value.addListener (this);
}

MeterLevelDragImage::~MeterLevelDragImage()
{
    value.removeListener (this);
}

// The distance the top edge can move: a parent 220 high and a grip of 20 give 200. Without a
// parent the primary display's user area stands in.
float MeterLevelDragImage::travel() const
{
    float parentHeight = 0.0f;
    if (auto* parent = getParentComponent())
        parentHeight = (float) parent->getHeight();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        parentHeight = (float) display->userArea.getHeight();

    return parentHeight - (float) grip->getHeight();
}

float MeterLevelDragImage::positionToValue (int y) const
{
    // Needs a travel other than 0. With travel 200 and range 60, y 50 gives -15; results are whole
    // dB.
    return (float) juce::roundToInt (-(float) y / travel() * range);
}

int MeterLevelDragImage::valueToPosition (float db) const
{
    // The inverse: -15 dB gives 200 * 15 / 60 = 50. A range of 0 puts the handle at the top.
    return range != 0.0f ? juce::roundToInt (travel() * -db / range) : 0;
}

void MeterLevelDragImage::setValue (float db)
{
    value = db;
    // Moves the handle at once, since juce::Value notifies its listeners asynchronously.
    setTopLeftPosition (getX(), valueToPosition (db));
}

void MeterLevelDragImage::setTickLength (float length)
{
    tickLength = length;
    repaint();
}

void MeterLevelDragImage::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void MeterLevelDragImage::setHovered (bool shouldBeHovered)
{
    const bool was = hovered;
    hovered = shouldBeHovered;
    if (! was)
        repaint();
}

void MeterLevelDragImage::mouseEnter (const juce::MouseEvent&)
{
    setHovered (true);
}

void MeterLevelDragImage::mouseDown (const juce::MouseEvent& event)
{
    dragger.startDraggingComponent (this, event);
}

void MeterLevelDragImage::mouseDrag (const juce::MouseEvent& event)
{
    // The move comes first because the value is read from the new position.
    dragger.dragComponent (this, event, &constrainer);

    // With no travel (the grip as high as the parent) there is no value to take.
    if (travel() != 0.0f)
        value = positionToValue (getY());
}

void MeterLevelDragImage::valueChanged (juce::Value&)
{
    const int position = valueToPosition ((float) value.getValue());
    // During a drag the rounded value must not pull the handle back: at y 51 the value is -15,
    // whose position is 50, so the handle would jump under the mouse.
    if (position != getY() && ! isMouseButtonDown())
        setTopLeftPosition (getX(), position);
}

void MeterLevelDragImage::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (side == 1)
    {
        const int gripWidth = juce::roundToInt ((float) w * 0.3f);
        grip->setBounds (w - gripWidth, 0, gripWidth, h);
    }
    else
    {
        grip->setBounds (0, 0, juce::roundToInt ((float) w * 0.2f), h);
    }

    tickThickness = (float) h * 0.12f;
    // Travel depends on the grip's height, so the position is worked out again after the grip has
    // its new bounds.
    setTopLeftPosition (getX(), valueToPosition ((float) value.getValue()));
}

juce::Colour MeterLevelDragImage::currentColour() const
{
    auto chosen = selected ? juce::Colour (selectedColour) : colour;
    // Hovering raises whichever colour was chosen to full brightness and keeps its hue.
    return hovered ? chosen.withBrightness (1.0f) : chosen;
}

void MeterLevelDragImage::paint (juce::Graphics& g)
{
    const auto chosen = currentColour();

    // Recolours only on a change, starting from the colour last put in.
    if (image != nullptr && chosen != imageColour)
    {
        image->replaceColour (imageColour, chosen);
        imageColour = chosen;
    }

    const auto gripBounds = grip->getBounds().toFloat();
    // A left grip 20 wide puts the tick at x 40, leaving one grip width free between them.
    const float tickX = side == 1 ? 0.0f : 2.0f * gripBounds.getWidth();
    g.setColour (chosen);
    g.fillRect (tickX, gripBounds.getCentreY() - tickThickness / 2.0f, tickLength, tickThickness);

    // The picture keeps its proportions and may be enlarged to fit the grip, but is not shrunk.
    if (image != nullptr)
        image->drawWithin (g, gripBounds, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyIncreaseInSize, 1.0f);
}
} // namespace zuvo
