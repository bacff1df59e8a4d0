#pragma once

#include "StreamConsumer.h"
#include "StreamProducer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace movra
{
/** The processor's four streams ("band_quality", "magnitudes", "meter_levels",
    "stereo_properties"), their subscribers and the delivery timer.

    Threads:
    - audio thread: beginWrite / finishWrite only; never locks or allocates;
    - delivery thread (this timer's own thread): hiResTimerCallback, which hands every queued
      packet of every stream to the stream's subscribers;
    - message thread: everything else.

    Subscribing, unsubscribing, consumer removal, format changes and the delivery exclude each
    other through subscriptionLock, so once removeConsumers returns, no callback of a removed
    consumer runs or will run. The audio thread never touches that lock.
*/
class MemoryStream : public StreamProducer,
                     public juce::HighResolutionTimer
{
public:
    /** Slots per stream; one always stays empty, so 31 packets can wait between two ticks. */
    static constexpr int fifoSize = 32;

    /** One packet's storage; allocated by setFormat and reused from then on. */
    struct FifoSlot
    {
        WriteChannels writeChannels;
        ReadChannels readChannels;
        std::vector<float> samples;

        void resize (std::size_t numChannels, std::size_t samplesPerChannel);
    };

    /** Single-writer single-reader index pair over fifoSize slots. Each index is stored only by
        its own side (writeIndex by the audio thread, readIndex by the delivery), after the slot
        contents are complete. */
    struct Fifo
    {
        const int bufferSize = fifoSize;
        std::atomic<int> readIndex { 0 };
        std::atomic<int> writeIndex { 0 };
        std::array<FifoSlot, fifoSize> slots;
    };

    struct Subscriber
    {
        StreamConsumer::DataCallback onData;
        StreamConsumer::FormatCallback onFormat;
        std::string consumerId;
    };

    struct StreamEntry
    {
        std::atomic<float> rate { -1.0f };
        std::uint64_t numChannels = 0;
        std::uint64_t samplesPerChannel = 0;
        std::unique_ptr<Fifo> fifo = std::make_unique<Fifo>();
        RateNegotiator rateNegotiator;
        std::vector<Subscriber> subscribers;
        std::atomic<std::size_t> numSubscribers { 0 };
    };

    /** The view side of one editor link; created and owned by the memory stream. */
    class MemoryStreamConsumer : public StreamConsumer
    {
    public:
        MemoryStreamConsumer (MemoryStream& owner, std::string_view consumerId);
        ~MemoryStreamConsumer() override = default;

        bool subscribe (std::string_view streamId, FormatCallback onFormat, DataCallback onData,
                        float rate) override;
        void unsubscribe (std::string_view streamId) override;

        const std::string& getConsumerId() const noexcept { return consumerId; }

    private:
        MemoryStream& memoryStream;
        const std::string consumerId;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryStreamConsumer)
    };

    MemoryStream();
    ~MemoryStream() override;

    // StreamProducer
    bool hasSubscribers (std::string_view streamId) override;
    void setRateNegotiator (std::string_view streamId, RateNegotiator negotiator) override;
    float getRate (std::string_view streamId) override;
    void setFormat (std::string_view streamId, std::uint64_t numChannels,
                    std::uint64_t samplesPerChannel) override;
    WriteChannels* beginWrite (std::string_view streamId) override;
    void finishWrite (std::string_view streamId) override;

    /** Message thread: a new consumer for an editor link; the memory stream owns it. */
    MemoryStreamConsumer* createConsumer (std::string_view consumerId);

    /** Message thread: destroys every consumer with this id together with its subscriptions, and
        stops the delivery when no consumer is left. */
    void removeConsumers (std::string_view consumerId);

    /** Message thread: destroys this one consumer. Subscriptions belong to the consumer id, so
        they go with it only when no other consumer of that id is left (a view that reconnects
        holds a new consumer of the same id while the old one is released). Stops the delivery
        when no consumer is left. */
    void removeConsumer (MemoryStreamConsumer* consumer);

    /** Delivery thread: hands every queued packet to the subscribers of its stream. */
    void hiResTimerCallback() override;

private:
    StreamEntry& getEntry (std::string_view streamId);
    bool subscribe (const std::string& consumerId, std::string_view streamId,
                    StreamConsumer::FormatCallback onFormat, StreamConsumer::DataCallback onData,
                    float requestedRate);
    void unsubscribe (const std::string& consumerId, std::string_view streamId);
    static void removeSubscriptions (StreamEntry& entry, const std::string& consumerId);

    /** Tells the stream's subscribers its shape, once both a format and a rate exist. Called with
        subscriptionLock held. */
    static void notifyFormat (StreamEntry& entry);

    std::map<std::string_view, StreamEntry, std::less<>> streams;
    std::vector<std::unique_ptr<MemoryStreamConsumer>> consumers;
    std::atomic<std::int64_t> failedWrites { 0 };

    // Message thread and delivery thread only; see the class comment.
    std::mutex subscriptionLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryStream)
};
} // namespace movra
