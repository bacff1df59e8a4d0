#pragma once

namespace zuvo
{
/** A tooltip window that shows one category of the library's tooltips (1 by default) and lays its
    text out through the look-and-feel, wrapping at a width that follows its parent's size. */
class TooltipWindow : public juce::TooltipWindow
{
public:
    /** What a look-and-feel implements to lay out and cache tooltip texts. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** A height limit of 0 or less means unlimited. */
        virtual juce::TextLayout createTooltipLayout (const juce::String& text, float maxWidth, float maxHeight) = 0;

        /** The area of the tooltip window's parent; returns the new width limit. */
        virtual float setTooltipArea (juce::Rectangle<float> area) = 0;

        /** The cached layout of the text, made on first use. */
        const juce::TextLayout& getTooltipLayout (const juce::String& text);

    protected:
        std::map<juce::int64, juce::TextLayout> tooltipLayoutCache;
        float tooltipMaxWidth = 200.0f;
        float tooltipMaxHeight = -1.0f;
    };

    explicit TooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears = 700);

    /** The category shown; one that no client fills hides every tip. */
    int category = 1;

    /** Empty unless this process (or the host embedding it) is in front, no mouse button is held
        and the component is not blocked by a modal one; then getCategoryTip. */
    juce::String getTipFor (juce::Component&) override;

    /** The text of the shown category: a library client's category text, a plain JUCE client's
        tooltip only for category 1, else nothing. */
    juce::String getCategoryTip (juce::Component&) const;
    void lookAndFeelChanged() override;
    void parentSizeChanged() override;
    void colourChanged() override;

private:
    void updateOpacity();
};
} // namespace zuvo
