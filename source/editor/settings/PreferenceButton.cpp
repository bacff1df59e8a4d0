#include "PreferenceButton.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace Common
{
PreferenceButton::PreferenceButton (juce::Component& colourSource, const juce::String& key, const juce::String& componentName)
    : zuvo::ToggleSwitch (componentName),
      preferences (zuvo::PreferencesManager::getInstance()),
      preferenceKey (key)
{
    setComponentID (componentName);
    setThumbWidthProportion (0.18f);
    setWantsKeyboardFocus (false);
    setColour (zuvo::ToggleSwitch::switchOnColourId, colourSource.findColour (LookAndFeel_ArvoMeters::accentColourId));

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

    // The notification is delivered later than the write it reports: when two writes come close
    // together, the earlier one arrives after the later one was stored. The switch follows the
    // stored value, not the delivered one, so the click handler below writes back what is stored,
    // which the manager ignores; writing a stale value back would start another notification and
    // two switches would hand the value back and forth for ever.
    const bool on = preferences != nullptr ? preferences->getBool (preferenceKey) : value == "true";
    setToggleState (on, juce::sendNotificationSync);
}
} // namespace Common
