/*
 * Builds the consent question from a notification record, restyles what the base class made of it,
 * and stores the answer under the record's preference key. The same key decides whether the
 * question appears at all, so a stored answer keeps it from being shown again. Colours and
 * justification are set once in the constructor, while bounds and fonts follow each resize.
 */
#include "AnalyticsDialog.h"
#include "../LookAndFeel_ArvoQuintel.h"

zuvo::Notification AnalyticsDialog::createAnalyticsNotification (const juce::String& name)
{
    zuvo::Notification notification;
    notification.title = (name + " uses personal data\nto enhance user experience").toStdString();
    notification.header = "header";
    notification.message = ("We want to make " + name
                            + " an even better tool for you. Therefore, we collect anonymous usage data such as your favorite "
                              "profiles.\nSo, no sensitive data at all.\n\nWe won't be using it for any kind of marketing "
                              "purposes. Nor will we share any of your data with any third parties or partners.\n\nThis is a "
                              "promise!\n\nYou can always reconsider your choice in the plugin settings.")
                               .toStdString();
    // The refusal must stay first and the consent second: the constructor ties buttons[0] to false
    // and buttons[1] to true by position, not by the action stored here.
    notification.buttons = { { zuvo::ModalNotificationDialog::setPreferenceFalse, "No, thank you!", {} },
                             { zuvo::ModalNotificationDialog::setPreferenceTrue, "Yes, please!", {} } };
    notification.typeId = notificationId;
    notification.showMode = 2;
    notification.queueMode = 1;
    notification.preferenceKey = zuvo::PreferenceKeys::analyticsConsentGiven.toStdString();
    return notification;
}

AnalyticsDialog::AnalyticsDialog (juce::Component& parent, const juce::String& productDisplayName)
    : zuvo::ModalNotificationDialog (parent, createAnalyticsNotification (productDisplayName))
{
    titleLabel->setColour (juce::Label::textColourId, parent.findColour (LookAndFeel_ArvoMeters::accentColourId));

    // The body is drawn from its attributed text: recolour and re-justify it there.
    auto body = messageArea->getBody().getText();
    // The text is a copy, so the changes take effect through the setText() below.
    body.setColour (parent.findColour (juce::TextButton::textColourOffId));
    body.setJustification (juce::Justification::centredLeft);
    messageArea->setText (body);

    for (int i = buttons.size(); --i >= 0;)
    {
        auto* button = buttons[i];
        zuvo::LookAndFeel::setColourProperty (*button, "button_outlineColour", juce::Colours::white);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }

    // Not shown through the notification hub: the buttons answer and hide this dialog only.
    if (buttons.size() == 2)
    {
        buttons[0]->onClick = [this] { answer (false); };
        buttons[1]->onClick = [this] { answer (true); };
    }

    // This comes last because it can trigger resized(), which reads the body text back and changes
    // its font. The colour and justification set above are carried along.
    setBounds (parent.getLocalBounds());
}

void AnalyticsDialog::answer (bool consentGiven)
{
    // The answer is stored as the text "true" or "false". Without a preferences manager nothing is
    // stored, but the dialog still hides, so the user is never stuck behind it.
    if (auto* preferences = zuvo::PreferencesManager::getInstance())
        preferences->setValue (juce::String (notification.preferenceKey), consentGiven ? "true" : "false", 0);

    setVisible (false);
}

void AnalyticsDialog::showIfUnanswered()
{
    auto* preferences = zuvo::PreferencesManager::getInstance();
    // The test is whether the key exists, not what it holds, so a stored "false" also ends the
    // asking. Without a manager an answer could not be kept, so the question is not put.
    if (preferences == nullptr || preferences->hasValue (juce::String (notification.preferenceKey)))
        return;

    toFront (false);
    setVisible (true);
}

juce::Font AnalyticsDialog::lookUpFont (int fontId) const
{
    if (auto* lookAndFeel = dynamic_cast<zuvo::LookAndFeel*> (&getLookAndFeel()))
        return lookAndFeel->lookUpById (fontId);
    return {};
}

void AnalyticsDialog::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.fillAll (findColour (LookAndFeel_ArvoMeters::dialogBackgroundColourId));
    g.setColour (findColour (LookAndFeel_ArvoMeters::accentColourId));
    // At 1000 x 600 the frame starts at (250, 120) and is 500 x 330, ending at 450. The button row
    // placed in resized() runs from 390 to 420 and so lies inside it; changing one set of
    // fractions means checking the other.
    g.drawRoundedRectangle (0.25f * w, 0.2f * h, 0.5f * w, 0.55f * h, 5.0f, 2.0f);
}

void AnalyticsDialog::resized()
{
    auto place = [this] (juce::Component& child, float x, float y, float width, float height)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        child.setBounds (juce::Rectangle<float> (x * w, y * h, width * w, height * h).toNearestInt());
    };

    place (*titleLabel, 0.25f, 0.217f, 0.5f, 0.066f);
    place (*messageArea, 0.3f, 0.3f, 0.4f, 0.45f);
    // The same check as in the constructor guards the indexing; with any other number of buttons
    // they are neither placed nor given an answer here.
    if (buttons.size() == 2)
    {
        place (*buttons[0], 0.3f, 0.65f, 0.15f, 0.05f);
        place (*buttons[1], 0.55f, 0.65f, 0.15f, 0.05f);
    }

    const auto font = lookUpFont (zuvo::LookAndFeel::headlineFontId);
    titleLabel->setFont (font);
    auto body = messageArea->getBody().getText();
    // Replacing the font on the existing text, rather than building a new one, keeps its colour
    // and left justification.
    body.setFont (font);
    messageArea->setText (body);
}
