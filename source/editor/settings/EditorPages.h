#pragma once

#include "AnalyticsDialog.h"
#include "SettingsButton.h"
#include "SettingsPage.h"
#include "UpdateNotifier.h"
#include "editor/tutorial/Tutorial.h"

/** What this product hands the generic settings page and tutorial: its name, ids, preference
    keys, links and pictures. */
namespace EditorPages
{
inline const juce::String productDisplayName { "arvo:quintel" };
inline constexpr int productId = 20;
inline const juce::String learnMoreLink { "https://korvane.com/redirect.php?product_id=20&q=learnMore" };

Common::SettingsPage::Config makeSettingsPageConfig();
Common::Tutorial::Config makeTutorialConfig();
/** The maker's logo for the settings page. */
std::unique_ptr<juce::Drawable> createCompanyLogo();
} // namespace EditorPages
