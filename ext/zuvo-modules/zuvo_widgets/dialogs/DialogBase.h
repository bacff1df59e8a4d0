#pragma once

namespace zuvo
{
/** A popup with its own layout: a centred box, an accent colour, default colours taken from the
    box colour, and a message font that shrinks when the message has more lines than fit. */
class DialogBase : public Popup,
                   public juce::Label::Listener
{
public:
    DialogBase (const juce::String& name, int maxMessageLines);
    ~DialogBase() override;

    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void resized() override;

    virtual void setAccentColour (juce::Colour colour);
    virtual void applyDefaultColours();

    void labelTextChanged (juce::Label*) override;

    /** The message label takes the font, scaled down by lines / maxMessageLines when the message
        has more lines than that. */
    void updateMessageFont (const juce::Font& font);

    void setCloseOnOutsideClick (bool shouldClose) noexcept { closeOnOutsideClick = shouldClose; }
    void setDialogFont (const juce::Font& font) { dialogFont = font; }
    const juce::Font& getDialogFont() const noexcept { return dialogFont; }
    int getMaxMessageLines() const noexcept { return maxMessageLines; }

protected:
    bool closeOnOutsideClick = true;
    int maxMessageLines;
    juce::Font dialogFont;

    /** Centres a child at fractions of this dialog's size. */
    void setRelativeCentre (juce::Component& child, float x, float y);
};
} // namespace zuvo
