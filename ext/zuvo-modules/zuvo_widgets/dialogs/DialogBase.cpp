/*
 * Places a popup's title, message, text field and buttons at fractions of the dialog's size and
 * derives the button colours from one box colour. The layout happens in resized, the default
 * colours are applied when the dialog gains a parent, and a change of the message text comes back
 * through the label listener to refit its font. The dialog font feeds the label heights, but
 * setting it only stores it, so it takes effect at the next resized.
 */
namespace zuvo
{
DialogBase::DialogBase (const juce::String& name, int maxLines)
    : Popup (name), maxMessageLines (maxLines)
{
    for (auto* label : { titleLabel.get(), messageLabel.get() })
    {
        label->setBorderSize (juce::BorderSize<int> (0));
        // A scale of 1 stops the label from squeezing its text sideways; fitting a long message is
        // left to updateMessageFont.
        label->setMinimumHorizontalScale (1.0f);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
    }
    // Only text changes that notify listeners refit the font at once; a silent setText waits for
    // the next resized.
    messageLabel->addListener (this);

    acceptButton->setButtonText ("okay");
    cancelButton->setButtonText ("cancel");
    textEditor->setVisible (false);
    setAlwaysOnTop (false);
}

DialogBase::~DialogBase()
{
    // The label belongs to the base class and outlives this part of the object, so it must not
    // keep a pointer to the listener.
    messageLabel->removeListener (this);
}

void DialogBase::mouseDown (const juce::MouseEvent& event)
{
    // With the flag off, no press on the dialog reaches Popup, whether inside or outside the box.
    if (closeOnOutsideClick)
        Popup::mouseDown (event);
}

void DialogBase::parentHierarchyChanged()
{
    // JUCE also calls this on removal from a parent, where there is nothing to colour. Waiting for
    // a parent matters because the look-and-feel is inherited from it.
    if (getParentComponent() != nullptr)
        applyDefaultColours();
}

void DialogBase::setAccentColour (juce::Colour colour)
{
    titleLabel->setColour (juce::Label::textColourId, colour);
    textEditor->setColour (juce::TextEditor::highlightColourId, colour);
    for (auto* button : { cancelButton.get(), acceptButton.get(), extraButton.get() })
        button->setColour (juce::TextButton::buttonOnColourId, colour);
    setColour (outlineColourId, colour);
}

// The dialog's own button and text colours are set only if absent, so values a caller chose
// survive, as do those from an earlier run. The label and text field colours are overwritten each
// time.
void DialogBase::applyDefaultColours()
{
    // A look-and-feel that draws no popups may not know the box colour; asking it anyway would
    // trip JUCE's missing-colour check.
    if (! isColourSpecified (juce::TextButton::buttonColourId))
        setColour (juce::TextButton::buttonColourId,
                   isColourSpecified (boxColourId) || getLookAndFeel().isColourSpecified (boxColourId) ? findColour (boxColourId)
                                                                                                     : juce::Colours::black);
    if (! isColourSpecified (juce::TextButton::textColourOffId))
        setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    titleLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    messageLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    messageLabel->setColour (juce::Label::textColourId, juce::Colours::white);

    textEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    for (auto id : { juce::TextEditor::outlineColourId, juce::TextEditor::shadowColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::backgroundColourId })
        textEditor->setColour (id, juce::Colours::transparentBlack);

    // Child components do not inherit colours by default, so the dialog's two colours are copied
    // to each button.
    const auto buttonColour = findColour (juce::TextButton::buttonColourId);
    const auto textColour = findColour (juce::TextButton::textColourOffId);
    for (auto* button : { cancelButton.get(), acceptButton.get(), extraButton.get() })
    {
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::textColourOffId, textColour);
    }
}

void DialogBase::labelTextChanged (juce::Label* label)
{
    // The title's font is the unshrunk reference; starting from the message's own font would
    // shrink it again with each change.
    if (label == messageLabel.get())
        updateMessageFont (titleLabel->getFont());
}

void DialogBase::updateMessageFont (const juce::Font& font)
{
    const int lines = messageLabel->getText().retainCharacters ("\n").length() + 1;
    // Only line breaks in the text count, not wrapped lines. With room for 2 lines and a font
    // height of 20, a message of 4 lines gets 20 * 2 / 4 = 10, while one of 1 or 2 lines keeps 20.
    const auto height = font.getHeight() * (float) maxMessageLines / (float) juce::jmax (lines, maxMessageLines);
    messageLabel->setFont (font.withHeight (height));
}

void DialogBase::setRelativeCentre (juce::Component& child, float x, float y)
{
    // The child needs its final size first, because centring works out the top left corner from
    // the current size.
    child.setCentrePosition (juce::roundToInt (x * (float) getWidth()), juce::roundToInt (y * (float) getHeight()));
}

void DialogBase::resized()
{
    // The base layout runs first so that the positions set below win.
    Popup::resized();

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto boxWidth = 0.4822f * width;
    const auto boxHeight = 0.3306f * height;
    // The box is centred: at a width of 1000 it is 482.2 wide and starts at 500 - 241.1 = 258.9.
    boxBounds = { width / 2.0f - boxWidth / 2.0f, height / 2.0f - boxHeight / 2.0f, boxWidth, boxHeight };

    const juce::Point<int> buttonSize (juce::roundToInt (0.11562f * width), juce::roundToInt (0.04773f * height));
    for (auto* button : { cancelButton.get(), acceptButton.get(), extraButton.get() })
    {
        button->setSize (buttonSize.x, buttonSize.y);
        button->getProperties().set ("fontHeight", dialogFont.getHeight());
    }

    if (acceptButton->isVisible() && cancelButton->isVisible())
    {
        setRelativeCentre (*cancelButton, 0.43552f, 0.5926f);
        setRelativeCentre (*acceptButton, 0.5666f, 0.5926f);
        setRelativeCentre (*extraButton, 0.5f, 0.5926f);

        // The text field spans the outer edges of the two buttons, whichever of them is on the
        // left. At a width of 1000 that is from 378 to 625, so 247 wide.
        const auto left = juce::jmin (cancelButton->getX(), acceptButton->getX());
        const auto right = juce::jmax (cancelButton->getRight(), acceptButton->getRight());
        textEditor->setBounds (left, textEditor->getY(), juce::jmax (0, right - left), textEditor->getHeight());
    }
    else
    {
        // At most one of these two is visible here, so both can take the middle.
        setRelativeCentre (*cancelButton, 0.5f, 0.5926f);
        setRelativeCentre (*acceptButton, 0.5f, 0.5926f);
    }

    titleLabel->setSize ((int) boxWidth, (int) std::ceil (dialogFont.getHeight()));
    setRelativeCentre (*titleLabel, 0.5f, 0.3946f);
    titleLabel->setFont (dialogFont);

    // The message gets room for maxMessageLines title lines: a font height of 20.5 gives a title
    // height of 21 and, for 3 lines, a message height of 63.
    messageLabel->setSize (titleLabel->getWidth(), maxMessageLines * titleLabel->getHeight());
    setRelativeCentre (*messageLabel, 0.5f, 0.485f);
    updateMessageFont (dialogFont);

    if (! messageLabel->isVisible())
    {
        setRelativeCentre (*textEditor, 0.5f, 0.48f);
    }
    else if (textEditor->isVisible())
    {
        // The message ends where the text field begins, and bottom justification keeps a short
        // message next to the field.
        messageLabel->setTopLeftPosition (messageLabel->getX(), textEditor->getY() - messageLabel->getHeight());
        messageLabel->setJustificationType (juce::Justification::centredBottom);
    }

    // TextEditor::setFont would affect only text entered later; this call also changes the text
    // already there.
    textEditor->applyFontToAllText (dialogFont);
}
} // namespace zuvo
