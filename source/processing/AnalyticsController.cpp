/*
 * Subscribes to the preferences manager for the object's whole lifetime and appends logged events
 * to a list that this code does not trim.
 */
#include "AnalyticsController.h"

namespace zuvo
{
AnalyticsController::AnalyticsController (const juce::String& consentPreferenceKey, const juce::String& userIdPreferenceKey)
    : consentKey (consentPreferenceKey), userIdKey (userIdPreferenceKey)
{
    if (auto* preferences = PreferencesManager::getInstance())
        preferences->addListener (this);
}

AnalyticsController::~AnalyticsController()
{
    // Looked up again instead of stored, so a null instance simply skips the removal.
    if (auto* preferences = PreferencesManager::getInstance())
        preferences->removeListener (this);
}

void AnalyticsController::logEvent (const juce::String& name, const juce::StringPairArray& parameters, int type)
{
    loggedEvents.push_back ({ name, parameters, type });
}
} // namespace zuvo
