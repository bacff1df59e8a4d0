/*
 * Translates logged events into the short keys sent to the relay's "ga" endpoint. The base class
 * calls createEventParameters on the sending thread for each event the settings allow, then sets
 * the common pairs over the result. The event type picks the branch, so the numbers here must
 * match those the logging side uses, such as 0, 3 and 20 in AnalyticsController. System details
 * are gathered when the start-up line is built, not when the event was logged.
 */
#include "RelayedGoogleAnalyticsDestination.h"

namespace zuvo
{
namespace
{
juce::String boolText (bool value)
{
    return value ? "true" : "false";
}

juce::String deviceHash()
{
    // JUCE discourages these identifiers for licensing; here they only feed a one-way hash that
    // tells one device's start-ups apart, which is what the relay expects in this field.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto identifiers = juce::SystemStats::getDeviceIdentifiers();
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    // Lower-case hexadecimal of the unsigned value, without leading zeros, whatever the host's
    // locale: a stream would take the global locale's digit grouping ("e.ec2.4f0.7d7").
    return juce::String::toHexString (identifiers.joinIntoString (":").hashCode64());
}

// Shared shape of the events that carry all three of these keys; types 2 and 3 build their own
// because they send no "el".
juce::StringPairArray categoryActionLabel (const juce::String& category, const juce::String& action,
                                           const juce::String& label)
{
    juce::StringPairArray pairs;
    pairs.set ("ec", category);
    pairs.set ("ea", action);
    pairs.set ("el", label);
    return pairs;
}
} // namespace

RelayedGoogleAnalyticsDestination::RelayedGoogleAnalyticsDestination (const juce::String& applicationId,
                                                                      const juce::String& user, bool startNow,
                                                                      const juce::String& relayAddress)
    : BaseAnalyticsDestination (applicationId, "ga/" + applicationId, "RelayedGoogleAnalytics", relayAddress),
      userId (user)
{
    // With startNow false the thread waits for startSending, which
    // AnalyticsController::setDestinations calls on installing. By this point userId is set, so
    // the thread can read it.
    if (startNow)
        startSending();
}

RelayedGoogleAnalyticsDestination::~RelayedGoogleAnalyticsDestination()
{
    // The thread calls this class's builders: it must end before this level is torn down.
    stopSending (500);
}

juce::String RelayedGoogleAnalyticsDestination::getHostName()
{
    const juce::PluginHostType host;

    // A host that JUCE does not recognise is reported by the file name of its application instead.
    if (host.type != juce::PluginHostType::UnknownHost)
        return host.getHostDescription();

    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();
}

juce::StringPairArray RelayedGoogleAnalyticsDestination::createProcessorStartedParameters (const AnalyticsEvent& event)
{
    juce::StringPairArray pairs;
    pairs.set ("cd1", juce::SystemStats::getJUCEVersion());
    pairs.set ("cd2", juce::SystemStats::getOperatingSystemName());
    pairs.set ("cd3", juce::SystemStats::getDeviceDescription());
    pairs.set ("cd4", deviceHash());
    pairs.set ("cd5", "Plugin");
    pairs.set ("cd6", "arvoQuintel");
    pairs.set ("cd7", "1.0.3");
    pairs.set ("cd8", "korvane");
    pairs.set ("cd9", getHostName());
    // AnalyticsController::logStartup puts this in; without it the value is empty. "cd10" is
    // absent from this list because the type 2 event sets it.
    pairs.set ("cd11", event.parameters["wrapperType"]);
    pairs.set ("cd12", boolText (juce::SystemStats::hasSSSE3()));
    pairs.set ("cd13", boolText (juce::SystemStats::hasSSE42()));
    pairs.set ("cd14", boolText (juce::SystemStats::hasAVX()));
    pairs.set ("cd15", boolText (juce::SystemStats::hasAVX2()));
    // One flag for the AVX-512 family: a single supported subset out of the ten tested makes it
    // "true".
    pairs.set ("cd16", boolText (juce::SystemStats::hasAVX512F() || juce::SystemStats::hasAVX512BW()
                                 || juce::SystemStats::hasAVX512CD() || juce::SystemStats::hasAVX512DQ()
                                 || juce::SystemStats::hasAVX512ER() || juce::SystemStats::hasAVX512IFMA()
                                 || juce::SystemStats::hasAVX512PF() || juce::SystemStats::hasAVX512VBMI()
                                 || juce::SystemStats::hasAVX512VL() || juce::SystemStats::hasAVX512VPOPCNTDQ()));
    pairs.set ("an", "arvoQuintel");
    pairs.set ("av", "1.0.3");
    pairs.set ("ul", juce::SystemStats::getDisplayLanguage());
    return pairs;
}

juce::StringPairArray RelayedGoogleAnalyticsDestination::createEventParameters (const AnalyticsEvent& event)
{
    const auto& p = event.parameters;

    switch (event.eventType)
    {
        case 0:
        {
            auto pairs = categoryActionLabel ("info", "processorStarted", "processorStarted");
            // The two sets share no key, so this only appends.
            pairs.addArray (createProcessorStartedParameters (event));
            return pairs;
        }
        case 1: return categoryActionLabel ("info", "processorStopped", "processorStopped");
        case 2:
        {
            // Keeps the text before the first space: "4.1 Metal" becomes "4.1", and a text without
            // a space stays whole. An empty version still gives three pairs, so the event is not
            // dropped as empty.
            const auto version = p["OpenGlVersion"].upToFirstOccurrenceOf (" ", false, false);
            juce::StringPairArray pairs;
            pairs.set ("ec", "openGlContext_created");
            pairs.set ("ea", version);
            pairs.set ("cd10", version);
            return pairs;
        }
        case 3:
        {
            juce::StringPairArray pairs;
            pairs.set ("ec", "exception");
            pairs.set ("ea", p["ErrorMessage"]);
            return pairs;
        }
        case 20: return categoryActionLabel ("info", "editorStarted", "editorStarted");
        case 21: return categoryActionLabel ("info", "editorStopped", "editorStopped");
        // The event's own name is the action here, and a missing parameter leaves an empty label.
        case 22: return categoryActionLabel ("button_press", event.name, p["ButtonState"]);
        case 23: return categoryActionLabel ("slider_drag", event.name, p["SliderValue"]);
        case 24: return categoryActionLabel ("dropdown_changed", event.name, p["DropdownValue"]);
        // A type without a case, such as 41, gets no pairs and so no line, even when the settings
        // allow it.
        default: return {};
    }
}

juce::StringPairArray RelayedGoogleAnalyticsDestination::createCommonParameters()
{
    juce::StringPairArray pairs;
    // The id is the one given at construction; a later change of the preference does not reach
    // this object.
    pairs.set ("cid", userId);
    pairs.set ("v", "1");
    pairs.set ("aip", "1");
    pairs.set ("t", "event");
    return pairs;
}
} // namespace zuvo
