#pragma once

namespace zuvo
{
/** Covers its parent and shows one notification of the hub: title, header, message and one button
    per notification button. A button performs its action (open a link, write a preference) and
    closes the dialog through the hub, which then shows the next notification. Derived dialogs lay
    out and paint the children. Message thread only. */
class ModalNotificationDialog : public juce::Component,
                                public juce::ComponentListener
{
public:
    enum ButtonAction
    {
        closeOnly = 0,
        openLink = 1,
        setPreferenceTrue = 2,
        setPreferenceFalse = 3
    };

    ModalNotificationDialog (juce::Component& parent, const Notification& notification);
    ~ModalNotificationDialog() override;

    void parentHierarchyChanged() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void setFocusComponent (juce::Component* component) noexcept { focusComponent = component; }

    /** The box in pixels: relativeBoxBounds scaled by this dialog's size. */
    juce::Rectangle<float> getBoxBounds() const;

    /** Performs a notification button's action, then closes every dialog of the hub and shows the
        next notification. Public so that derived dialogs can reuse it in their own handlers. */
    static void performButtonAction (const std::string& preferenceKey, const Notification::Button& button);

    /** The notification queued when a link cannot be opened; the reason is given for a refused
        address and empty for a failed launch. */
    static Notification makeLinkErrorNotification (const juce::String& address, const juce::String& reason = {});

    const Notification& getNotification() const noexcept { return notification; }
    ScrollableTextArea& getMessageArea() noexcept { return *messageArea; }
    juce::Label& getHeaderLabel() noexcept { return *headerLabel; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::OwnedArray<juce::TextButton>& getButtons() noexcept { return buttons; }

protected:
    juce::TextButton* createAndAssignButton (const Notification& notification, const Notification::Button& button);

    Notification notification;
    std::unique_ptr<ScrollableTextArea> messageArea;
    std::unique_ptr<juce::Label> headerLabel;
    std::unique_ptr<juce::Label> titleLabel;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Rectangle<float> relativeBoxBounds { 0.25f, 0.3f, 0.5f, 0.4f };
    juce::Rectangle<float> relativeHeaderBounds { 0.3f, 0.375f, 0.4f, 0.03f };
    juce::Rectangle<float> relativeMessageBounds { 0.3f, 0.45f, 0.4f, 0.125f };
    juce::Rectangle<float> relativeButtonBounds { 0.45f, 0.6f, 0.1f, 0.05f };
    juce::Component* parentComponent;
    juce::Component* focusComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalNotificationDialog)
};
} // namespace zuvo
