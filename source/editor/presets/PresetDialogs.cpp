/*
 * Runs the dialogs for saving a preset and passes the user between them. A submitted name is saved
 * at once or, if the preset list already holds it, handed to the overwrite question. Cancelling
 * that question or confirming an error leads back to the name dialog, whose field still holds the
 * text. The base class does the shared layout, drawing and access to the processor, and the
 * derived dialogs add their button actions. A dialog that has to send something hides after the
 * requests went out and otherwise stays open.
 */
#include "PresetDialogs.h"
#include "../LookAndFeel_ArvoQuintel.h"

#include <algorithm>

namespace
{
// The order of the texts matters: the dialogs address their buttons by index, so the first text
// belongs to buttons[0]. Every button gets action 0, and what a click does comes from the onClick
// set in the dialog's constructor.
zuvo::Notification makeNotification (const char* title, const juce::String& body,
                                     std::initializer_list<const char*> buttons, const char* id)
{
    zuvo::Notification notification;
    notification.title = title;
    notification.header = "header";
    notification.message = body.toStdString();
    for (const auto* text : buttons)
        notification.buttons.push_back ({ 0, text, {} });
    notification.typeId = id;
    return notification;
}

juce::String overrideBody (const juce::String& name)
{
    return "Preset '" + name + "' already exists.\nDo you want to overwrite?";
}
} // namespace

zuvo::Notification makeOkayNotification (const juce::String& title, const juce::String& text)
{
    zuvo::Notification notification;
    notification.title = title.toStdString();
    notification.message = text.toStdString();
    notification.buttons = { zuvo::Notification::Button { 0, "Okay", {} } };
    notification.showMode = 1;
    return notification;
}

//==============================================================================
PresetDialog::PresetDialog (juce::Component& parent, const zuvo::Notification& notification, movra::ViewLinkBase& viewLink,
                            int accentId, std::vector<juce::Rectangle<float>> childBounds)
    : zuvo::ModalNotificationDialog (parent, notification),
      view (viewLink),
      accentColourId (accentId),
      relativeChildBounds (std::move (childBounds))
{
    titleLabel->setColour (juce::Label::textColourId, parent.findColour (accentColourId));

    for (auto* button : buttons)
    {
        zuvo::LookAndFeel::setColourProperty (*button, "button_outlineColour", juce::Colours::white);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setWantsKeyboardFocus (false);
        button->onClick = nullptr; // each dialog sets its own actions
    }

    setFocusComponent (buttons.isEmpty() ? nullptr : buttons[0]);
    // This can call resized() straight away, so relativeChildBounds must be filled by then. During
    // construction the call reaches PresetDialog::resized(), not an override, because the derived
    // part does not exist yet.
    setBounds (parent.getLocalBounds());
}

void PresetDialog::showInFront()
{
    toFront (false);
    setVisible (true);
}

bool PresetDialog::withRequests (const std::function<void (movra::Requests&)>& function)
{
    // The link is held in this local until the function has returned. The function runs before the
    // return, so callers may capture their own locals by reference.
    auto link = view.lockLinkToProcessor();
    if (! link.has_value())
        return false;

    function (link->getRequests());
    return true;
}

juce::Font PresetDialog::lookUpFont (int fontId) const
{
    // Another kind of look-and-feel has no fonts by id, so the default font is used then.
    if (auto* lookAndFeel = dynamic_cast<zuvo::LookAndFeel*> (&getLookAndFeel()))
        return lookAndFeel->lookUpById (fontId);
    return {};
}

void PresetDialog::setBody (const juce::String& text)
{
    // The record keeps the text because layOutBody() reads it again at every resize. Calling
    // resized() afterwards puts the new text on screen even though the size is unchanged.
    notification.message = text.toStdString();
    resized();
}

void PresetDialog::layOutBody()
{
    juce::AttributedString text;
    // The message is a UTF-8 std::string. Decoding it explicitly keeps non-ASCII characters in
    // preset names intact.
    text.append (juce::String (juce::CharPointer_UTF8 (notification.message.c_str())), lookUpFont (zuvo::LookAndFeel::headlineFontId),
                 getParentComponent() != nullptr ? getParentComponent()->findColour (juce::TextButton::textColourOffId)
                                                 : juce::Colours::white);
    text.setJustification (juce::Justification::centredTop);
    text.setWordWrap (juce::AttributedString::byWord);
    getMessageArea().setText (text);
    // A previous, longer text may have been left scrolled down.
    getMessageArea().setViewPosition (0, 0);
}

void PresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (findColour (LookAndFeel_ArvoMeters::dialogBackgroundColourId));
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (findColour (accentColourId));
    // The frame is the middle of the dialog: at 1000 x 600 it starts at (250, 210) and is 500 x
    // 180. The fractions in the constructors are chosen against the same full size, so moving the
    // frame means moving the children too.
    g.drawRoundedRectangle (0.25f * w, 0.35f * h, 0.5f * w, 0.3f * h, 5.0f, 2.0f);
}

// Fractions of the whole dialog become pixels here: at 1000 x 600, { 0.55, 0.55, 0.1, 0.05 } gives
// a button at (550, 330) of 100 x 30. Entries 0 and 1 must exist, as they are read without a
// check.
void PresetDialog::resized()
{
    const auto place = [this] (juce::Component& child, juce::Rectangle<float> relative)
    {
        child.setBounds (juce::Rectangle<float> (relative.getX() * (float) getWidth(), relative.getY() * (float) getHeight(),
                                                 relative.getWidth() * (float) getWidth(), relative.getHeight() * (float) getHeight())
                             .toNearestInt());
    };

    place (*titleLabel, relativeChildBounds[0]);
    place (getMessageArea(), relativeChildBounds[1]);
    // Button i uses entry i + 2. A button without an entry keeps its old bounds instead of reading
    // past the end.
    for (int i = 0; i < buttons.size() && (std::size_t) i + 2 < relativeChildBounds.size(); ++i)
        place (*buttons[i], relativeChildBounds[(std::size_t) i + 2]);

    titleLabel->setFont (lookUpFont (zuvo::LookAndFeel::headlineFontId));
    layOutBody();
}

//==============================================================================
AddPresetDialog::AddPresetDialog (juce::Component& parent, movra::ViewLinkBase& viewLink, OverridePresetDialog& dialog)
    : PresetDialog (parent, makeNotification ("Save preset", {}, { "save", "cancel" }, notificationId), viewLink, LookAndFeel_ArvoMeters::accentColourId,
                    { { 0.3f, 0.375f, 0.4f, 0.1f }, { 0.3f, 0.45f, 0.4f, 0.35f },
                      { 0.55f, 0.55f, 0.1f, 0.05f }, { 0.35f, 0.55f, 0.1f, 0.05f } }),
      overrideDialog (dialog)
{
    nameField.setMultiLine (false);
    nameField.setPasswordCharacter (0);
    nameField.setJustification (juce::Justification::centredBottom);
    nameField.setIndents (1, 0);
    nameField.setBorder (juce::BorderSize<int> (0, 1, 4, 3));
    nameField.onReturnKey = [this] { submit(); };
    addAndMakeVisible (nameField);
    setFocusComponent (&nameField);

    buttons[0]->onClick = [this] { submit(); };
    buttons[1]->onClick = [this] { setVisible (false); };
}

void AddPresetDialog::showWithText (const juce::String& text)
{
    nameField.setText (text, false);
    showInFront();
    // A component can take the keyboard focus only while it is showing, so this has to follow
    // showInFront().
    nameField.grabKeyboardFocus();
}

void AddPresetDialog::submit()
{
    auto name = nameField.getText();
    // One trailing asterisk is dropped: "Lead*" is saved as "Lead", while "Lead**" becomes
    // "Lead*".
    if (name.endsWithChar ('*'))
        name = name.dropLastCharacters (1);

    const bool linked = withRequests ([this, &name] (movra::Requests& requests)
    {
        // The reload is sent before the list is requested, so that the check below does not work
        // on an older list.
        requests.notify (PresetRequests::loadPresetList);
        const auto existing = requests.request (PresetRequests::getPresetList);
        // The comparison is exact, including case and any folder part: "lead" does not match
        // "Lead". On a match nothing is saved here; the overwrite dialog sends the save request if
        // the user confirms.
        if (std::find (existing.begin(), existing.end(), name.toStdString()) != existing.end())
            overrideDialog.showForPreset (name);
        else
            requests.request (PresetRequests::savePreset, name.toStdString());
    });

    // This dialog hides in both cases, saved or handed over. Without a link it stays open and the
    // typed name is kept. The flag says that the requests were made, not that saving succeeded.
    if (linked)
        setVisible (false);
}

void AddPresetDialog::paint (juce::Graphics& g)
{
    PresetDialog::paint (g);
    // Half of a tenth of the font height, but at least one pixel: a height of 14 gives max (1.4,
    // 2) * 0.5 = 1, a height of 40 gives 2. The underline sits one thickness below the field.
    const auto thickness = juce::roundToInt (std::max (0.1f * nameField.getFont().getHeight(), 2.0f) * 0.5f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillRect (nameField.getX(), nameField.getBottom() + thickness, nameField.getWidth(), thickness);
}

void AddPresetDialog::resized()
{
    PresetDialog::resized();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    nameField.setBounds (juce::Rectangle<float> (0.35f * w, 0.46f * h, 0.3f * w, 0.05f * h).toNearestInt());
    // Setting the editor's font alone would affect newly typed text; this also changes what is
    // already in the field.
    nameField.applyFontToAllText (lookUpFont (zuvo::LookAndFeel::headlineFontId));
}

//==============================================================================
OverridePresetDialog::OverridePresetDialog (juce::Component& parent, movra::ViewLinkBase& viewLink)
    : PresetDialog (parent, makeNotification ("Preset already exists", overrideBody ({}), { "overwrite", "cancel" }, notificationId),
                    viewLink, LookAndFeel_ArvoMeters::warningColourId,
                    { { 0.3f, 0.375f, 0.4f, 0.1f }, { 0.3f, 0.47f, 0.4f, 0.35f },
                      { 0.55f, 0.55f, 0.1f, 0.05f }, { 0.35f, 0.55f, 0.1f, 0.05f } })
{
    // The save request uses the name stored by showForPreset(), so it is the one named in the
    // question. The empty name in the constructor's body text is replaced there too.
    buttons[0]->onClick = [this]
    {
        if (withRequests ([this] (movra::Requests& requests) { requests.request (PresetRequests::savePreset, presetName.toStdString()); }))
            setVisible (false);
    };
    buttons[1]->onClick = [this]
    {
        setVisible (false);
        // The name dialog is made visible directly, not through showWithText(), which would
        // replace the typed name. The pointer is set after construction because AddPresetDialog
        // needs a reference to this dialog in its own constructor.
        if (addDialog != nullptr)
            addDialog->setVisible (true);
    };
}

void OverridePresetDialog::showForPreset (const juce::String& name)
{
    presetName = name;
    setBody (overrideBody (name));
    showInFront();
}

//==============================================================================
PresetErrorDialog::PresetErrorDialog (juce::Component& parent, movra::ViewLinkBase& viewLink, AddPresetDialog& addDialog)
    : PresetDialog (parent,
                    [] { auto n = makeOkayNotification ("Preset Error", "ignore"); n.typeId = notificationId; return n; }(),
                    viewLink, LookAndFeel_ArvoMeters::errorColourId,
                    { { 0.3f, 0.375f, 0.4f, 0.1f }, { 0.3f, 0.47f, 0.4f, 0.35f }, { 0.45f, 0.55f, 0.1f, 0.05f } })
{
    // The name dialog is captured by reference and must outlive this one. The body text given to
    // the constructor is a filler that showMessage() replaces before the dialog appears.
    buttons[0]->onClick = [this, &addDialog]
    {
        setVisible (false);
        addDialog.setVisible (true);
    };
}

void PresetErrorDialog::showMessage (const juce::String& text)
{
    setBody (text);
    showInFront();
}
