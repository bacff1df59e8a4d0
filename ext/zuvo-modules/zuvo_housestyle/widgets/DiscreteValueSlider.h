#pragma once

namespace zuvo
{
/** A slider restricted to two values, shown as two text buttons of one radio group; the button of
    the option nearest to the value is the selected one. Message thread. */
class DiscreteValueSlider : public juce::Slider,
                            public juce::Button::Listener,
                            public juce::Slider::Listener
{
public:
    DiscreteValueSlider();
    ~DiscreteValueSlider() override;

    void setFirstOption (const juce::String& text, float value);
    void setSecondOption (const juce::String& text, float value);

    float getSelectedValue() const;
    float getUnselectedValue() const;
    juce::String getSelectedText() const;
    juce::String getUnselectedText() const;

    /** 1 stacks the buttons (first on top); anything else puts them side by side. */
    void setOrientation (int orientation);

    juce::TextButton& getFirstButton() noexcept { return *firstButton; }
    juce::TextButton& getSecondButton() noexcept { return *secondButton; }

    void setTooltip (const juce::String&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

private:
    void connectEdges();

    std::unique_ptr<juce::TextButton> firstButton;
    float firstValue = -1.0f;
    std::unique_ptr<juce::TextButton> secondButton;
    float secondValue = -1.0f;
    int orientation = 1;
};
} // namespace zuvo
