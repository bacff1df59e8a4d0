/*
 * Keeps two sliders in step, the dial and the value box lying over it, and draws the dial as the
 * visible upper half of a larger ellipse. The box holds a pointer back to the dial and asks it for
 * text and for conversions between value and position. A change in either one reaches the other
 * through sliderValueChanged. Range changes pass through rangeChanged, which also rebuilds the
 * displayRange that paint reads.
 */
namespace zuvo
{
TachoSlider::ValueBox::ValueBox (const juce::String& name, TachoSlider& dial)
    : TextBoxSlider (name), owner (&dial)
{
}

void TachoSlider::ValueBox::mouseDown (const juce::MouseEvent& e)
{
    // The box handles the press first, then the dial gets the same event in its own coordinates.
    TextBoxSlider::mouseDown (e);
    owner->mouseDown (e.getEventRelativeTo (owner));
}

void TachoSlider::ValueBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The base class is not called, so a double click on the box does what it does on the dial.
    owner->mouseDoubleClick (e.getEventRelativeTo (owner));
}

juce::String TachoSlider::ValueBox::getTextFromValue (double value) { return owner->getTextFromValue (value); }
double TachoSlider::ValueBox::proportionOfLengthToValue (double proportion) { return owner->proportionOfLengthToValue (proportion); }
double TachoSlider::ValueBox::valueToProportionOfLength (double value) { return owner->valueToProportionOfLength (value); }

//==============================================================================
TachoSlider::TachoSlider (const juce::String& name)
    : juce::Slider (name)
{
    colourMap = {
        { juce::Label::textColourId, juce::Slider::textBoxTextColourId },
        { juce::Label::outlineColourId, juce::Slider::textBoxOutlineColourId },
        { juce::TextEditor::textColourId, juce::Slider::textBoxTextColourId },
        { juce::TextEditor::backgroundColourId, juce::Slider::textBoxBackgroundColourId },
        { juce::TextEditor::outlineColourId, juce::Slider::textBoxOutlineColourId },
        { juce::TextEditor::focusedOutlineColourId, juce::Slider::textBoxOutlineColourId },
        { juce::TextEditor::highlightColourId, juce::Slider::rotarySliderFillColourId },
        { juce::TextEditor::highlightedTextColourId, juce::TextEditor::highlightedTextColourId },
    };

    // The box and colourMap must exist before the setColour calls below: a changed colour calls
    // colourChanged, which dereferences valueBox.
    valueBox = std::make_unique<ValueBox> (name + "_SliderTextBox", *this);
    valueBox->setValueBoxJustification (juce::Justification::centred);
    valueBox->setEditableOnSingleClick();
    valueBox->addListener (this);
    addAndMakeVisible (*valueBox);

    valueBoxLayout = [this] (TextBoxSlider& box) { box.setBounds (0, 0, getDialBounds().getWidth(), getDialBounds().getHeight()); };

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Angles run clockwise from the top, so 1.5 pi is the left end, 2 pi the top and 2.5 pi the
    // right end.
    setRotaryParameters (4.712389f, 7.853982f, true);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff808080).darker (0.4f));
    setColour (juce::Slider::trackColourId, juce::Colours::white);
    setColour (juce::Slider::rotarySliderFillColourId, KorvaneLookAndFeel::getAccentColour());
    addListener (this);
    rangeChanged();
}

TachoSlider::~TachoSlider()
{
    valueBox->removeListener (this);
    removeListener (this);
}

void TachoSlider::setInvertedFlags (bool display, bool mapping)
{
    invertedDisplay = display;
    invertedMapping = mapping;
}

void TachoSlider::setRange (double newMinimum, double newMaximum, double newInterval)
{
    juce::Slider::setRange (newMinimum, newMaximum, newInterval);
    rangeChanged();
}

void TachoSlider::setNormalisableRange (juce::NormalisableRange<double> newRange)
{
    juce::Slider::setNormalisableRange (newRange);
    rangeChanged();
}

void TachoSlider::rangeChanged()
{
    // Reads the limits back from the base slider, so the base must be updated first. displayRange
    // copies the skew, which makes the drawing follow the same curve as the slider, but it knows
    // nothing of invertedMapping.
    const auto minimum = getMinimum();
    const auto maximum = juce::jmax (minimum, getMaximum());
    valueBox->setRange (minimum, maximum, getInterval());

    displayRange = juce::NormalisableRange<double> (minimum, maximum, 0.0);
    displayRange.skew = getSkewFactor();
    displayRange.symmetricSkew = isSymmetricSkew();
}

float TachoSlider::getTrackThickness() const { return (float) juce::roundToInt ((float) getWidth() * 0.05f); }
float TachoSlider::getThinLineThickness() const { return getTrackThickness() / 3.0f; }

juce::Rectangle<int> TachoSlider::getDialBounds() const
{
    // Twice the component's height: 200 by 100 pixels gives a 200 by 200 dial centred at (100,
    // 100), on the bottom edge.
    return { 0, 0, getWidth(), juce::jmax (0, 2 * getHeight()) };
}

float TachoSlider::getInnerArcScale() const { return 0.8f; }
float TachoSlider::getNeedleLength() const { return getThinLineThickness() * 4.5f; }

double TachoSlider::valueToProportionOfLength (double value)
{
    // This and proportionOfLengthToValue flip the same way and so stay inverses. On a linear range
    // of 0 to 10 with invertedMapping, 2.5 gives 0.25, then 0.75, and 0.75 leads back to 2.5.
    const auto proportion = juce::Slider::valueToProportionOfLength (value);
    return invertedMapping ? 1.0 - proportion : proportion;
}

double TachoSlider::proportionOfLengthToValue (double proportion)
{
    proportion = juce::jlimit (0.0, 1.0, proportion);
    return juce::Slider::proportionOfLengthToValue (invertedMapping ? 1.0 - proportion : proportion);
}

void TachoSlider::sliderValueChanged (juce::Slider* changed)
{
    // The echo between the two sliders ends by itself, since setValue with an unchanged value
    // notifies nobody.
    if (changed == valueBox.get())
        setValue (valueBox->getValue(), juce::sendNotificationSync);
    else if (changed == this)
        valueBox->setValue (getValue(), juce::sendNotificationAsync);
}

void TachoSlider::colourChanged()
{
    for (auto& [boxId, dialId] : colourMap)
        valueBox->setColour (boxId, findColour (dialId));

    repaint();
}

void TachoSlider::setTooltip (const juce::String& text)
{
    juce::Slider::setTooltip (text);
    valueBox->setTooltip (text);
}

void TachoSlider::resized()
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    if (valueBoxLayout)
        valueBoxLayout (*valueBox);
}

void TachoSlider::paint (juce::Graphics& g)
{
    const auto darkening = isEnabled() ? 0.0f : 0.4f;
    const auto background = findColour (juce::Slider::backgroundColourId).darker (darkening);
    const auto track = findColour (juce::Slider::trackColourId).darker (darkening);
    const auto fill = findColour (juce::Slider::rotarySliderFillColourId).darker (darkening);

    // With a linear range of 0 to 10, a value of 2.5 gives p = 0.25, or 0.75 when invertedDisplay
    // is set.
    auto p = (float) displayRange.convertTo0to1 (juce::jlimit (displayRange.start, displayRange.end, getValue()));
    if (invertedDisplay)
        p = 1.0f - p;

    const auto rotary = getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    const auto angle = start + (end - start) * p;

    const auto thick = getTrackThickness();
    const auto thin = getThinLineThickness();
    const auto bounds = getDialBounds().toFloat();
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    // Half the stroke is taken off the radius so that the outer edge stays inside: width 200 and
    // thickness 10 give a radius of 95.
    const auto rx = bounds.getWidth() / 2.0f - thick / 2.0f;
    const auto ry = bounds.getHeight() / 2.0f - thick / 2.0f;

    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, rx, ry, 0.0f, start, end, true);

    const auto s = getInnerArcScale();
    auto innerArc = trackArc;
    // Scaling works about the origin, so the translation puts the centre back: cx * s + cx * (1 -
    // s) = cx.
    innerArc.applyTransform (juce::AffineTransform::scale (s).translated (cx * (1.0f - s), cy * (1.0f - s)));

    juce::Path valueArc;
    // An inverted display grows from the right end: value 2.5 of 10 has p = 0.75, and the arc
    // covers the last quarter of the track.
    valueArc.addCentredArc (cx, cy, rx, ry, 0.0f, invertedDisplay ? end : start, angle, true);

    const auto length = innerArc.getLength (juce::AffineTransform(), 0.36f);
    const auto point = innerArc.getPointAlongPath (length * p, juce::AffineTransform(), 0.6f);
    const auto sign = end >= 6.2831855f ? 1.0f : -1.0f;
    // Start and target shift by the same offset, so the needle stays parallel to the radius. At p
    // = 0 or 1 it moves up by half its thickness, which keeps the whole line above the centre
    // height.
    const auto dx = std::abs (std::sin (p * 3.1415927f)) * thin / 2.0f * sign;
    const auto dy = std::abs (std::cos (p * 3.1415927f)) * thin / 2.0f * sign;
    const juce::Point<float> needleStart (point.x - dx, point.y - dy);
    const juce::Point<float> towards (cx - dx, cy - dy);
    const auto direction = towards - needleStart;
    const auto distance = direction.getDistanceFromOrigin();
    // A dial without size has distance 0; the needle then shrinks to a point instead of dividing
    // by zero.
    const auto needleEnd = distance > 0.0f ? needleStart + direction * (getNeedleLength() / distance) : needleStart;

    const juce::PathStrokeType thickStroke (thick, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (background);
    g.strokePath (trackArc, thickStroke);

    // The cast selects the withAlpha overload that takes 0 to 255; an opaque fill gives 51.
    const auto faint = fill.withAlpha ((juce::uint8) juce::jmin (255, (int) ((float) fill.getAlpha() * 0.2f)));
    g.setGradientFill (juce::ColourGradient (faint, 0.0f, 0.0f, fill, (float) getWidth() / 2.0f, 0.0f, false));
    g.strokePath (valueArc, thickStroke);

    g.setColour (track);
    g.strokePath (innerArc, juce::PathStrokeType (thin, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawLine ({ needleStart, needleEnd }, thin);
}
} // namespace zuvo
