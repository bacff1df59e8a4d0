#pragma once

namespace zuvo
{
/** The look-and-feel of product editors. Fonts come from a table of font ids whose heights are
    fixed fractions of the editor's height; buttons, scroll bars, rotary sliders and labels read
    per-component style properties (keys such as "button_textHoverColour" in the component's
    property set, colours as hexadecimal ARGB text), so a view restyles one widget by setting a
    key on it. It also draws the library's outline component, path buttons, toggle switch and
    tooltip window. Message thread only. */
class LookAndFeel : public juce::LookAndFeel_V4,
                    public OutlineComponent::LookAndFeelMethods,
                    public SinglePathButton::LookAndFeelMethods,
                    public ToggleSwitch::LookAndFeelMethods,
                    public TooltipWindow::LookAndFeelMethods
{
public:
    enum FontIds
    {
        headlineFontId   = 0x1000000,
        largeValueFontId = 0x1000001,
        smallTextFontId  = 0x1000002,
        titleFontId      = 0x1000003,
        tinyTextFontId   = 0x1000005
    };

    struct FontEntry
    {
        int id;
        juce::Font font;
    };

    /** The mixin of every library view: the look-and-feel in force where the view was built, and
        objects the view keeps alive with it. */
    class ComponentMethods
    {
    public:
        explicit ComponentMethods (juce::LookAndFeel& lookAndFeelInForce) : lookAndFeel (&lookAndFeelInForce) {}

        juce::LookAndFeel& getRecordedLookAndFeel() const noexcept { return *lookAndFeel; }

        /** The font of the recorded look-and-feel, or a default font when it is not a zuvo one. */
        juce::Font lookUpById (int fontId) const;

        template <typename T>
        T& keepOwned (std::unique_ptr<T> object)
        {
            auto& kept = *object;
            ownedObjects.push_back (std::shared_ptr<void> (std::move (object)));
            return kept;
        }

    private:
        juce::LookAndFeel* lookAndFeel;
        std::vector<std::shared_ptr<void>> ownedObjects;
    };

    /** Without a typeface the embedded Arimo Regular is used. */
    explicit LookAndFeel (juce::Typeface::Ptr typeface = nullptr);
    ~LookAndFeel() override;

    /** A copy of the font registered under the id, or a default font. */
    juce::Font lookUpById (int fontId) const;
    void setFont (int fontId, const juce::Font& font);

    /** The editor whose height sizes the fonts; set before the first updateFontSizes. */
    void setTopLevelComponent (juce::Component* component) noexcept { topLevelComponent = component; }
    juce::Component* getTopLevelComponent() const noexcept { return topLevelComponent; }

    const juce::Typeface::Ptr& getTypeface() const noexcept { return typeface; }
    const juce::String& getTypefaceName() const noexcept { return typefaceName; }
    const std::map<int, float>& getRelativeFontHeights() const noexcept { return relativeFontHeights; }

    /** Moves the label's text so that its baseline sits at the given y, and remembers it. */
    static void setLabelTextBaseline (juce::Label& label, int baseline);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override {}
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawOutline (juce::Graphics&, float lineThickness, OutlineComponent&) override;
    void drawPathButton (juce::Graphics&, const juce::Path&, SinglePathButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleSwitch (juce::Graphics&, ToggleSwitch&, const juce::Rectangle<int>& thumbBounds) override;
    juce::TextLayout createTooltipLayout (const juce::String& text, float maxWidth, float maxHeight) override;
    float setTooltipArea (juce::Rectangle<float> area) override;

    //==============================================================================
    virtual void resetFonts();
    virtual void updateFontSizes();
    virtual juce::Colour getButtonTextColour (juce::Button&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown);
    virtual float getButtonTextDownFactor() { return 0.3f; }
    virtual void drawButtonTextWithColour (juce::Graphics&, juce::TextButton&, juce::Colour);
    virtual juce::Colour getButtonBackgroundColour (juce::Button&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown);
    virtual juce::Colour getButtonOutlineColour (juce::Button&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown);
    virtual float getButtonHoverFactor() { return 0.4f; }
    virtual float getTooltipMaxWidthProportion() { return 0.42f; }
    virtual int getTooltipFontId() { return smallTextFontId; }
    virtual juce::Justification getTooltipJustification() { return juce::Justification::centredLeft; }

    //==============================================================================
    /** Style property helpers: a colour is read from hexadecimal ARGB text, as
        juce::String::toHexString writes it ("ff666666"; "0" is transparent black). */
    static bool hasProperty (const juce::Component&, const char* key);
    static juce::Colour getColourProperty (const juce::Component&, const char* key, juce::Colour defaultColour);
    static float getFloatProperty (const juce::Component&, const char* key, float defaultValue);
    static int getIntProperty (const juce::Component&, const char* key, int defaultValue);
    static bool getBoolProperty (const juce::Component&, const char* key, bool defaultValue);
    static void setColourProperty (juce::Component&, const char* key, juce::Colour colour);

    /** Darkening multiplies red, green and blue by the factor; lightening replaces each component
        c by 255 - (255 - c) x factor. Both truncate and keep alpha. */
    static juce::Colour darken (juce::Colour colour, float factor);
    static juce::Colour lighten (juce::Colour colour, float factor);

private:
    std::vector<FontEntry> fonts;
    std::map<int, float> relativeFontHeights;
    juce::Component* topLevelComponent = nullptr;
    juce::Typeface::Ptr typeface;
    juce::String typefaceName;
};
} // namespace zuvo
