#pragma once

namespace zuvo
{
/** A message box drawn over its parent: title, message, accept, cancel and an optional extra
    button, and an optional one-line text field. How it closed is kept in getResult and reported
    through the callbacks and the action message popupName + "Closed". Message thread only. */
class Popup : public juce::Component,
              public juce::ActionBroadcaster,
              public juce::TextEditor::Listener,
              public juce::Button::Listener
{
public:
    enum ColourIds
    {
        boxColourId = 0x2006001,
        overlayColourId = 0x2006002,
        outlineColourId = 0x2006003
    };

    enum Result
    {
        cancelled = 0,
        accepted = 1,
        extraSelected = 2
    };

    /** Implemented by look-and-feels that draw popups; without it a popup draws only its children. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawPopup (juce::Graphics&, int width, int height, Popup&) = 0;
    };

    explicit Popup (const juce::String& name);
    ~Popup() override;

    /** Shows the popup over the whole of its parent and gives it (or its text field) the focus. */
    void show();
    void accept();
    void cancel();
    void selectExtra();
    void close();

    void setTitle (const juce::String& text);
    void setMessage (const juce::String& text);
    void setAcceptButtonText (const juce::String& text);
    void setCancelButtonText (const juce::String& text);
    void setExtraButtonText (const juce::String& text);

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getMessageLabel() noexcept { return *messageLabel; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::TextButton& getAcceptButton() noexcept { return *acceptButton; }
    juce::TextButton& getExtraButton() noexcept { return *extraButton; }
    juce::TextEditor& getTextEditor() noexcept { return *textEditor; }
    juce::Rectangle<float>& getBoxBounds() noexcept { return boxBounds; }
    juce::String getEditorText() const;
    void setExtraButtonVisible (bool shouldBeVisible);
    void setCancelButtonVisible (bool shouldBeVisible);
    void setTextEditorVisible (bool shouldBeVisible);
    void setEditorText (const juce::String& text);

    int getResult() const noexcept { return result; }
    const juce::String& getPopupName() const noexcept { return popupName; }

    std::function<void()> onAccept;
    std::function<void()> onCancel;
    std::function<void()> onExtra;
    std::function<void()> onClose;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void colourChanged() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

protected:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> acceptButton;
    std::unique_ptr<juce::TextButton> extraButton;
    std::unique_ptr<juce::TextEditor> textEditor;
    juce::Rectangle<float> boxBounds;
    juce::String popupName;
    int result = cancelled;

    /** A child placed by fractions (x, y, width, height) of this component's size. */
    void setRelativeBounds (juce::Component& child, float x, float y, float w, float h);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Popup)
};
} // namespace zuvo
