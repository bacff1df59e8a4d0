#pragma once

#include "IndicatorWidgets.h"
#include "LookAndFeel_ArvoQuintel.h"

#include <processing/QualityCheckController.h>

#include <memory>

/** A stereo figure's name and value, repainted twice a second. */
class StereoPropertyReadoutWithLabel : public ViewComponentWithRepaintTimer<2>,
                                       public juce::SettableTooltipClient
{
public:
    static constexpr int labelColourId = LookAndFeel_ArvoMeters::scaleTextColourId;

    StereoPropertyReadoutWithLabel (movra::ViewLinkBase& parent, const juce::String& name);

    /** Drawing thread: queues a repaint of the value area when the text changed. */
    void setValueText (const juce::String& text) { queueRepaint (valueText, text, readShared (valueArea)); }
    juce::String getValueText() const { return readShared (valueText); }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::Font font;
    juce::Rectangle<int> labelArea;
    // Shared with the drawing thread, which queues the value area and writes the text.
    juce::Rectangle<int> valueArea;
    juce::String valueText;
    juce::String labelText;
};

/** Width (mode 3) or correlation (mode 4) of a frequency region: a readout above a line indicator. */
class StereoPropertyIndicator : public zuvo::ViewComponentOfType<juce::Component>,
                                public juce::SettableTooltipClient
{
public:
    StereoPropertyIndicator (movra::ViewLinkBase& parent, const juce::String& name, int mode);

    /** Drawing thread: one value (correlation). */
    void setValue (float x);
    /** Drawing thread: an interval (width); the readout shows half its extent. */
    void setExtent (float minimum, float maximum);

    void setTooltip (const juce::String& text) override;

    /** Mode 3 rounds to an integer (ties to even), others show two decimals. */
    static juce::String readoutText (int mode, float value);

    StereoPropertyReadoutWithLabel& getReadout() noexcept { return *readout; }
    HorizontalLineIndicator& getLine() noexcept { return *line; }

    void resized() override;

private:
    int mode;
    std::unique_ptr<StereoPropertyReadoutWithLabel> readout;
    std::unique_ptr<HorizontalLineIndicator> line;
};

/** One quality-check verdict: an icon and a sentence, visible while the sentence is not empty. */
class QualityCheckLabel : public ViewComponentWithRepaintTimer<2>
{
public:
    static constexpr int backgroundColourId = LookAndFeel_ArvoMeters::qualityLabelColourId;

    QualityCheckLabel (movra::ViewLinkBase& parent, const juce::String& id, int kind);
    ~QualityCheckLabel() override;

    /** Drawing thread, every frame: takes the result of its own kind. Visibility changes reach the
        message thread through a posted call that a destroyed label skips. */
    void draw (const QualityCheckController::QualityCheckData& data);

    int getShownVerdict() const { return readShared (shown).verdict; }
    juce::String getMessage() const { return readShared (shown).message; }

    void paint (juce::Graphics& g) override;

private:
    const int kind;
    /** Written by the drawing thread, copied as a whole by paint. */
    struct Shown
    {
        int verdict = 0;
        juce::String message;
    };

    Shown shown;
    std::unique_ptr<juce::Drawable> goodIcon, warningIcon;
    std::atomic<bool> shouldBeVisible { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (QualityCheckLabel)
};
