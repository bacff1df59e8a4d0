#pragma once

namespace zuvo
{
/** Vertical bars, one per channel, on a linear dB scale with a clip indicator at the top of each
    that stays lit until the bar is clicked. Levels are passed in by the owner; message thread. */
class MeterBar : public juce::Component
{
public:
    /** A level above this lights the clip indicator. */
    static constexpr float clipThresholdDb = -1.0f;

    MeterBar (int channels, juce::Colour background, juce::Colour low, juce::Colour mid, juce::Colour high,
              float gapProportion, float barAreaProportion);

    /** Level in dB (0 at the top) on a range of rangeDb; with repaintNow a pending change repaints. */
    void setLevel (int channel, float levelDb, int rangeDb, bool repaintNow);

    void setBackgroundColours (juce::Colour top, juce::Colour bottom);
    void setGapProportion (float proportion);

    bool isClipped (int channel) const { return clipped[(size_t) channel]; }
    float getEmptyProportion (int channel) const { return emptyProportions[(size_t) channel]; }
    int getGap() const noexcept { return gap; }
    int getBarWidth() const noexcept { return barWidth; }
    int getClipHeight() const noexcept { return clipHeight; }
    bool isRepaintPending() const noexcept { return needsRepaint; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** No pixel row a level can give: the first level of a channel always counts as a change, so
        a first level of 0 dB lights the bar instead of matching the initial row. */
    static constexpr int noLevelYet = std::numeric_limits<int>::min();

    std::vector<float> emptyProportions;
    std::vector<int> pixelLevels;
    std::vector<bool> clipped;
    std::vector<juce::ColourGradient> barGradients;
    int numChannels;
    int gap = 0;
    int gradientHeight = 0;
    int clipHeight = 0;
    int barWidth = 0;
    float gapProportion;
    float barAreaProportion;
    juce::Colour backgroundTopColour;
    juce::Colour backgroundBottomColour;
    juce::Colour lowColour;
    juce::Colour midColour;
    juce::Colour highColour;
    bool needsRepaint = false;
};

/** A meter bar with a column of dB labels beside it. */
class MeterLevel : public juce::Component
{
public:
    MeterLevel (int channels, int numLabels, int labelStepDb, juce::Colour background, juce::Colour low, juce::Colour mid,
                juce::Colour high, juce::Font font, float fontHeightProportion, float labelGapProportion,
                float barGapProportion, float clipProportion);

    void setLevel (int channel, float levelDb, bool repaintNow);
    void setRange (float rangeDbToUse);
    void setTopLabelValue (int value);
    void setBackgroundColours (juce::Colour top, juce::Colour bottom);
    void setBarGapProportion (float proportion);
    void setLabelGapProportion (float proportion);
    /** 1 labels at the right of the bar, 0 at the left; other values bar at the left, labels at x 0. */
    void setLabelPosition (int position);
    void setFont (const juce::Font& newFont);

    float getFontHeight() const { return font.getHeight(); }
    float getBarX() const;
    float getBarWidth() const;
    int getRange() const noexcept { return rangeDb; }
    const std::vector<juce::String>& getLabels() const noexcept { return labels; }
    MeterBar& getBar() noexcept { return *bar; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buildLabels();
    void measureLabels();

    int numChannels;
    int meterHeight = 0;
    int rangeDb;
    int labelX = 0;
    int labelWidth = 0;
    int labelPosition = 1;
    int numLabels;
    int labelStepDb;
    int topLabelValue = 0;
    float fontHeightProportion;
    float labelGapProportion;
    std::unique_ptr<MeterBar> bar;
    std::vector<juce::String> labels;
    juce::Font font;
    juce::Colour labelColour = juce::Colours::white;
    juce::Colour backgroundTopColour;
    juce::Colour backgroundBottomColour;
};

/** A thin meter drawing a bar up or down from a centre line. */
class MeterLevelSmall : public juce::Component
{
public:
    MeterLevelSmall();

    void setValue (float newValue);
    void setShowBar (bool shouldShow);
    void setDimmed (bool shouldDim);
    void setBarColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);

    /** The bar height in pixels for the value (positive above the centre line). */
    int getBarHeight() const;
    float getValue() const noexcept { return value; }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    float pixelsPerUnit() const;

    bool showBar = false;
    bool dimmed = false;
    float value = 0.0f;
    float scale = 5.0f;
    juce::Colour barColour = juce::Colours::white;
    juce::Colour backgroundColour { 0xff808080 };
};

/** A handle dragged up and down beside a meter to set a dB value held in a juce::Value: the top of
    the parent is 0 dB, the lowest position -range. */
class MeterLevelDragImage : public juce::Component,
                            public juce::SettableTooltipClient,
                            private juce::Value::Listener
{
public:
    static constexpr juce::uint32 selectedColour = 0xa3e1e1e1;

    /** side 1: grip at the right with the tick at x 0; any other value: grip at the left. */
    MeterLevelDragImage (float range, juce::Colour colour, int side);
    ~MeterLevelDragImage() override;

    juce::Value& getValueObject() noexcept { return value; }
    void setValue (float db);
    void setRange (float newRange) noexcept { range = newRange; }
    void setTickLength (float length);
    void setSelected (bool shouldBeSelected);
    void setHovered (bool shouldBeHovered);

    /** The dB value of a top edge y, and the top edge of a dB value, in the parent. */
    float positionToValue (int y) const;
    int valueToPosition (float db) const;

    juce::Component& getGrip() noexcept { return *grip; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void valueChanged (juce::Value&) override;
    float travel() const;
    juce::Colour currentColour() const;

    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    float tickLength = 5.0f;
    float tickThickness = 3.0f;
    float range;
    juce::Value value;
    juce::Colour colour;
    bool selected = false;
    bool hovered = false;
    int side;
    std::unique_ptr<juce::Drawable> image;
    std::unique_ptr<juce::Component> grip;
    juce::Colour imageColour = juce::Colours::black;
};
} // namespace zuvo
