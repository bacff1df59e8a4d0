/*
 * Lays an editable number label over a rotary slider and keeps the two in step. A change of the
 * slider's value rewrites the label silently, while committed typing is parsed, fitted to the
 * range and set on the slider as a complete drag gesture. The label ignores the mouse, so the
 * slider receives the clicks and hands the mouse-up on to it. Editor events go through the slider
 * to optional callbacks. Also here are a slider that steps by clicks and a label for typing
 * numbers.
 */
namespace zuvo
{
TextBoxSlider::ValueBox::ValueBox (TextBoxSlider& ownerToUse, const juce::String& name)
    : juce::Label (name, {}), owner (&ownerToUse)
{
}

// The box owns the filter because its editors only borrow it. An empty string lifts the limit on
// characters, but maxInputLength still applies.
void TextBoxSlider::ValueBox::setInputRestriction (const juce::String& allowedCharacters)
{
    inputFilter = std::make_unique<juce::TextEditor::LengthAndCharacterRestriction> (maxInputLength, allowedCharacters);
}

void TextBoxSlider::ValueBox::mouseUp (const juce::MouseEvent& event)
{
    // The box lets clicks through to the slider, which hands its mouse-up on; JUCE's own check
    // would find the click outside a box that ignores clicks, so the conditions are tested here.
    if (isEditableOnSingleClick() && isEnabled() && ! event.mouseWasDraggedSinceMouseDown()
        && ! event.mods.isAltDown() && ! event.mods.isRightButtonDown() && ! event.mods.isPopupMenu())
        showEditor();
}

juce::TextEditor* TextBoxSlider::ValueBox::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();

    // With a border set, the editor takes it over and drops its own indents, so that the text does
    // not shift when editing starts.
    if (! getBorderSize().isEmpty())
    {
        editor->setBorder (getBorderSize());
        editor->setIndents (0, 0);
    }

    editor->setJustification (getJustificationType());
    // Passing false leaves ownership with the box, which hands the same filter to its next editor.
    editor->setInputFilter (inputFilter.get(), false);
    editor->addListener (owner);
    return editor;
}

void TextBoxSlider::ValueBox::editorAboutToBeHidden (juce::TextEditor* editor)
{
    editor->removeListener (owner);

    if (owner->onEditorHidden)
        owner->onEditorHidden (*editor);
}

// In this and the next two handlers the owner is told first, while the editor is still open; the
// juce::Label handler may close it.
void TextBoxSlider::ValueBox::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    owner->textEditorReturnKeyPressed (editor);
    juce::Label::textEditorReturnKeyPressed (editor);
}

void TextBoxSlider::ValueBox::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    owner->textEditorEscapeKeyPressed (editor);
    juce::Label::textEditorEscapeKeyPressed (editor);
}

void TextBoxSlider::ValueBox::textEditorFocusLost (juce::TextEditor& editor)
{
    owner->textEditorFocusLost (editor);
    juce::Label::textEditorFocusLost (editor);
}

void TextBoxSlider::ValueBox::textWasEdited()
{
    if (! isEnabled() || ! editingApplies)
        return;

    // JUCE's default number parsing expects a decimal point, so a typed comma is converted before
    // the slider reads the text.
    auto text = getText();
    if (allowComma)
        text = text.replaceCharacter (',', '.');

    // Compared as the slider would store it (limited to the range and its interval), so a value
    // that lands on the current one only restores the text.
    const auto snapped = owner->snapValue (owner->getValueFromText (text), juce::Slider::notDragging);
    const auto interval = owner->getInterval();
    const auto minimum = owner->getMinimum();
    // With a range of 0 to 10 and an interval of 0.5, 3.3 becomes 3.5. Rounding can pass the
    // maximum, so the limit comes last: with 0 to 11 in steps of 3, 11 rounds to 12 and is brought
    // back to 11. An interval of 0 means no grid.
    const auto onGrid = interval > 0.0 ? minimum + interval * std::round ((snapped - minimum) / interval) : snapped;
    const auto newValue = juce::jlimit (minimum, owner->getMaximum(), onGrid);

    if (juce::approximatelyEqual (newValue, owner->getValue()))
    {
        owner->refreshValueBox(); // restores the formatted value over what was typed
        return;
    }

    owner->setValueAsGesture (newValue);
}

//==============================================================================
TextBoxSlider::TextBoxSlider (const juce::String& name)
    : juce::Slider (name + "_TextBoxSlider")
{
    // Must come first, since the setup below uses the box without checking for null.
    valueBox = std::make_unique<ValueBox> (*this, name + "_TextBoxSlider_ValueBox");
    // Clicks pass through to the slider, so dragging also works on top of the number.
    valueBox->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*valueBox);

    // The built-in text box is switched off because ValueBox takes its place.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);

    autoRestriction = true;
    rebuildAutomaticRestriction();
    valueBox->setAllowComma (true);
    rebuildAutomaticRestriction();

    setNumDecimalPlacesToDisplay (3);
    refreshValueBox();
}

TextBoxSlider::~TextBoxSlider()
{
    valueBox.reset();
}

void TextBoxSlider::rebuildAutomaticRestriction()
{
    valueBox->setInputRestriction (juce::String (numberCharacters) + (valueBox->isCommaAllowed() ? "," : ""));
    autoRestriction = true;
}

// A restriction set by the caller is left alone; it then decides whether a comma can be typed at
// all.
void TextBoxSlider::allowDecimalComma()
{
    valueBox->setAllowComma (true);
    if (autoRestriction)
        rebuildAutomaticRestriction();
}

void TextBoxSlider::setInputRestriction (const juce::String& allowedCharacters)
{
    valueBox->setInputRestriction (allowedCharacters);
    autoRestriction = false;
}

// Counts as a caller's own restriction, so allowDecimalComma() will not bring the automatic one
// back.
void TextBoxSlider::clearInputRestriction()
{
    setInputRestriction ({});
}

void TextBoxSlider::setValueBoxJustification (juce::Justification justification)
{
    valueBox->setJustificationType (justification);
}

void TextBoxSlider::setEditableOnSingleClick()
{
    // Opens on a single click, not on a double click, which is used to reset the value. Losing
    // focus keeps what was typed.
    valueBox->setEditable (true, false, false);
    valueBox->setWantsKeyboardFocus (true);
    valueBox->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
}

// Fitting the value to a new range need not send a change message, so the text is refreshed here
// instead of relying on valueChanged().
void TextBoxSlider::setRange (double newMinimum, double newMaximum, double newInterval)
{
    juce::Slider::setRange (newMinimum, newMaximum, newInterval);
    refreshValueBox();
}

void TextBoxSlider::setNormalisableRange (juce::NormalisableRange<double> newRange)
{
    juce::Slider::setNormalisableRange (newRange);
    refreshValueBox();
}

// A textFromValue callback takes precedence over the slider's own formatting. The text is set
// without notification because it only mirrors the value; juce::Label::setText() also closes an
// open editor and discards its contents.
void TextBoxSlider::refreshValueBox()
{
    if (valueBox == nullptr)
        return;

    const auto value = getValue();
    valueBox->setText (textFromValue ? textFromValue (value) : getTextFromValue (value), juce::dontSendNotification);
}

bool TextBoxSlider::isValueBoxEnabled() const
{
    return valueBox->isEnabled();
}

// The scoped object reports a drag start and a drag end around the change. The notification is
// synchronous so that listeners get the new value between the two.
void TextBoxSlider::setValueAsGesture (double newValue)
{
    const ScopedDragNotification drag (*this);
    setValue (newValue, juce::sendNotificationSync);
}

// A return value outside the current range is ignored, not limited to it.
void TextBoxSlider::returnToDoubleClickValue()
{
    if (! isEnabled() || ! isDoubleClickReturnEnabled() || getSliderStyle() == juce::Slider::IncDecButtons)
        return;

    const auto target = getDoubleClickReturnValue();
    if (target < getMinimum() || target > getMaximum())
        return;

    setValueAsGesture (target);
}

// Alt-click resets the value without starting a drag, and Ctrl+Alt does nothing. Events that began
// on another component are ignored.
void TextBoxSlider::mouseDown (const juce::MouseEvent& event)
{
    if (! isValueBoxEnabled() || (event.mods.isCtrlDown() && event.mods.isAltDown()) || event.eventComponent != this)
        return;

    if (! event.mods.isAltDown())
    {
        juce::Slider::mouseDown (event);
        return;
    }

    returnToDoubleClickValue();
}

void TextBoxSlider::mouseUp (const juce::MouseEvent& event)
{
    // The slider finishes its drag before the box, given the event in its own coordinates, decides
    // whether to open the editor.
    juce::Slider::mouseUp (event);
    valueBox->mouseUp (event.getEventRelativeTo (valueBox.get()));
}

void TextBoxSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! isValueBoxEnabled() || (event.mods.isCtrlDown() && event.mods.isAltDown()) || event.eventComponent != this)
        return;

    returnToDoubleClickValue();
    // With single-click editing the first click has already opened the editor. It is closed with
    // its contents discarded, so that they cannot overwrite the value just restored.
    valueBox->hideEditor (true);
}

void TextBoxSlider::resized()
{
    juce::Slider::resized();
    valueBox->setBounds (getLocalBounds());
}

void TextBoxSlider::colourChanged()
{
    juce::Slider::colourChanged();
    // Colours set on the slider reach the box this way, so callers can style the text through the
    // slider.
    copyAllExplicitColoursTo (*valueBox);
}

void TextBoxSlider::valueChanged()
{
    refreshValueBox();
}

void TextBoxSlider::textEditorTextChanged (juce::TextEditor& editor)
{
    if (onTextChanged)
        onTextChanged (editor);
}

void TextBoxSlider::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (onReturnKey)
        onReturnKey (editor);
}

void TextBoxSlider::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (onEscapeKey)
        onEscapeKey (editor);
}

void TextBoxSlider::textEditorFocusLost (juce::TextEditor& editor)
{
    if (onFocusLost)
        onFocusLost (editor);
}

//==============================================================================
ClickToggleSlider::ClickToggleSlider (const juce::String& name, double stepToUse)
    : TextBoxSlider (name), step (stepToUse)
{
    setTextBoxIsEditable (false);
}

// Does not call the base handler, so a click steps the value and never opens the editor.
void ClickToggleSlider::mouseUp (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const bool right = event.mods.isRightButtonDown();
    // With both buttons held, the right one wins.
    const bool left = event.mods.isLeftButtonDown() && ! right;

    if ((! left && ! right) || (left && ignoreLeftClicks) || (right && ignoreRightClicks))
        return;

    const ScopedDragNotification drag (*this);
    // A negative step means the slider's own interval is used; a step of 0 is taken as it is and
    // leaves the value unchanged.
    const auto stepSize = step < 0.0 ? getInterval() : step;
    auto value = getValue();

    if (left)
    {
        value += stepSize;
        // Passing an end jumps to the other one and drops the remainder: with 0 to 10 in steps of
        // 4, a left click at 8 gives 12 and so 0, and a right click at 0 gives 10.
        if (value > getMaximum())
            value = getMinimum();
    }
    else
    {
        value -= stepSize;
        if (value < getMinimum())
            value = getMaximum();
    }

    setValue (value, juce::sendNotificationSync);
}

//==============================================================================
void NumericalLabel::editorShown (juce::TextEditor* editor)
{
    // A length of 0 means no limit. The comma is accepted here because textWasChanged() turns it
    // into a point.
    editor->setInputRestrictions (0, "-0123456789,.");
}

// Turns "1,5" into "1.5". Setting a different text calls this method again, but by then no comma
// is left and the equal text ends the recursion.
void NumericalLabel::textWasChanged()
{
    const auto text = getText();
    setText (text.replaceCharacter (',', '.'), juce::dontSendNotification);
}
} // namespace zuvo
