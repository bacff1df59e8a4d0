#pragma once

#include "BaseAnalyticsDestination.h"

namespace zuvo
{
/** A destination for the maker's own collector ("collect/" + application id): it forwards only
    events of type 41, with their own parameters, plus the tracking id and the product version.
    Its thread starts at once. */
class KorvaneAnalyticsDestination : public BaseAnalyticsDestination
{
public:
    KorvaneAnalyticsDestination (const juce::String& applicationId, const juce::String& trackingId,
                                 const juce::String& relayAddress = ServerAddresses::getRelayAddress());
    ~KorvaneAnalyticsDestination() override;

protected:
    juce::StringPairArray createEventParameters (const AnalyticsEvent& event) override;
    juce::StringPairArray createCommonParameters() override;

private:
    juce::String trackingId;
};
} // namespace zuvo
