/*
 * Resolves server addresses and the update device id from the preferences, falling back to
 * built-in addresses or a newly made id. Addresses are read again on every call, so a changed
 * preference takes effect at the next one.
 */
#include "ServerAddresses.h"

#include <zuvo_utilities/zuvo_utilities.h>

namespace zuvo::ServerAddresses
{
namespace
{
juce::String readPreference (const juce::String& key, const juce::String& fallback)
{
    auto* preferences = PreferencesManager::getInstance();
    // Trimming first makes a value of blanks alone count as missing.
    const auto value = preferences != nullptr ? preferences->getValue (key).trim() : juce::String();
    return value.isNotEmpty() ? value : fallback;
}
} // namespace

juce::String getRelayAddress()
{
    auto address = readPreference (relayPreferenceKey, defaultRelayAddress);
    return address.endsWithChar ('/') ? address : address + "/";
}

juce::String getUpdateServerAddress()
{
    auto address = readPreference (updateServerPreferenceKey, defaultUpdateServerAddress);

    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    return address;
}

juce::String getOrCreateUpdateDeviceId()
{
    auto* preferences = PreferencesManager::getInstance();
    const auto stored = preferences != nullptr ? preferences->getValue (updateDeviceIdPreferenceKey) : juce::String();

    if (stored.isNotEmpty())
        return stored;

    const juce::Uuid uuid;
    const auto id = juce::String::toHexString (uuid.getRawData(), 16, 0);

    // Without a preferences manager the id is returned unsaved, and the next call makes a
    // different one.
    if (preferences != nullptr)
        preferences->setValue (updateDeviceIdPreferenceKey, id);

    return id;
}
} // namespace zuvo::ServerAddresses
