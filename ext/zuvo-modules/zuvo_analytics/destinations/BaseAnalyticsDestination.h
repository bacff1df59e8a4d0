#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include <juce_analytics/juce_analytics.h>
#include <zuvo_server/zuvo_server.h>

namespace zuvo
{
/** A destination that sends analytics events in batches from a thread of its own to the maker's
    relay. Before the first batch it fetches the relay's settings, which can switch sending off
    altogether or per event type. Every batch first checks the user's consent: without consent
    "true" nothing is fetched or sent and the batch's events are dropped.

    Events arrive on the logging thread (queued by JUCE); settings, lines and transfers run on the
    destination's thread. Subclasses must stop the thread in their own destructor. */
class BaseAnalyticsDestination : public juce::ThreadedAnalyticsDestination
{
public:
    using AnalyticsEvent = juce::AnalyticsDestination::AnalyticsEvent;

    struct ServerSettings
    {
        /** For the types 0 to 255 that the reply names: sending allowed. */
        std::map<int, bool> eventTypeEnabled;
        /** Sending allowed at all; true until a reply says otherwise. */
        bool enabled = true;

        /** The settings a reply stands for: status 0 (no reply) keeps the defaults; any other
            status reads "enabled" (true when absent) and, when present, "eventTypes". */
        static ServerSettings fromReply (int status, const std::string& body);

        bool isEventTypeEnabled (int type) const;
    };

    static constexpr int initialBatchPeriodMs = 1000;
    /** Failed batches double the period up to this (an hour). */
    static constexpr int maximumBatchPeriodMs = 60 * 60 * 1000;
    static constexpr long settingsConnectTimeoutMs = 500;
    static constexpr long settingsTimeoutMs = 3000;
    static constexpr long postConnectTimeoutMs = 5000;
    static constexpr long postTimeoutMs = 15000;
    static constexpr long maximumRedirects = 5;
    static constexpr std::size_t maximumSettingsBytes = 64 * 1024;

    /** The endpoint is the relay address + endpointPath; the relay address defaults to the
        configured one. The thread is not started here. */
    BaseAnalyticsDestination (const juce::String& applicationId, const juce::String& endpointPath,
                              const juce::String& threadName,
                              const juce::String& relayAddress = ServerAddresses::getRelayAddress());
    ~BaseAnalyticsDestination() override;

    /** Starts the sending thread with the initial batch period (once). */
    void startSending();

    int getMaximumBatchSize() override;
    /** Destination thread. */
    bool logBatchedEvents (const juce::Array<AnalyticsEvent>& events) override;
    /** Abandons a transfer in progress and waits until the destination thread has left it. */
    void stopLoggingEvents() override;

    /** Any thread. False until the settings were fetched, then whether the relay allows sending. */
    bool isEnabledByServer() const;

    /** Any thread. The period the next batch waits for. */
    int getCurrentBatchPeriodMs() const noexcept { return currentBatchPeriodMs.load(); }
    const juce::String& getEndpointUrl() const noexcept { return endpointUrl; }

    /** The period after a batch: back to the initial period on success, doubled (at most the
        maximum) on failure. */
    static int nextBatchPeriod (int currentPeriodMs, bool succeeded) noexcept;

    /** One line per event that the settings allow and that has parameters of its own: the event's
        pairs, then the common pairs (a common key already present is replaced in place), as
        key=value joined with "&", values percent-encoded. */
    juce::StringArray buildRequestLines (const juce::Array<AnalyticsEvent>& events);

    static juce::String buildLine (const juce::StringPairArray& parameters);

protected:
    /** The pairs of one event; empty drops the event. */
    virtual juce::StringPairArray createEventParameters (const AnalyticsEvent& event) = 0;
    /** The pairs every line ends with. */
    virtual juce::StringPairArray createCommonParameters() = 0;

    /** For subclass destructors: stops the thread (waiting at most the time-out once the transfer
        in progress has been abandoned). */
    void stopSending (int timeoutMs);

private:
    void saveUnloggedEvents (const std::deque<AnalyticsEvent>&) override {}
    void restoreUnloggedEvents (std::deque<AnalyticsEvent>&) override {}

    bool hasConsent() const;
    void fetchSettings();

    std::atomic<int> currentBatchPeriodMs { initialBatchPeriodMs };
    const int maximumBatchSize = 20;
    bool stopped = false;
    std::atomic<bool> stopping { false };
    bool started = false;
    juce::String applicationId;
    juce::String endpointUrl;
    std::unique_ptr<ServerSettings> serverSettingsOwner;
    std::atomic<ServerSettings*> serverSettings { nullptr };
    CURL* curlHandle = nullptr;
    juce::CriticalSection destinationLock;

    JUCE_DECLARE_NON_COPYABLE (BaseAnalyticsDestination)
};
} // namespace zuvo
