#pragma once

namespace zuvo
{
/** A slider that looks like a text box: a label child covering it shows the value. Vertical
    drags change the value; with setEditableOnSingleClick a click opens an editor for typing a
    value (a decimal comma is read as a point). Alt-click returns to the double-click value.
    Message thread only. */
class TextBoxSlider : public juce::Slider,
                      public juce::TextEditor::Listener
{
public:
    /** The label that shows and edits the value. */
    class ValueBox : public juce::Label
    {
    public:
        ValueBox (TextBoxSlider& owner, const juce::String& name);

        void setInputRestriction (const juce::String& allowedCharacters);
        void clearInputRestriction() { setInputRestriction ({}); }
        void setEditingApplies (bool shouldApply) noexcept { editingApplies = shouldApply; }
        void setAllowComma (bool shouldAllow) noexcept { allowComma = shouldAllow; }
        bool isCommaAllowed() const noexcept { return allowComma; }

        void mouseUp (const juce::MouseEvent&) override;

    protected:
        juce::TextEditor* createEditorComponent() override;
        void textWasEdited() override;
        void editorAboutToBeHidden (juce::TextEditor*) override;
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

    private:
        bool editingApplies = true;
        bool allowComma = false;
        TextBoxSlider* owner;
        std::unique_ptr<juce::TextEditor::LengthAndCharacterRestriction> inputFilter;

        friend class TextBoxSlider;
    };

    /** The characters a value may be typed with (a comma is added while commas are allowed). */
    static constexpr const char* numberCharacters = "0123456789.+-ek";
    static constexpr int maxInputLength = 12;

    explicit TextBoxSlider (const juce::String& name);
    ~TextBoxSlider() override;

    void allowDecimalComma();
    bool isDecimalCommaAllowed() const noexcept { return valueBox->isCommaAllowed(); }
    void setInputRestriction (const juce::String& allowedCharacters);
    void clearInputRestriction();
    void setEditingApplies (bool shouldApply) { valueBox->setEditingApplies (shouldApply); }
    void setValueBoxJustification (juce::Justification justification);
    void setEditableOnSingleClick();

    /** juce::Slider has no hook for range changes; these refresh the value box after them. */
    void setRange (double newMinimum, double newMaximum, double newInterval = 0);
    void setNormalisableRange (juce::NormalisableRange<double> newRange);

    ValueBox& getValueBox() noexcept { return *valueBox; }

    /** Rewrites the value box from the current value. */
    void refreshValueBox();

    std::function<juce::String (double)> textFromValue;
    std::function<void (juce::TextEditor&)> onTextChanged;
    std::function<void (juce::TextEditor&)> onReturnKey;
    std::function<void (juce::TextEditor&)> onEscapeKey;
    std::function<void (juce::TextEditor&)> onFocusLost;
    std::function<void (juce::TextEditor&)> onEditorHidden;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void colourChanged() override;
    void valueChanged() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

protected:
    /** Whether the value box and all its ancestors are enabled. */
    bool isValueBoxEnabled() const;
    /** The double-click return, as an Alt-click or a double-click asks for it. */
    void returnToDoubleClickValue();
    /** Sets the value as a user gesture: drag start, synchronous notification, drag end. */
    void setValueAsGesture (double newValue);

private:
    void rebuildAutomaticRestriction();

    bool autoRestriction = false;
    std::unique_ptr<ValueBox> valueBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBoxSlider)
};

/** A text-box slider stepped by clicks: left one step up, right one step down, wrapping to the
    other end of the range. Drags, double clicks and the wheel do nothing. */
class ClickToggleSlider : public TextBoxSlider
{
public:
    /** A negative step steps by the slider's interval. */
    ClickToggleSlider (const juce::String& name, double step);

    void setIgnoreLeftClicks (bool shouldIgnore) noexcept { ignoreLeftClicks = shouldIgnore; }
    void setIgnoreRightClicks (bool shouldIgnore) noexcept { ignoreRightClicks = shouldIgnore; }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool ignoreLeftClicks = false;
    bool ignoreRightClicks = false;
    double step;
};

/** A label for numbers: while edited only digits, signs and decimal separators can be typed, and
    a decimal comma becomes a point. */
class NumericalLabel : public juce::Label
{
public:
    NumericalLabel (const juce::String& name, const juce::String& text) : juce::Label (name, text) {}

protected:
    void textWasChanged() override;
    void editorShown (juce::TextEditor*) override;
};
} // namespace zuvo
