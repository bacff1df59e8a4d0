#include "PreferenceButton.h"

namespace Common
{
namespace
{
constexpr int accentColourId = 0x3000011;
} // namespace

PreferenceButton::PreferenceButton (juce::Component& colourSource, const juce::String& key, const juce::String& componentName)
    : zuvo::ToggleSwitch (componentName),
      preferences (zuvo::PreferencesManager::getInstance()),
      preferenceKey (key)
{
    setComponentID (componentName);
    setThumbWidthProportion (0.18f);
    setWantsKeyboardFocus (false);
    setColour (zuvo::ToggleSwitch::switchOnColourId, colourSource.findColour (accentColourId));

    if (preferences != nullptr)
    {
        preferences->addListener (this);
        preferenceChanged (preferenceKey, preferences->getValue (preferenceKey));
    }

    // Installed only now, so the first synchronisation above writes nothing back.
    onClick = [this]
    {
        if (preferences != nullptr)
            preferences->setBool (preferenceKey, getToggleState(), 0);
    };
}

PreferenceButton::~PreferenceButton()
{
    if (preferences != nullptr)
        preferences->removeListener (this);
}

void PreferenceButton::preferenceChanged (const juce::String& key, const juce::String& value)
{
    if (key != preferenceKey)
        return;

    // With the click notification the handler writes the same text back, which the manager
    // ignores because nothing changed.
    setToggleState (value == "true", juce::sendNotificationSync);
}
} // namespace Common
