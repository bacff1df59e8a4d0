#pragma once

namespace zuvo
{
/** The house look-and-feel: one dark, flat style with a shared accent colour and the embedded
    "korvane" typefaces, for JUCE's standard widgets and the library's own. Message thread. */
class KorvaneLookAndFeel : public juce::LookAndFeel_V3,
                           public ExpandableContainer::LookAndFeelMethods,
                           public DataTable::LookAndFeelMethods,
                           public OutlineComponent::LookAndFeelMethods,
                           public Dropdown::LookAndFeelMethods,
                           public ToggleSwitch::LookAndFeelMethods,
                           public Popup::LookAndFeelMethods
{
public:
    static constexpr juce::uint32 defaultAccentArgb = 0xff5caa7f;

    KorvaneLookAndFeel();
    ~KorvaneLookAndFeel() override;

    /** Sets the shared accent and rewrites every colour id that follows it. */
    void setAccentColour (juce::Colour);
    static juce::Colour getAccentColour() noexcept { return accentColour; }

    /** A font of that name, height and style whose typeface is resolved through this
        look-and-feel. The names "korvane bold" and "KorvaneFontBold" ask for the bold style. */
    juce::Font createFont (const juce::String& typefaceName, float height, int styleFlags);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    virtual float getCornerSize (juce::Rectangle<int> area);
    virtual juce::Path createButtonShape (juce::Button&, float top, float right, float bottom, float left,
                                          float cornerSize, float lineThickness);
    virtual void strokeShape (juce::Graphics&, juce::Colour, const juce::Path&, float thickness);
    virtual void fillShape (juce::Graphics&, juce::Colour, const juce::Path&);

    const juce::SortedSet<int>& getAccentColourIds() const noexcept { return accentColourIds; }

    // Buttons, text editors, labels, pop-up menus, combo boxes
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override { return 0; }
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders, progress bars, windows, tooltips, table headers
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::ImageEffectFilter* getSliderEffect (juce::Slider&) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& text) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleX, int titleW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // The library's widgets
    void drawExpandableContainer (juce::Graphics&, int width, int height, bool expanded, juce::DrawableButton& toggleButton,
                                  bool highlighted, ExpandableContainer&) override;
    void drawDataTableRowBackground (juce::Graphics&, int rowNumber, bool rowIsSelected, int lineWidth, DataTable&) override;
    void drawDataTableCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected, DataTable&) override;
    void drawOutline (juce::Graphics&, float lineThickness, OutlineComponent&) override;
    void drawDropdown (juce::Graphics&, int width, int height, Dropdown&) override;
    void drawToggleSwitch (juce::Graphics&, ToggleSwitch&, const juce::Rectangle<int>& thumbBounds) override;
    void drawPopup (juce::Graphics&, int width, int height, Popup&) override;

    /** The tooltip's text laid out in the house font. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

protected:
    /** The label's text in its font and text colour, fitted into its border area. */
    void drawLabelText (juce::Graphics&, juce::Label&, float alpha);

    struct RotaryColours
    {
        juce::Colour knob, track, pointer, value;
    };

    /** The rotary face shared by the revisions: knob, pointer, track ring and value arc, all
        scaled by the width. The value arc starts at the top (angle 0) when fromTop is set. */
    void drawRotaryFace (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                         float endAngle, float knobInset, float knobSize, const RotaryColours&, bool fromTop);

    /** A button's rounded rectangle, with square corners where it joins a neighbour. */
    static juce::Path connectedRoundedRectangle (juce::Button&, juce::Rectangle<float>, float radius);

    /** The outline of a button's background: its shape, and the colour and thickness it is stroked in. */
    struct ButtonFrame
    {
        juce::Path shape;
        juce::Colour outline;
        float thickness;
    };

    /** The framed background of the first two revisions: the frame the revision makes from the
        button's on and off colours and its width and height less one pixel (nothing is drawn when
        either is not positive), filled in the on colour while the button is toggled and the off
        colour otherwise, then stroked. */
    void drawButtonFrame (juce::Graphics&, juce::Button&,
                          const std::function<ButtonFrame (juce::Colour on, juce::Colour off, float width, float height)>& frameFor);

    /** Button text in the classic layout: indents from the corner size, centred, two lines. */
    static void drawButtonTextInClassicLayout (juce::Graphics&, juce::TextButton&, const juce::Font&);

    /** The pop-up item pieces the revisions share: the sub-menu arrow taken from the right of r
        and the shortcut text drawn into r. */
    void drawSubMenuArrow (juce::Graphics&, juce::Rectangle<int>& r);
    static void drawMenuShortcut (juce::Graphics&, const juce::Font&, juce::Rectangle<int> r, const juce::String& text);

    /** A tooltip's text laid out with balanced lines, and the tooltip placed beside the mouse. */
    static juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour, const juce::Font&, juce::Justification);
    void drawTooltipFrame (juce::Graphics&, int width, int height);
    static juce::Rectangle<int> placeTooltip (const juce::TextLayout&, int widthPadding, juce::Point<int> screenPos,
                                              juce::Rectangle<int> parentArea);

    /** Whether a pointer is pressing on the slider (any touch or pen counts while over it). */
    static bool isPressed (juce::Slider&);

    /** The dimmed overlay and the framed box of a pop-up, without its header band. */
    void drawPopupBox (juce::Graphics&, Popup&);

    /** Shared by every instance and by library widgets that take their default from it. */
    static inline juce::Colour accentColour { defaultAccentArgb };

    juce::SortedSet<int> accentColourIds;

private:
    juce::Typeface::Ptr regularTypeface, boldTypeface;
};

/** A round title-bar button drawing a shape in the window's background colour. */
class KorvaneDocumentWindowButton : public juce::Button
{
public:
    KorvaneDocumentWindowButton (const juce::String& name, juce::Colour colour, const juce::Path& normalShape,
                                 const juce::Path& toggledShape);

    juce::Colour getColour() const noexcept { return colour; }
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Colour colour;
    juce::Path normalShape, toggledShape;
};
} // namespace zuvo
