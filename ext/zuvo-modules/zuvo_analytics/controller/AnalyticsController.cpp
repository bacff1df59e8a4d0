/*
 * Ties JUCE's process-wide analytics to the stored consent answer. The constructor subscribes to
 * the preferences, and a change of the answer then runs preferenceChanged, which creates the user
 * id or tears the destinations down. Destinations come in separately through setDestinations, and
 * the log methods go through logEvent, which asks for consent again each time. The destinations
 * are shared by all controllers in the process, so clearing them here ends sending for the others
 * too.
 */
#include "AnalyticsController.h"

#include "../destinations/BaseAnalyticsDestination.h"

namespace zuvo
{
AnalyticsController::AnalyticsController()
{
    if (auto* preferences = PreferencesManager::getInstance())
        preferences->addListener (this);
}

AnalyticsController::~AnalyticsController()
{
    // Nothing is written here: closing an instance, however early, never changes the user's
    // answer (a relay that switched sending off only stops sending).
    if (auto* preferences = PreferencesManager::getInstance())
        preferences->removeListener (this);
}

bool AnalyticsController::hasConsent() const
{
    auto* preferences = PreferencesManager::getInstance();
    return preferences != nullptr && preferences->getBool (consentKey);
}

void AnalyticsController::setDestinations (Destinations& destinations)
{
    if (! hasConsent())
        return;

    auto& analytics = *juce::Analytics::getInstance();

    // The list belongs to the process: a second instance finds it filled, returns here and leaves
    // its own destinations with the caller.
    if (analytics.getDestinations().size() > 0)
        return;

    for (auto& destination : destinations)
    {
        if (destination == nullptr)
            continue;

        // Only this base has startSending; another kind of destination is installed as it is. One
        // that already started in its constructor is not started twice.
        if (auto* threaded = dynamic_cast<BaseAnalyticsDestination*> (destination.get()))
            threaded->startSending();

        analytics.addDestination (destination.release());
    }
}

void AnalyticsController::preferenceChanged (const juce::String& key, const juce::String&)
{
    if (key != consentKey)
        return;

    auto* preferences = PreferencesManager::getInstance();

    if (preferences == nullptr)
        return;

    if (preferences->getBool (consentKey))
    {
        // An existing id is kept, so answering yes again does not change it. Granting consent
        // installs nothing here; that waits for the next setDestinations call.
        if (! preferences->hasValue (userIdKey))
            preferences->setValue (userIdKey, createUserId());

        return;
    }

    preferences->setValue (userIdKey, {});

    // Deleting a destination stops its thread, abandoning a transfer in progress.
    if (auto* analytics = juce::Analytics::getInstanceWithoutCreating())
    {
        analytics->getDestinations().clear();
        analytics->getDestinations().minimiseStorageOverheads();
    }
}

void AnalyticsController::logEvent (const juce::String& name, const juce::StringPairArray& parameters, int type)
{
    if (hasConsent())
        juce::Analytics::getInstance()->logEvent (name, parameters, type);
}

void AnalyticsController::logEditorStartup()
{
    logEvent ("editorStartup", {}, 20);
}

juce::String AnalyticsController::getWrapperTypeText (juce::AudioProcessor::WrapperType wrapperType)
{
    // By enumerator, not by number: JUCE renumbered the wrapper types when it dropped RTAS, and a
    // table indexed by the raw value would name a Standalone "AAX".
    using P = juce::AudioProcessor;
    switch (wrapperType)
    {
        case P::wrapperType_Undefined:   return "Undefined";
        case P::wrapperType_VST:         return "VST";
        case P::wrapperType_VST3:        return "VST3";
        case P::wrapperType_AudioUnit:   return "AU";
        case P::wrapperType_AudioUnitv3: return "AUv3";
        case P::wrapperType_AAX:         return "AAX";
        case P::wrapperType_Standalone:  return "Standalone";
        case P::wrapperType_Unity:       return "Unity";
        case P::wrapperType_LV2:         return "Unknown";
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when JUCE adds one.
    return {};
}

void AnalyticsController::logStartup (const juce::AudioProcessor& processor)
{
    juce::StringPairArray parameters;
    parameters.set ("wrapperType", getWrapperTypeText (processor.wrapperType));
    logEvent ("startup", parameters, 0);
}

void AnalyticsController::logException (const juce::String& message)
{
    juce::StringPairArray parameters;
    parameters.set ("ErrorMessage", message);
    logEvent (message, parameters, 3);
}

juce::String AnalyticsController::createUserId()
{
    // Sixteen bytes at two digits each, with group size 0 so that no spaces split them, give the
    // 32 digits.
    const juce::Uuid uuid;
    return juce::String::toHexString (uuid.getRawData(), 16, 0);
}
} // namespace zuvo
