/*
 * Declares two successive revisions of one drawing style for JUCE widgets, each deriving from the
 * one before, so a call runs the newest override in the chain. The third revision replaces most of
 * what the second draws or measures, but still takes drawLabel, drawCornerResizer and the
 * protected menu helpers from it. A change to those in the second revision therefore shows in
 * both. JUCE calls the overrides during painting and layout, so an instance must outlive the
 * components that use it.
 */
#pragma once

namespace zuvo
{
/** The second revision of the house look: light knobs, grey outlines, bold button text. */
class KorvaneLookAndFeel_V2 : public KorvaneLookAndFeel
{
public:
    KorvaneLookAndFeel_V2();

protected:
    /** A menu item's icon in a strip at the left of r (taken from r), only ever reduced. */
    static void drawMenuIcon (juce::Graphics&, juce::Rectangle<int>& r, const juce::Drawable& icon);

    /** Fills a highlighted item's area and sets the item's text colour and opacity. */
    void startMenuItem (juce::Graphics&, juce::Rectangle<int> r, bool isActive, bool isHighlighted,
                        const juce::Colour* textColourToUse);

public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    // The combo box leaves the placing of its label to this call, so an override has to set the
    // label's bounds itself.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    // Returns a new label on each call, because the slider that asks for it takes ownership.
    juce::Label* createSliderTextBox (juce::Slider&) override;
    // sliderPos is a proportion of the sweep, and the angles are in radians: 0.25 between 1.0 and
    // 3.0 points at 1.5.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    // icon and textColourToUse may be null. drawMenuIcon takes a reference, so the icon has to be
    // tested first, while startMenuItem takes the colour as a pointer and can be given the null.
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
};

/** The third revision: darker greys, a slightly different accent, flat scroll bars and menus. */
class KorvaneLookAndFeel_V3 : public KorvaneLookAndFeel_V2
{
public:
    KorvaneLookAndFeel_V3();

    // Virtual without being an override, so a later revision can replace the text layout by
    // matching this signature.
    virtual juce::TextLayout createTooltipTextLayout (const juce::String& text, juce::Colour colour);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // Zero asks for no extra window styles, so the menu window gets no drop shadow from the
    // system.
    int getMenuWindowFlags() override { return 0; }
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    // One result carries both the slider's own area and its text box area, so the two have to be
    // worked out together.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override;
    // Unlike the rotary version, the three positions are pixel coordinates, not proportions. The
    // minimum and maximum matter only to styles with two or three thumbs.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    // The size returned here becomes the width and height passed to drawTooltip, so both must
    // measure the text in the same way.
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawPopup (juce::Graphics&, int width, int height, Popup&) override;
};
} // namespace zuvo
