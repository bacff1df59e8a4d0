#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The preference keys shared by the analytics, the editor, the settings page and the tutorial.
    Created when the library is loaded; constant afterwards, so any thread may read them. */
namespace PreferenceKeys
{
inline const juce::String analyticsConsentGiven { "AnalyticsConsentGiven" };
inline const juce::String analyticsUserId { "AnalyticsUserId" };
inline const juce::String showTooltips { "ShowTooltips" };
inline const juce::String useOpenGL { "UseOpenGL" };
inline const juce::String guidedTourTaken { "guidedTourTaken" };
} // namespace PreferenceKeys

/** Channel indices 0 to 5 of a 5.1 layout, in order. */
inline constexpr std::array<std::uint64_t, 6> channelIndexSequence { 0, 1, 2, 3, 4, 5 };

/** The texts of the library's bool-to-text conversions (preferences store flags this way). */
inline const std::string trueText { "true" };
inline const std::string falseText { "false" };
} // namespace zuvo
