#pragma once

namespace zuvo
{
/** A styled text that wraps to the visible width and scrolls vertically. */
class ScrollableTextArea : public juce::Viewport
{
public:
    class Body : public juce::Component
    {
    public:
        explicit Body (const juce::AttributedString& textToShow) : text (textToShow) {}

        void paint (juce::Graphics&) override;
        void resized() override;

        const juce::AttributedString& getText() const noexcept { return text; }

        /** Replaces the text and lays it out at once at the current width. The layout is made
            only here and when the width changes: a text stored without it would keep showing
            the text laid out before. */
        void setText (const juce::AttributedString& newText);

        /** The text as last laid out: what paint draws. */
        juce::TextLayout layout;
        juce::BorderSize<int> margins;
        bool balancedLineLengths = false;

    private:
        juce::AttributedString text;
    };

    explicit ScrollableTextArea (const juce::AttributedString& text);
    ~ScrollableTextArea() override;

    /** Plain word wrapping instead of balanced line lengths. */
    void usePlainWrapping();

    Body& getBody() noexcept { return *body; }

    /** Replaces the body's text, lays it out and fits it to the visible width, which a scroll
        bar that the new text brings in or makes unneeded changes. */
    void setText (const juce::AttributedString& text);

    void resized() override;

private:
    /** Gives the body the visible width, once more when its new height changed the scroll bar. */
    void fitBodyToView();

    std::unique_ptr<Body> body;
};
} // namespace zuvo
