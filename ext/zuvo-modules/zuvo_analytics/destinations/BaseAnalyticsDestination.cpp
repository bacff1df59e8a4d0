/*
 * Sends batches of events to a relay over one curl handle, on the thread JUCE runs for the
 * destination. logBatchedEvents is the centre: it checks for stopping and consent, fetches the
 * settings while there are none, has buildRequestLines turn the events into text through the
 * subclass's two builders, posts that text and adapts the waiting time. The destination lock is
 * held for a whole batch, and the stopping flag cuts a batch short from another thread.
 */
#include "BaseAnalyticsDestination.h"

namespace zuvo
{
BaseAnalyticsDestination::ServerSettings BaseAnalyticsDestination::ServerSettings::fromReply (int status,
                                                                                             const std::string& body)
{
    ServerSettings settings;

    // Without a reply, sending stays enabled but no event type is listed, so isEventTypeEnabled
    // refuses each type and buildRequestLines yields no lines.
    if (status == 0)
        return settings;

    const auto reply = juce::JSON::parse (juce::String::fromUTF8 (body.data(), (int) body.size()));

    if (auto* object = reply.getDynamicObject())
    {
        if (object->hasProperty ("enabled"))
            settings.enabled = (bool) object->getProperty ("enabled");

        if (object->hasProperty ("eventTypes"))
        {
            const auto types = object->getProperty ("eventTypes");

            // Each of the 256 types gets an entry, false when the reply does not name it. For
            // {"0": true, "3": false} type 0 is on, while 3 and 41 are off; with "enabled" false
            // all are off.
            for (int type = 0; type < 256; ++type)
                settings.eventTypeEnabled[type] = settings.enabled && (bool) types.getProperty (juce::String (type), false);
        }
    }

    return settings;
}

bool BaseAnalyticsDestination::ServerSettings::isEventTypeEnabled (int type) const
{
    const auto found = eventTypeEnabled.find (type);
    return found != eventTypeEnabled.end() && found->second;
}

//==============================================================================
BaseAnalyticsDestination::BaseAnalyticsDestination (const juce::String& application, const juce::String& endpointPath,
                                                    const juce::String& threadName, const juce::String& relayAddress)
    : juce::ThreadedAnalyticsDestination (threadName),
      applicationId (application),
      endpointUrl ((relayAddress.endsWithChar ('/') ? relayAddress : relayAddress + "/") + endpointPath),
      curlHandle (curl_easy_init())
{
    setBatchPeriod (initialBatchPeriodMs);
}

BaseAnalyticsDestination::~BaseAnalyticsDestination()
{
    // The thread uses the curl handle, so it has to end before the cleanup below. Subclasses stop
    // it earlier still, since their builders are gone by now.
    stopSending (200);

    if (curlHandle != nullptr)
        curl_easy_cleanup (curlHandle);
}

void BaseAnalyticsDestination::startSending()
{
    if (std::exchange (started, true))
        return;

    startAnalyticsThread (initialBatchPeriodMs);
}

void BaseAnalyticsDestination::stopSending (int timeoutMs)
{
    // JUCE calls stopLoggingEvents from here before it waits for the thread, which is how a
    // running transfer gets cut off.
    stopAnalyticsThread (timeoutMs);
}

int BaseAnalyticsDestination::getMaximumBatchSize()
{
    return maximumBatchSize;
}

bool BaseAnalyticsDestination::isEnabledByServer() const
{
    const auto* settings = serverSettings.load (std::memory_order_acquire);
    return settings != nullptr && settings->enabled;
}

bool BaseAnalyticsDestination::hasConsent() const
{
    auto* preferences = PreferencesManager::getInstance();
    return preferences != nullptr && preferences->getBool (PreferenceKeys::analyticsConsentGiven);
}

int BaseAnalyticsDestination::nextBatchPeriod (int currentPeriodMs, bool succeeded) noexcept
{
    if (succeeded)
        return initialBatchPeriodMs;

    // The 64-bit product cannot overflow before the cap applies. Failures in a row give 2000, 4000
    // and so on up to 2048000; the twelfth would give 4096000 and is held at 3600000.
    const auto doubled = 2 * static_cast<juce::int64> (juce::jmax (currentPeriodMs, initialBatchPeriodMs));
    return static_cast<int> (juce::jmin (doubled, static_cast<juce::int64> (maximumBatchPeriodMs)));
}

void BaseAnalyticsDestination::fetchSettings()
{
    HttpTransferOptions options;
    options.connectTimeoutMs = settingsConnectTimeoutMs;
    options.totalTimeoutMs = settingsTimeoutMs;
    options.maximumRedirects = maximumRedirects;
    options.maximumBodyBytes = maximumSettingsBytes;
    options.abortFlag = &stopping;

    HttpResponse response;
    const auto status = performHttpTransfer (curlHandle, endpointUrl.toStdString(), nullptr, options, response);

    // The owner is filled before the pointer is published with release order, so a reader that
    // loads it with acquire sees complete settings. logBatchedEvents fetches only while the
    // pointer is null, so the object is not replaced under a reader, even after a failed fetch.
    serverSettingsOwner = std::make_unique<ServerSettings> (ServerSettings::fromReply (status, response.body));
    serverSettings.store (serverSettingsOwner.get(), std::memory_order_release);
}

bool BaseAnalyticsDestination::logBatchedEvents (const juce::Array<AnalyticsEvent>& events)
{
    const juce::ScopedLock sl (destinationLock);

    // JUCE keeps the events for another try after false and drops them from its queue after true.
    if (stopped || stopping)
        return false;

    // The user may have withdrawn consent since this destination was installed: then nothing may
    // leave the machine, and the events are dropped rather than kept.
    if (! hasConsent())
        return true;

    if (serverSettings.load() == nullptr)
        fetchSettings();

    if (stopping)
        return false;

    // The relay switched sending off: events are dropped, nothing piles up in the queue.
    if (! serverSettings.load()->enabled)
        return true;

    const auto lines = buildRequestLines (events);

    if (lines.isEmpty())
        return true;

    const auto body = lines.joinIntoString ("\n").toStdString();

    HttpTransferOptions options;
    options.connectTimeoutMs = postConnectTimeoutMs;
    options.totalTimeoutMs = postTimeoutMs;
    options.maximumRedirects = maximumRedirects;
    options.abortFlag = &stopping;

    HttpResponse response;
    // Only status 0 is a failure; an error status from the relay also ends the batch and resets
    // the period.
    const auto succeeded = performHttpTransfer (curlHandle, endpointUrl.toStdString(), &body, options, response) != 0;

    currentBatchPeriodMs = nextBatchPeriod (currentBatchPeriodMs, succeeded);
    setBatchPeriod (currentBatchPeriodMs);
    return succeeded;
}

void BaseAnalyticsDestination::stopLoggingEvents()
{
    // Raised before the lock is taken: it makes a transfer in progress give up, so stopping never
    // waits for a slow relay and the thread always ends within its time-out.
    stopping = true;
    const juce::ScopedLock sl (destinationLock);
    stopped = true;
}

juce::StringArray BaseAnalyticsDestination::buildRequestLines (const juce::Array<AnalyticsEvent>& events)
{
    juce::StringArray lines;
    const auto* settings = serverSettings.load (std::memory_order_acquire);

    if (settings == nullptr)
        return lines;

    const auto common = createCommonParameters();

    for (const auto& event : events)
    {
        if (! settings->isEventTypeEnabled (event.eventType))
            continue;

        auto parameters = createEventParameters (event);

        // Tested before the common pairs go in, since those would hide an empty event.
        if (parameters.size() == 0)
            continue;

        for (int i = 0; i < common.size(); ++i)
            parameters.set (common.getAllKeys()[i], common.getAllValues()[i]);

        lines.add (buildLine (parameters));
    }

    return lines;
}

juce::String BaseAnalyticsDestination::buildLine (const juce::StringPairArray& parameters)
{
    juce::StringArray pairs;

    // Keys are written as they are, so they must need no encoding; ec = info and ea = exception
    // give "ec=info&ea=exception".
    for (int i = 0; i < parameters.size(); ++i)
        pairs.add (parameters.getAllKeys()[i] + "="
                   + juce::String (percentEncode (parameters.getAllValues()[i].toStdString())));

    return pairs.joinIntoString ("&");
}
} // namespace zuvo
