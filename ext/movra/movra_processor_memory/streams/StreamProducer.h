#pragma once

#include "ChannelSpan.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace movra
{
/** Decides the delivery rate granted to a consumer: (requested packets per second, consumer id)
    → granted packets per second; a negative result refuses the subscription. */
using RateNegotiator = std::function<float (float requestedRate, std::string_view consumerId)>;

/** The processor side of the streams: producers describe their packets once and then publish
    them from the audio thread. */
class StreamProducer
{
public:
    virtual ~StreamProducer() = default;

    virtual bool hasSubscribers (std::string_view streamId) = 0;
    virtual void setRateNegotiator (std::string_view streamId, RateNegotiator negotiator) = 0;

    /** The granted rate, -1 until a subscription was granted. */
    virtual float getRate (std::string_view streamId) = 0;

    virtual void setFormat (std::string_view streamId, std::uint64_t numChannels,
                            std::uint64_t samplesPerChannel) = 0;

    /** Audio thread: the channels of a free packet, or null when nobody listens or the queue is
        full. Fill every channel, then call finishWrite once. */
    virtual WriteChannels* beginWrite (std::string_view streamId) = 0;

    /** Audio thread: publishes the packet obtained from the last successful beginWrite. */
    virtual void finishWrite (std::string_view streamId) = 0;
};
} // namespace movra
