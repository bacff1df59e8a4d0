#pragma once

#include "BaseAnalyticsDestination.h"

namespace zuvo
{
/** The destination the product installs: Measurement-Protocol style lines (cid, v, aip, t, ec, ea,
    el, cd1 to cd16, an, av, ul) sent to the relay's "ga/" + application id endpoint. */
class RelayedGoogleAnalyticsDestination : public BaseAnalyticsDestination
{
public:
    /** With startNow the sending thread starts at once; otherwise whoever installs it starts it. */
    RelayedGoogleAnalyticsDestination (const juce::String& applicationId, const juce::String& userId, bool startNow,
                                       const juce::String& relayAddress = ServerAddresses::getRelayAddress());
    ~RelayedGoogleAnalyticsDestination() override;

    /** The host's description when JUCE recognises the host, else the host executable's name. */
    static juce::String getHostName();

    /** The further pairs of a start-up line (cd1 to cd9, cd11 to cd16, an, av, ul). */
    static juce::StringPairArray createProcessorStartedParameters (const AnalyticsEvent& event);

protected:
    juce::StringPairArray createEventParameters (const AnalyticsEvent& event) override;
    juce::StringPairArray createCommonParameters() override;

private:
    juce::String userId;
};
} // namespace zuvo
