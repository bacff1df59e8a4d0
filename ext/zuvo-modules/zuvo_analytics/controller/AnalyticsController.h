#pragma once

#include <memory>
#include <vector>

#include <juce_analytics/juce_analytics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <zuvo_utilities/zuvo_utilities.h>

namespace zuvo
{
/** The processor-side owner of the user's analytics consent, one per plug-in instance.

    Only the stored answer "true" counts as consent. With consent it creates the anonymous user id
    (once) and installs destinations into JUCE's process-wide analytics, at most once per process;
    when consent is withdrawn it clears the user id and deletes every installed destination at
    once. The stored answer itself is the user's: nothing here ever writes it.

    Message thread only. */
class AnalyticsController : public PreferencesManager::Listener
{
public:
    using Destinations = std::vector<std::unique_ptr<juce::AnalyticsDestination>>;

    AnalyticsController();
    ~AnalyticsController() override;

    /** With consent, and when the process has no destination yet, starts each destination's
        sending thread and hands it to JUCE's analytics; an entry it takes is left empty, the
        others stay with the caller. */
    void setDestinations (Destinations& destinations);

    void preferenceChanged (const juce::String& key, const juce::String& value) override;

    /** "editorStartup", type 20. */
    void logEditorStartup();
    /** "startup", type 0, with "wrapperType" named after the processor's wrapper type. */
    void logStartup (const juce::AudioProcessor& processor);
    /** An event named by the message, type 3, with "ErrorMessage". */
    void logException (const juce::String& message);

    /** 32 lower-case hexadecimal digits of a fresh random (version 4) UUID. */
    static juce::String createUserId();
    /** The text "wrapperType" carries for a JUCE wrapper type ("Unknown" for a format without a
        name of its own); empty for a value that is no wrapper type. */
    static juce::String getWrapperTypeText (juce::AudioProcessor::WrapperType wrapperType);

    const juce::String& getConsentKey() const noexcept { return consentKey; }
    const juce::String& getUserIdKey() const noexcept { return userIdKey; }

private:
    bool hasConsent() const;
    void logEvent (const juce::String& name, const juce::StringPairArray& parameters, int type);

    juce::String consentKey { PreferenceKeys::analyticsConsentGiven };
    juce::String userIdKey { PreferenceKeys::analyticsUserId };

    JUCE_DECLARE_NON_COPYABLE (AnalyticsController)
};
} // namespace zuvo
