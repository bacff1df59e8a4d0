/*
 * Runs a message box that covers its parent. The constructor builds the children once, resized
 * places them by fractions of the popup's size, and show stretches the popup over the parent and
 * takes the focus. Clicks, the return and escape keys and a press outside the box lead to accept,
 * cancel or selectExtra. These store the result, run their own callback and then call close, which
 * runs onClose, queues the action message and hides the popup. Closing deletes nothing, so the
 * same popup can be shown again.
 */
namespace zuvo
{
Popup::Popup (const juce::String& name)
    : juce::Component (name), popupName (name)
{
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);

    titleLabel = std::make_unique<juce::Label> ("popup title", TRANS ("popup title"));
    messageLabel = std::make_unique<juce::Label> ("popup text", TRANS ("popup message, e.g. warning"));
    titleLabel->setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel->setJustificationType (juce::Justification::centred);
    messageLabel->setFont (juce::Font (15.0f, juce::Font::plain));
    messageLabel->setJustificationType (juce::Justification::centredLeft);

    for (auto* label : { titleLabel.get(), messageLabel.get() })
    {
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*label);
    }
    titleLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    messageLabel->setColour (juce::Label::textColourId, juce::Colours::black);

    cancelButton = std::make_unique<juce::TextButton> ("cancel button");
    cancelButton->setButtonText (TRANS ("cancel"));
    acceptButton = std::make_unique<juce::TextButton> ("accept button");
    acceptButton->setButtonText (TRANS ("ok"));
    extraButton = std::make_unique<juce::TextButton> ("extra button");
    extraButton->setButtonText (TRANS ("extra"));

    for (auto* button : { cancelButton.get(), acceptButton.get(), extraButton.get() })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::black);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        button->addListener (this);
        addChildComponent (*button);
    }
    cancelButton->setVisible (true);
    acceptButton->setVisible (true);

    textEditor = std::make_unique<juce::TextEditor> ("text editor");
    textEditor->setMultiLine (false, false);
    textEditor->setReadOnly (false);
    textEditor->setReturnKeyStartsNewLine (false);
    textEditor->setScrollbarsShown (false);
    textEditor->setCaretVisible (true);
    textEditor->setPopupMenuEnabled (false);
    textEditor->setText ({}, false);
    textEditor->setSelectAllWhenFocused (true);
    textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colours::black);
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    textEditor->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    textEditor->addListener (this);
    textEditor->setEnabled (false);
    addChildComponent (*textEditor);

    // Must stay last: the change of size calls resized, which dereferences the labels, buttons and
    // text field made above.
    setSize (10, 10);
}

Popup::~Popup()
{
    // A child of ours may hold the focus; JUCE would otherwise hand it to a dying component.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();

    titleLabel.reset();
    messageLabel.reset();
    cancelButton.reset();
    acceptButton.reset();
    extraButton.reset();
    textEditor.reset();
}

void Popup::show()
{
    setVisible (true);
    toFront (true);

    // The parent's own area: its position in its parent would offset a parent that is not at the
    // origin of its own parent.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    // close switches this off, so it has to be switched on again before the focus is taken.
    setWantsKeyboardFocus (true);

    // A component takes the focus only while it is showing, which also needs visible ancestors;
    // under a hidden parent neither branch runs.
    if (textEditor->isVisible() && textEditor->isShowing())
        textEditor->grabKeyboardFocus();
    else if (isShowing())
        grabKeyboardFocus();
}

void Popup::accept()
{
    // Stored before the callback, so that onAccept can already read it through getResult. The
    // callback must leave the popup alive, because close still uses its members; cancel and
    // selectExtra follow the same order.
    result = accepted;
    if (onAccept)
        onAccept();
    close();
}

void Popup::cancel()
{
    result = cancelled;
    if (onCancel)
        onCancel();
    close();
}

void Popup::selectExtra()
{
    result = extraSelected;
    if (onExtra)
        onExtra();
    close();
}

// Called directly, it leaves the result at its last value, which is cancelled for a popup that was
// never answered. onClose runs while the popup is still visible. A popup named "save" sends
// "saveClosed"; JUCE posts the message, so listeners get it after this method has returned.
void Popup::close()
{
    if (onClose)
        onClose();
    sendActionMessage (popupName + "Closed");
    setVisible (false);
    setWantsKeyboardFocus (false);
}

void Popup::setTitle (const juce::String& text)   { titleLabel->setText (text, juce::sendNotificationSync); }
void Popup::setMessage (const juce::String& text) { messageLabel->setText (text, juce::sendNotificationSync); }
void Popup::setAcceptButtonText (const juce::String& text) { acceptButton->setButtonText (text); }
void Popup::setCancelButtonText (const juce::String& text) { cancelButton->setButtonText (text); }
void Popup::setExtraButtonText (const juce::String& text)  { extraButton->setButtonText (text); }

juce::String Popup::getEditorText() const
{
    return textEditor != nullptr ? textEditor->getText() : juce::String();
}

void Popup::setExtraButtonVisible (bool shouldBeVisible)  { extraButton->setVisible (shouldBeVisible); }
void Popup::setCancelButtonVisible (bool shouldBeVisible) { cancelButton->setVisible (shouldBeVisible); }

void Popup::setTextEditorVisible (bool shouldBeVisible)
{
    textEditor->setVisible (shouldBeVisible);
    textEditor->setEnabled (shouldBeVisible);
    // The field overlaps the lower half of the message label: at a height of 1000 the label runs
    // from about 420 to 580 and the field from 500 to 550. Top alignment keeps a short message
    // above it.
    messageLabel->setJustificationType (shouldBeVisible ? juce::Justification::topLeft : juce::Justification::centredLeft);
}

void Popup::setEditorText (const juce::String& text)
{
    textEditor->setText (text, false);
    if (textEditor->isVisible() && textEditor->isShowing())
        textEditor->grabKeyboardFocus();
}

void Popup::buttonClicked (juce::Button* button)
{
    if (button == cancelButton.get())
        cancel();
    else if (button == acceptButton.get())
        accept();
    else if (button == extraButton.get())
        selectExtra();
}

// While the text field has the focus it handles return and escape itself and reports them to these
// two listener methods, so keyPressed serves the other cases.
void Popup::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == textEditor.get())
        accept();
}

void Popup::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == textEditor.get())
        cancel();
}

bool Popup::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::escapeKey)
        return false;

    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain)
    {
        if (code == juce::KeyPress::returnKey)
            accept();
        else
            cancel();
    }

    // Return and escape with shift, ctrl or alt do nothing but still count as used, so they are
    // not passed on to the parent; other keys are, by the early return above.
    return true;
}

void Popup::mouseDown (const juce::MouseEvent& event)
{
    if (! boxBounds.contains (event.getPosition().toFloat()))
        cancel();
}

void Popup::paint (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawPopup (g, getWidth(), getHeight(), *this);
}

void Popup::colourChanged()
{
    repaint();
}

void Popup::setRelativeBounds (juce::Component& child, float x, float y, float w, float h)
{
    // In a popup of 1000 by 800 the accept button's 0.6067, 0.6, 0.07 and 0.0451 give 607, 480, 70
    // and 36.
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    child.setBounds (juce::Rectangle<float> (x * width, y * height, w * width, h * height).toNearestInt());
}

void Popup::resized()
{
    const auto height = (float) getHeight();
    // The lower limit keeps the font height above zero while the popup has no height; at 800 the
    // message font is 20 high and the title font 24.8.
    const auto messageFont = juce::Font ("Arial", juce::jlimit (0.1f, 10000.0f, 0.025f * height), juce::Font::plain);
    auto titleFont = juce::Font (juce::Font::getDefaultSansSerifFontName(), juce::jlimit (0.1f, 10000.0f, 0.031f * height), juce::Font::bold);

    titleLabel->setFont (titleFont);
    messageLabel->setFont (messageFont);
    textEditor->setFont (messageFont);
    // setFont covers only text added later, so text already in the field is changed here.
    textEditor->applyFontToAllText (messageFont);

    setRelativeBounds (*titleLabel, 0.3f, 0.3255f, 0.3967f, 0.0451f);
    setRelativeBounds (*messageLabel, 0.32f, 0.4196f, 0.36f, 0.1608f);
    setRelativeBounds (*cancelButton, 0.52f, 0.6f, 0.07f, 0.0451f);
    setRelativeBounds (*acceptButton, 0.6067f, 0.6f, 0.07f, 0.0451f);
    setRelativeBounds (*extraButton, 0.4324f, 0.6f, 0.07f, 0.0451f);
    setRelativeBounds (*textEditor, 0.3267f, 0.5f, 0.35f, 0.05f);

    const auto width = (float) getWidth();
    // mouseDown tests against this box. At 1000 by 800 it is 300, 257, 400 and 282, and each
    // resize overwrites changes made through getBoxBounds.
    boxBounds = { (float) juce::roundToInt (0.3f * width), (float) juce::roundToInt (0.3216f * height),
                  (float) juce::roundToInt (0.4f * width), (float) juce::roundToInt (0.3529f * height) };
}
} // namespace zuvo
