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

        juce::TextLayout layout;
        juce::AttributedString text;
        juce::BorderSize<int> margins;
        bool balancedLineLengths = false;
    };

    explicit ScrollableTextArea (const juce::AttributedString& text);
    ~ScrollableTextArea() override;

    /** Plain word wrapping instead of balanced line lengths. */
    void usePlainWrapping();

    Body& getBody() noexcept { return *body; }

    void resized() override;

private:
    std::unique_ptr<Body> body;
};
} // namespace zuvo
