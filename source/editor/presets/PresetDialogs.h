#pragma once

#include "presets/PresetController.h"

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

/** A notification record with one "Okay" button (action 0), shown every time. */
zuvo::Notification makeOkayNotification (const juce::String& title, const juce::String& text);

class OverridePresetDialog;

/** The preset dialogs cover the editor's top-level component while visible. They send the preset
    requests over the processor link of the view they belong to (the preset container), and send
    nothing while it has no link. Message thread only. */
class PresetDialog : public zuvo::ModalNotificationDialog
{
public:
    PresetDialog (juce::Component& parent, const zuvo::Notification& notification, movra::ViewLinkBase& view,
                  int accentColourId, std::vector<juce::Rectangle<float>> childBounds);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Brings the dialog to the front and shows it. */
    void showInFront();

protected:
    /** Calls the function with the link's requests; false when the view has no link. */
    bool withRequests (const std::function<void (movra::Requests&)>& function);
    juce::Font lookUpFont (int fontId) const;
    void setBody (const juce::String& text);
    /** The body text in the body font and colour, scrolled to the top. */
    void layOutBody();

    movra::ViewLinkBase& view;
    const int accentColourId;
    /** Title, body, the buttons in order and, for the add dialog, the name field. */
    const std::vector<juce::Rectangle<float>> relativeChildBounds;
};

/** Asks for the name of a new preset. */
class AddPresetDialog : public PresetDialog
{
public:
    static constexpr const char* notificationId = "0c431bd3-3ece-4f15-8e74-89b62ddca7d8";

    AddPresetDialog (juce::Component& parent, movra::ViewLinkBase& view, OverridePresetDialog& overrideDialog);

    void showWithText (const juce::String& text);

    /** The "save" button and the Return key: an existing name asks for overwriting first. */
    void submit();

    juce::TextEditor& getNameField() noexcept { return nameField; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextEditor nameField;
    OverridePresetDialog& overrideDialog;
};

/** Asks whether an existing preset is to be overwritten. */
class OverridePresetDialog : public PresetDialog
{
public:
    static constexpr const char* notificationId = "83f71967-ae36-4549-b7fc-8ea6ec83fb49";

    OverridePresetDialog (juce::Component& parent, movra::ViewLinkBase& view);

    void setAddDialog (AddPresetDialog& dialog) noexcept { addDialog = &dialog; }
    void showForPreset (const juce::String& name);
    const juce::String& getPresetName() const noexcept { return presetName; }

private:
    AddPresetDialog* addDialog = nullptr;
    juce::String presetName;
};

/** Shows an error text of the preset controller. */
class PresetErrorDialog : public PresetDialog
{
public:
    static constexpr const char* notificationId = "e617f224-b906-403c-b752-cf92e6db5f2b";

    PresetErrorDialog (juce::Component& parent, movra::ViewLinkBase& view, AddPresetDialog& addDialog);

    void showMessage (const juce::String& text);
};
