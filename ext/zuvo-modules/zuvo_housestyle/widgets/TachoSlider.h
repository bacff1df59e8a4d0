#pragma once

namespace zuvo
{
/** A half-circle dial: a thick track from the left over the top to the right, a value arc growing
    along it, a thin inner arc with a short needle at the value, and a text-box slider over the
    dial that shows and edits the same value. Message thread. */
class TachoSlider : public juce::Slider,
                    public juce::Slider::Listener
{
public:
    /** The text display and editor of the dial's value: it formats and drags like the dial. */
    class ValueBox : public TextBoxSlider
    {
    public:
        ValueBox (const juce::String& name, TachoSlider& owner);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        juce::String getTextFromValue (double value) override;
        double proportionOfLengthToValue (double proportion) override;
        double valueToProportionOfLength (double value) override;

    private:
        TachoSlider* owner;
    };

    explicit TachoSlider (const juce::String& name);
    ~TachoSlider() override;

    /** Places the value box; called on every resize. The default covers the whole dial. */
    std::function<void (TextBoxSlider&)> valueBoxLayout;

    void setInvertedFlags (bool invertedDisplay, bool invertedMapping);
    ValueBox& getValueBox() noexcept { return *valueBox; }
    const juce::NormalisableRange<double>& getDisplayRange() const noexcept { return displayRange; }

    /** juce::Slider tells nobody about range changes: these pass them on to the value box and the
        drawing range. */
    void setRange (double newMinimum, double newMaximum, double newInterval = 0);
    void setNormalisableRange (juce::NormalisableRange<double> newRange);

    virtual float getTrackThickness() const;
    virtual float getThinLineThickness() const;
    virtual juce::Rectangle<int> getDialBounds() const;
    virtual float getInnerArcScale() const;
    virtual float getNeedleLength() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;
    void sliderValueChanged (juce::Slider*) override;
    void setTooltip (const juce::String&) override;

private:
    void rangeChanged();

    std::unique_ptr<ValueBox> valueBox;
    std::map<int, int> colourMap;
    bool invertedDisplay = false;
    bool invertedMapping = false;
    juce::NormalisableRange<double> displayRange { 0.0, 1.0 };
};
} // namespace zuvo
