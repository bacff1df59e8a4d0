#pragma once

#include "PreferenceButton.h"
#include "UpdateNotifier.h"

#include <string_view>

#include <movra_view/movra_view.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

namespace Common
{
/** The full-size settings overlay: switches for tooltips, OpenGL and anonymous usage data, the
    product name and version line (with the update hint), the tutorial restart and the maker's
    logo. It acts only through the user's preferences; the editor and the analytics react to
    them. Message thread only. */
class SettingsPage : public zuvo::ViewComponentOfType<juce::Component>,
                     public UpdateNotifier::Listener
{
public:
    struct Config
    {
        juce::String productName;
        int productId = 0;
        std::string_view wrapperTypeRequest;
        juce::String showTooltipsKey;
        juce::String useOpenGlKey;
        juce::String analyticsConsentKey;
        juce::String guidedTourKey;
    };

    /** A separator line across the page. */
    class DelimiterComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    /** The maker's web site, opened by the logo. */
    static constexpr const char* makerWebsite = "https://korvane.com";

    SettingsPage (movra::ViewLinkBase& parent, const Config& config, UpdateNotifier& updateNotifier,
                  const std::unique_ptr<juce::Drawable>& companyLogoDrawable);
    ~SettingsPage() override;

    void latestVersionChanged (const juce::String& latestVersion) override;

    /** Asks the processor which plug-in format the host loaded; the version line shows it from
        its next rebuild. A reply that is not text leaves the known format as it is. */
    void fetchWrapperType (movra::LinkToProcessor& link);

    /** OpenGL is unusable on this machine: the switch goes off and is disabled, the stored
        preference stays. */
    void disableOpenGlToggle();

    /** Rebuilds the version line for the latest known version. */
    void updateVersionLabel (const juce::String& latestVersion);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const std::string& getWrapperType() const noexcept { return wrapperType; }
    juce::Label& getHeaderLabel() noexcept { return *settingsHeaderLabel; }
    PreferenceButton& getTooltipsEnabledButton() noexcept { return *tooltipsEnabledButton; }
    PreferenceButton& getUseOpenGlButton() noexcept { return *useOpenGlButton; }
    PreferenceButton& getAnalyticsEnabledButton() noexcept { return *analyticsEnabledButton; }
    juce::Label& getShowTooltipsLabel() noexcept { return *showTooltipsLabel; }
    juce::Label& getUseOpenGlLabel() noexcept { return *useOpenGlLabel; }
    juce::Label& getAnalyticsEnabledLabel() noexcept { return *analyticsEnabledLabel; }
    juce::Label& getPluginInformationHeaderLabel() noexcept { return *pluginInformationHeaderLabel; }
    juce::Label& getPluginNameLabel() noexcept { return *pluginNameLabel; }
    juce::Label& getPluginVersionLabel() noexcept { return *pluginVersionLabel; }
    DelimiterComponent& getDelimiter() noexcept { return *delimiter; }
    juce::TextButton& getShowTutorialButton() noexcept { return *showTutorialButton; }
    juce::DrawableButton& getCompanyLogo() noexcept { return *companyLogo; }

    /** What a click on the logo does (tests replace the browser through zuvo::LinkOpener). */
    void openMakerWebsite();

private:
    juce::Label& createLabel (std::unique_ptr<juce::Label>& label, const juce::String& name, const juce::String& text);
    PreferenceButton& createSwitch (std::unique_ptr<PreferenceButton>& button, const juce::String& key, const juce::String& name,
                                    const juce::String& tooltip);
    juce::TextButton& createAndAssignShowTutorialButton();
    juce::DrawableButton& createAndAssignCompanyLogo (const std::unique_ptr<juce::Drawable>& drawable);

    std::unique_ptr<juce::Label> settingsHeaderLabel;
    std::unique_ptr<PreferenceButton> tooltipsEnabledButton;
    std::unique_ptr<PreferenceButton> useOpenGlButton;
    std::unique_ptr<PreferenceButton> analyticsEnabledButton;
    std::unique_ptr<juce::Label> showTooltipsLabel;
    std::unique_ptr<juce::Label> useOpenGlLabel;
    std::unique_ptr<juce::Label> analyticsEnabledLabel;
    std::unique_ptr<juce::Label> pluginInformationHeaderLabel;
    std::unique_ptr<juce::Label> pluginNameLabel;
    std::unique_ptr<juce::Label> pluginVersionLabel;
    std::unique_ptr<DelimiterComponent> delimiter;
    std::unique_ptr<juce::TextButton> showTutorialButton;
    std::unique_ptr<juce::DrawableButton> companyLogo;
    juce::ColourGradient backgroundGradient;
    std::string wrapperType;
    Config config;
    UpdateNotifier& updateNotifier;
    bool updateAvailable = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsPage)
};
} // namespace Common
