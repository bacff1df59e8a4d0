#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_widgets/zuvo_widgets.h>

/** The question whether the user shares anonymous usage data. Either answer is stored at once in
    the preference "AnalyticsConsentGiven" and hides the dialog; the analytics react to the
    preference. The editor shows it while no answer is stored. Message thread only. */
class AnalyticsDialog : public zuvo::ModalNotificationDialog
{
public:
    static constexpr const char* notificationId = "9262363d-fd7b-40e9-a281-6ecf031a9264";

    AnalyticsDialog (juce::Component& parent, const juce::String& productDisplayName);

    /** The record the dialog is built from. */
    static zuvo::Notification createAnalyticsNotification (const juce::String& productDisplayName);

    /** Stores the answer and hides the dialog. */
    void answer (bool consentGiven);

    /** Shows the dialog in front when no answer is stored (the editor's delayed check); with an
        answer stored, whatever it is, nothing happens. */
    void showIfUnanswered();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font lookUpFont (int fontId) const;

    JUCE_DECLARE_NON_COPYABLE (AnalyticsDialog)
};
