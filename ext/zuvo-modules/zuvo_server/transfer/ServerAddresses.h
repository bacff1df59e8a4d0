#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The maker's servers are configuration: each address is a preference whose value, when the
    user's file (or the machine-wide defaults) holds one, replaces the product's default. */
namespace ServerAddresses
{
inline const juce::String relayPreferenceKey { "AnalyticsRelayAddress" };
inline const juce::String updateServerPreferenceKey { "UpdateServerAddress" };
/** The random id the update check sends; created once and kept, never derived from hardware. */
inline const juce::String updateDeviceIdPreferenceKey { "UpdateDeviceId" };

inline const juce::String defaultRelayAddress { "https://relay.korvane.com/" };
inline const juce::String defaultUpdateServerAddress { "https://update.korvane.com" };

/** Any thread but the audio thread. The relay's base address, always ending in a slash. */
juce::String getRelayAddress();
/** Any thread but the audio thread. The update server's base address, without a trailing slash. */
juce::String getUpdateServerAddress();
/** Any thread but the audio thread. The stored device id of the update check; a fresh random id
    (32 lower-case hexadecimal digits) is created and stored when there is none. */
juce::String getOrCreateUpdateDeviceId();
} // namespace ServerAddresses
} // namespace zuvo
