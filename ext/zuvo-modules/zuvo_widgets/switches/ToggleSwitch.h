#pragma once

namespace zuvo
{
/** An on/off button drawn as a switch whose thumb slides to the other end, briefly animated, when
    the state changes. The look-and-feel draws it; the thumb child only carries the position. */
class ToggleSwitch : public juce::Button
{
public:
    enum ColourIds
    {
        switchOffColourId           = 0x2008001,
        switchOnColourId            = 0x2008002,
        switchOutlineColourId       = 0x2008003,
        switchThumbColourId         = 0x2008004,
        switchDisabledColourId      = 0x2008005,
        switchThumbDisabledColourId = 0x2008006
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawToggleSwitch (juce::Graphics&, ToggleSwitch&, const juce::Rectangle<int>& thumbBounds) = 0;
    };

    explicit ToggleSwitch (const juce::String& name);

    void setInverted (bool shouldBeInverted) { inverted = shouldBeInverted; resized(); }
    bool isInverted() const noexcept { return inverted; }
    void setMarginProportion (float proportion) { marginProportion = proportion; resized(); }
    void setThumbWidthProportion (float proportion) { thumbWidthProportion = proportion; resized(); }

    const juce::Component& getThumb() const noexcept { return thumb; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;
    void resized() override;

private:
    int getThumbX() const;

    juce::Component thumb;
    bool lastToggleState;
    float marginProportion = 0.1f;
    float thumbWidthProportion = 0.1f;
    bool inverted = false;
};
} // namespace zuvo
