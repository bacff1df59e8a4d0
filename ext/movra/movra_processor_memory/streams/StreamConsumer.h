#pragma once

#include "ChannelSpan.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace movra
{
/** The view side of the streams, one per editor link. */
class StreamConsumer
{
public:
    /** (granted rate, channels, samples per channel); called on the thread that subscribes or
        changes the format. */
    using FormatCallback = std::function<void (float rate, std::uint64_t numChannels,
                                               std::uint64_t samplesPerChannel)>;

    /** One packet; called on the stream delivery thread while subscriptions are locked. The
        channels are reused after the call returns, so copy what you keep. It must not wait for
        the message thread (which may be waiting to change subscriptions) nor subscribe. */
    using DataCallback = std::function<void (const ReadChannels& channels)>;

    virtual ~StreamConsumer() = default;

    /** Returns true when the producer granted the subscription. */
    virtual bool subscribe (std::string_view streamId, FormatCallback onFormat, DataCallback onData,
                            float rate) = 0;

    /** Ends every subscription this consumer holds on the stream. */
    virtual void unsubscribe (std::string_view streamId) = 0;
};
} // namespace movra
