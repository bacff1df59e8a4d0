/*
 * Shows a notification over a parent component as a title, a header, a scrolling message and a
 * button for each entry. A press runs performButtonAction, which stores a preference or opens a
 * link where the action asks for it, and then tells the hub to dismiss. The dialog listens to its
 * parent to keep covering it when it is resized. Closing can delete the dialog in the middle of a
 * press, which shapes the order of the steps.
 */
namespace zuvo
{
namespace
{
std::unique_ptr<juce::Label> makeCentredLabel (const juce::String& text)
{
    // The one-argument Label constructor sets only the component name, so the text is set
    // separately below.
    auto label = std::make_unique<juce::Label> (text);
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centred);
    label->setBorderSize (juce::BorderSize<int> (0));
    label->setText (text, juce::dontSendNotification);
    return label;
}
} // namespace

// The dialog neither adds itself to the parent nor sets its own bounds here. The parent must
// outlive it, because the destructor still calls the parent.
ModalNotificationDialog::ModalNotificationDialog (juce::Component& parent, const Notification& notificationToShow)
    : notification (notificationToShow), parentComponent (&parent)
{
    juce::AttributedString message;
    message.append (juce::String (notification.message), juce::Colours::white);
    message.setJustification (juce::Justification::centredTop);
    message.setWordWrap (juce::AttributedString::byWord);
    messageArea = std::make_unique<ScrollableTextArea> (message);
    // Only the vertical bar is allowed; word wrapping fits the text to the width.
    messageArea->setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (*messageArea);

    titleLabel = makeCentredLabel (juce::String (notification.title));
    addAndMakeVisible (*titleLabel);
    headerLabel = makeCentredLabel (juce::String (notification.header));
    addAndMakeVisible (*headerLabel);

    for (const auto& button : notification.buttons)
        addAndMakeVisible (createAndAssignButton (notification, button));

    parentComponent->addComponentListener (this);
}

ModalNotificationDialog::~ModalNotificationDialog()
{
    parentComponent->removeComponentListener (this);
    buttons.clear();
    titleLabel.reset();
    headerLabel.reset();
    messageArea.reset();
}

juce::TextButton* ModalNotificationDialog::createAndAssignButton (const Notification& shown, const Notification::Button& button)
{
    auto* textButton = buttons.add (new juce::TextButton (juce::String (button.text)));
    textButton->setButtonText (juce::String (button.text));
    // Key and button are captured by value, since the references passed in need not live until the
    // click.
    textButton->onClick = [key = shown.preferenceKey, button]
    {
        // The hub deletes this dialog (and so this function) while closing it: work on copies.
        const auto preferenceKey = key;
        const auto pressed = button;
        performButtonAction (preferenceKey, pressed);
    };
    return textButton;
}

Notification ModalNotificationDialog::makeLinkErrorNotification (const juce::String& address, const juce::String& reason)
{
    Notification error;
    error.title = "Error";
    // With the reason "the address has no host" the message ends in "in default browser: the
    // address has no host."; without one it ends in a plain full stop.
    error.message = ("Could not launch " + address + " in default browser"
                     + (reason.isNotEmpty() ? ": " + reason + "." : juce::String ("."))).toStdString();
    // The closeOnly action has no branch of its own in performButtonAction, so this button just
    // dismisses.
    error.buttons = { Notification::Button { closeOnly, "Okay", "" } };
    error.typeId = NotificationHub::errorTypeId;
    error.showMode = 1;
    return error;
}

void ModalNotificationDialog::performButtonAction (const std::string& preferenceKey, const Notification::Button& button)
{
    if (button.action == setPreferenceTrue || button.action == setPreferenceFalse)
    {
        // The choice is stored as the text "true" or "false". Without a preferences manager it is
        // dropped and the dialog still closes.
        if (auto* preferences = PreferencesManager::getInstance())
            preferences->setValue (juce::String (preferenceKey), button.action == setPreferenceTrue ? "true" : "false", 0);
    }
    else if (button.action == openLink)
    {
        // A refused address is reported with its reason and never reaches the browser; a failed
        // launch of an allowed one gets the plain message.
        juce::String refusal;
        // The check runs here as well as inside open because the result of open alone does not
        // tell a refusal from a failed launch.
        const bool allowed = ! LinkOpener::makeSafeUrl (juce::String (button.argument), refusal).isEmpty();
        juce::String error;

        if (! LinkOpener::open (juce::String (button.argument), error))
            if (auto* hub = NotificationHub::getInstance())
                hub->enqueueFor (makeLinkErrorNotification (juce::String (button.argument), allowed ? juce::String() : refusal), nullptr);
    }

    // This has to stay the last step: the hub may delete the dialog during the call, so no member
    // may be used afterwards. Each action ends here, including a link that failed to open.
    if (auto* hub = NotificationHub::getInstance())
        hub->dismissAll (true);
}

void ModalNotificationDialog::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The bounds are relative to the parent, so a mere move of it needs no change.
    if (&component == parentComponent && wasResized)
        setBounds (0, 0, parentComponent->getWidth(), parentComponent->getHeight());
}

void ModalNotificationDialog::parentHierarchyChanged()
{
    // Keyboard focus can only be taken by a component that is on screen, and this callback also
    // runs when the dialog is removed from its parent.
    if (isVisible() && isShowing() && focusComponent != nullptr)
        focusComponent->grabKeyboardFocus();
}

juce::Rectangle<float> ModalNotificationDialog::getBoxBounds() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Worked out anew on each call, so it follows the current size: relative bounds of (0.25,
    // 0.25, 0.5, 0.5) in an 800 x 600 dialog give a box at (200, 150) sized 400 x 300.
    return { relativeBoxBounds.getX() * w, relativeBoxBounds.getY() * h,
             relativeBoxBounds.getWidth() * w, relativeBoxBounds.getHeight() * h };
}
} // namespace zuvo
