/*
 * Limits the base destination to one event type and stamps each line with a tracking id and a
 * version. The thread runs from the constructor body until the destructor; trackingId is set
 * before that and outlives it.
 */
#include "KorvaneAnalyticsDestination.h"

namespace zuvo
{
KorvaneAnalyticsDestination::KorvaneAnalyticsDestination (const juce::String& applicationId, const juce::String& tracking,
                                                          const juce::String& relayAddress)
    : BaseAnalyticsDestination (applicationId, "collect/" + applicationId, "KorvaneAnalytics", relayAddress),
      trackingId (tracking)
{
    startSending();
}

KorvaneAnalyticsDestination::~KorvaneAnalyticsDestination()
{
    stopSending (500);
}

juce::StringPairArray KorvaneAnalyticsDestination::createEventParameters (const AnalyticsEvent& event)
{
    // An empty result makes buildRequestLines drop the event.
    return event.eventType == 41 ? event.parameters : juce::StringPairArray();
}

juce::StringPairArray KorvaneAnalyticsDestination::createCommonParameters()
{
    juce::StringPairArray pairs;
    pairs.set ("tracking_id", trackingId);
    pairs.set ("product_version", "1.0.3");
    return pairs;
}
} // namespace zuvo
