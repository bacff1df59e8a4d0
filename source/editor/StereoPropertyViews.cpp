/*
 * Shows stereo figures as a caption with a number above a line indicator, and quality verdicts as
 * an icon with a sentence. The drawing thread pushes values in through setValue, setExtent and
 * draw, which store them and queue an area; a later paint works on copies taken under the view's
 * lock. Layout that the drawing thread reads goes the other way, from resized through writeShared.
 * Visibility belongs to the message thread, so draw posts it there.
 */
#include "StereoPropertyViews.h"

#include <BinaryData.h>

#include <zuvo_async/zuvo_async.h>

#include <cmath>

StereoPropertyReadoutWithLabel::StereoPropertyReadoutWithLabel (movra::ViewLinkBase& parent, const juce::String& name)
    : ViewComponentWithRepaintTimer<2> (parent, "ReadOutWithLabel_" + name), labelText (name)
{
}

void StereoPropertyReadoutWithLabel::resized()
{
    font = lookUpById (zuvo::LookAndFeel::smallTextFontId);
    const int c = (int) font.getHeight() + (int) std::ceil (font.getStringWidthFloat (labelText));
    // The centred caption ends at (width + text) / 2, and the value starts half a font height
    // further right: width 100, text 48 and font height 12 give c = 60 and x = 80, with the
    // caption ending at 74. The lock is needed because setValueText reads this area on the drawing
    // thread.
    writeShared (valueArea, { c + (getWidth() - c) / 2, 0, getWidth(), getHeight() });
    labelArea = getLocalBounds();
}

void StereoPropertyReadoutWithLabel::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (findColour (labelColourId));
    g.drawText (labelText, labelArea, juce::Justification::centredTop, true);
    g.setColour (juce::Colour (0xffffffff));
    g.drawText (readShared (valueText), valueArea, juce::Justification::topLeft, true);
}

//==============================================================================
StereoPropertyIndicator::StereoPropertyIndicator (movra::ViewLinkBase& parent, const juce::String& name, int modeToUse)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "StereoPropertyIndicator::" + name.removeCharacters (" ")),
      mode (modeToUse)
{
    readout = std::make_unique<StereoPropertyReadoutWithLabel> (*this, name);
    line = std::make_unique<HorizontalLineIndicator> (*this, name);
    addAndMakeVisible (*readout);
    addAndMakeVisible (*line);

    line->setMode (mode);
    // The scale has to suit what the setters push. The full bracket interval of -100 to 100 reads
    // as 100, half its extent.
    if (mode == HorizontalLineIndicator::bracket)
        line->setRange (-100.0f, 100.0f);
    else
        line->setRange (-1.0f, 1.0f);
}

// In bracket mode 2.5 reads "2" and 3.5 reads "4".
juce::String StereoPropertyIndicator::readoutText (int mode, float value)
{
    if (mode == HorizontalLineIndicator::bracket)
        return juce::String ((int) std::nearbyint (value)); // the default rounding mode: ties to even
    return zuvo::toFixedText ((double) value, 2);
}

void StereoPropertyIndicator::setValue (float x)
{
    line->setValue (x);
    // The readout compares texts, not numbers, so a change too small to alter the rounded text
    // queues no repaint of it.
    readout->setValueText (readoutText (mode, x));
}

void StereoPropertyIndicator::setExtent (float minimum, float maximum)
{
    line->setValuePair ({ minimum, maximum });
    // An interval of -30 to 50 reads as 40, though the line still gets both ends.
    readout->setValueText (readoutText (mode, (maximum - minimum) * 0.5f));
}

void StereoPropertyIndicator::setTooltip (const juce::String& text)
{
    // The two children cover the whole view and JUCE asks the component under the mouse for its
    // tooltip, so each child needs the text as well.
    juce::SettableTooltipClient::setTooltip (text);
    readout->setTooltip (text);
    line->setTooltip (text);
}

void StereoPropertyIndicator::resized()
{
    const int h = getHeight();
    const int y0 = juce::roundToInt (0.6f * (float) h);
    // The line takes the remainder, so rounding leaves no gap: height 50 splits into 30 and 20.
    line->setBounds (0, y0, getWidth(), juce::jmax (0, h - y0));
    readout->setBounds (0, 0, getWidth(), y0);
}

//==============================================================================
QualityCheckLabel::QualityCheckLabel (movra::ViewLinkBase& parent, const juce::String& id, int kindToShow)
    : ViewComponentWithRepaintTimer<2> (parent, id), kind (kindToShow),
      goodIcon (juce::Drawable::createFromImageData (BinaryData::check_good_svg, BinaryData::check_good_svgSize)),
      warningIcon (juce::Drawable::createFromImageData (BinaryData::check_warning_svg, BinaryData::check_warning_svgSize))
{
    // An opaque component must fill its whole area, which paint does first. Starting hidden
    // matches shouldBeVisible, which draw compares against.
    setOpaque (true);
    setVisible (false);
}

QualityCheckLabel::~QualityCheckLabel()
{
    // Ends the weak references while the label is still whole, so a posted visibility call finds
    // it gone.
    masterReference.clear();
}

void QualityCheckLabel::draw (const QualityCheckController::QualityCheckData& data)
{
    // Data without this label's kind leaves verdict, sentence and visibility as they were.
    const auto found = data.find (kind);
    if (found == data.end())
        return;
    const auto& result = found->second;

    // Compared before converting, so an unchanged sentence costs no allocation on the drawing
    // thread. Only this thread writes the verdict, so the copy it compares with stays current.
    auto message = readShared (shown).message;
    if (message != juce::CharPointer_UTF8 (result.message.c_str()))
        message = juce::String::fromUTF8 (result.message.c_str());

    // Verdict and sentence reach paint together; a replaced sentence is released after the lock.
    juce::String replaced;
    queueRepaintTogether (getProducerBounds(), [&]
    {
        // Stored before the sentences are compared, so a new verdict with the same sentence still
        // changes the icon.
        const bool verdictChanged = storeIfChanged (shown.verdict, result.verdict);
        if (shown.message == message)
            return verdictChanged;
        replaced = std::exchange (shown.message, message);
        return true;
    });

    const bool visible = ! result.message.empty();
    // Posts only when the sentence turns empty or stops being so, not on each frame.
    if (shouldBeVisible.exchange (visible) == visible)
        return;
    zuvo::AsyncInvoker::callAsync (this, [this, visible] { setVisible (visible); });
}

void QualityCheckLabel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (findColour (backgroundColourId));
    const auto [shownVerdict, message] = readShared (shown);

    // With w = 200 and h = 40, e is 36 and s is 11: the icon gets 14 by 18 pixels, and the text
    // runs from x = 36 to 196.
    const int e = juce::jmin (w, juce::roundToInt (0.9f * (float) h));
    const int s = juce::roundToInt (0.27f * (float) h);
    if (auto* icon = (shownVerdict == QualityCheckController::good ? goodIcon : warningIcon).get())
        icon->drawWithin (g, juce::Rectangle<int> (s, s, juce::jmax (0, e - 2 * s), juce::jmax (0, h - 2 * s)).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);

    if (message.isEmpty())
        return;
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (lookUpById (zuvo::LookAndFeel::smallTextFontId));
    const int textWidth = (w - e) - juce::jmin (w - e, juce::roundToInt (0.1f * (float) h));
    g.drawFittedText (message, e, 0, textWidth, h, juce::Justification::centredLeft, 2, 1.0f);
}
