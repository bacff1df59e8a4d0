#pragma once

#include <vector>

#include <zuvo_utilities/zuvo_utilities.h>

namespace zuvo
{
/** A minimal form of the analytics controller until the analytics module lands: it registers
    with the preferences manager as the real one does and keeps the events it is asked to log,
    since there is no destination to send them to yet. */
class AnalyticsController : public PreferencesManager::Listener
{
public:
    struct Event
    {
        juce::String name;
        juce::StringPairArray parameters;
        int type = 0;
    };

    /** Message thread. */
    AnalyticsController (const juce::String& consentPreferenceKey, const juce::String& userIdPreferenceKey);
    ~AnalyticsController() override;

    /** Message thread. */
    void logEvent (const juce::String& name, const juce::StringPairArray& parameters, int type);

    const std::vector<Event>& getLoggedEvents() const noexcept { return loggedEvents; }
    const juce::String& getConsentKey() const noexcept { return consentKey; }
    const juce::String& getUserIdKey() const noexcept { return userIdKey; }

private:
    juce::String consentKey;
    juce::String userIdKey;
    std::vector<Event> loggedEvents;
};
} // namespace zuvo
