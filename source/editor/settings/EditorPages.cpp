/*
 * Supplies the product's own values to the shared settings page and tutorial, and loads the logo
 * from the embedded data. The functions keep no state, and each call builds a new object for the
 * caller.
 */
#include "EditorPages.h"

#include "processing/ProcessingRequests.h"

#include <BinaryData.h>

namespace EditorPages
{
Common::SettingsPage::Config makeSettingsPageConfig()
{
    Common::SettingsPage::Config config;
    config.productName = productDisplayName;
    config.productId = productId;
    config.wrapperTypeRequest = ProcessingRequests::getPluginWrapperType.name;
    config.showTooltipsKey = zuvo::PreferenceKeys::showTooltips;
    config.useOpenGlKey = zuvo::PreferenceKeys::useOpenGL;
    // AnalyticsDialog stores its answer under this same key, so the settings page and the dialog
    // refer to one choice. Giving either a different key would separate them.
    config.analyticsConsentKey = zuvo::PreferenceKeys::analyticsConsentGiven;
    config.guidedTourKey = zuvo::PreferenceKeys::guidedTourTaken;
    return config;
}

Common::Tutorial::Config makeTutorialConfig()
{
    Common::Tutorial::Config config;
    // The settings page gets this key as guidedTourKey; the two must stay the same.
    config.preferenceKey = zuvo::PreferenceKeys::guidedTourTaken;
    config.learnMoreLink = learnMoreLink;
    // Each slide pairs embedded image data with its own size, so both names in a row must belong
    // to the same image.
    config.slides = { { BinaryData::_00_firstslide_png, BinaryData::_00_firstslide_pngSize },
                      { BinaryData::_01_intro_png, BinaryData::_01_intro_pngSize },
                      { BinaryData::_02_targets_png, BinaryData::_02_targets_pngSize },
                      { BinaryData::_03_targetzones_png, BinaryData::_03_targetzones_pngSize },
                      { BinaryData::_04_SpectralDisplay_png, BinaryData::_04_SpectralDisplay_pngSize },
                      { BinaryData::_05_StereoInfoSection_png, BinaryData::_05_StereoInfoSection_pngSize },
                      { BinaryData::_06_QuintelCheck_png, BinaryData::_06_QuintelCheck_pngSize },
                      { BinaryData::_07_referencetracks_png, BinaryData::_07_referencetracks_pngSize },
                      { BinaryData::_08_monocheck_png, BinaryData::_08_monocheck_pngSize },
                      { BinaryData::_09_outro_png, BinaryData::_09_outro_pngSize } };
    return config;
}

std::unique_ptr<juce::Drawable> createCompanyLogo()
{
    // The caller owns the drawable. The result is null if the data cannot be read as an image.
    return juce::Drawable::createFromImageData (BinaryData::korvane_logo_svg, BinaryData::korvane_logo_svgSize);
}
} // namespace EditorPages
