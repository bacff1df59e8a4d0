#pragma once

#include "UpdateNotifier.h"

namespace Common
{
/** The icon button that opens and closes the settings page. While the page is closed it marks a
    known update with a dot. Message thread only. */
class SettingsButton : public juce::DrawableButton,
                       public UpdateNotifier::Listener
{
public:
    static constexpr const char* closeTooltipText = "Close settings page.";
    static constexpr const char* updateTooltipText = "Access the settings page, an update is available!";
    static constexpr const char* plainTooltipText = "Open the settings page, for instance to restart the guided tour.";

    SettingsButton (const juce::String& componentName, juce::Colour iconColour, juce::Colour iconColourOn, juce::Colour dotColour,
                    UpdateNotifier& updateNotifier);
    ~SettingsButton() override;

    /** Only a version above the local one turns the dot on; once on, it stays. */
    void latestVersionChanged (const juce::String& latestVersion) override;

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    /** The dot's bounds, drawn only while an update is known and the page is closed. */
    juce::Rectangle<float> getDotBounds() const;
    bool isDotShown() const noexcept { return updateAvailable && ! getToggleState(); }

    void paintOverChildren (juce::Graphics&) override;
    void buttonStateChanged() override;

private:
    void updateTooltip();

    bool updateAvailable = false;
    juce::Colour dotColour;
    UpdateNotifier& updateNotifier;

    JUCE_DECLARE_NON_COPYABLE (SettingsButton)
};
} // namespace Common
