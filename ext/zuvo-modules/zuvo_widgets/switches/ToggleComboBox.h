#pragma once

namespace zuvo
{
/** A combo box that never opens its pop-up: a click on its left half selects the previous item,
    on its right half the next one, wrapping at both ends and skipping disabled items and
    separators. Item ids are expected to run from 1 to the number of items. */
class ToggleComboBox : public juce::ComboBox
{
public:
    ToggleComboBox();

    void setFontHeightProportion (float proportion);
    void setBackgroundColour (juce::Colour colour);
    void setArrowWidthProportion (float proportion) { arrowWidthProportion = proportion; }
    void setArrowGapFactor (float factor)           { arrowGapFactor = factor; }
    void setShowArrows (bool shouldShow)            { showArrows = shouldShow; }

    float getFontHeightProportion() const noexcept  { return fontHeightProportion; }
    bool getShowArrows() const noexcept             { return showArrows; }
    float getArrowWidthProportion() const noexcept  { return arrowWidthProportion; }
    float getArrowGapFactor() const noexcept        { return arrowGapFactor; }

    const juce::ImageButton& getLeftButton() const noexcept  { return *leftButton; }
    const juce::ImageButton& getRightButton() const noexcept { return *rightButton; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** Keys (Return, space) would open JUCE's pop-up; this box has none. */
    void showPopup() override {}

private:
    bool isSelectable (int itemId) const;

    float fontHeightProportion = 0.7f;
    bool showArrows = true;
    float arrowWidthProportion = 0.09f;
    float arrowGapFactor = 0.5f;
    std::unique_ptr<juce::ImageButton> leftButton;
    std::unique_ptr<juce::ImageButton> rightButton;
};
} // namespace zuvo
