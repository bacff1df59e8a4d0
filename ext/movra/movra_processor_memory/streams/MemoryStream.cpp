#include "MemoryStream.h"

#include "../logging/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace movra
{
namespace
{
    constexpr std::string_view streamIds[] { "band_quality", "magnitudes", "meter_levels",
                                             "stereo_properties" };

    int queuedPackets (int writeIndex, int readIndex) noexcept
    {
        return (writeIndex - readIndex + MemoryStream::fifoSize) % MemoryStream::fifoSize;
    }

    /** Delivery period for a granted rate: 1000 / rate ms, rounded to nearest (ties to even) in
        single precision. Rates so small that the period does not fit an int get the longest
        period the timer takes. */
    int periodForRate (float grantedRate) noexcept
    {
        const float periodMs = 1000.0f / grantedRate;

        if (! std::isfinite (periodMs) || periodMs >= (float) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        return (int) std::nearbyint (periodMs);
    }
} // namespace

//==============================================================================
void MemoryStream::FifoSlot::resize (std::size_t numChannels, std::size_t samplesPerChannel)
{
    samples.assign (numChannels * samplesPerChannel, 0.0f);
    writeChannels.clear();
    readChannels.clear();
    writeChannels.reserve (numChannels);
    readChannels.reserve (numChannels);

    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* first = samples.data() + channel * samplesPerChannel;
        writeChannels.emplace_back (first, samplesPerChannel);
        readChannels.emplace_back (first, samplesPerChannel);
    }
}

//==============================================================================
MemoryStream::MemoryStreamConsumer::MemoryStreamConsumer (MemoryStream& owner,
                                                          std::string_view id)
    : memoryStream (owner), consumerId (id)
{
}

bool MemoryStream::MemoryStreamConsumer::subscribe (std::string_view streamId,
                                                    FormatCallback onFormat,
                                                    DataCallback onData, float rate)
{
    return memoryStream.subscribe (consumerId, streamId, std::move (onFormat), std::move (onData),
                                   rate);
}

void MemoryStream::MemoryStreamConsumer::unsubscribe (std::string_view streamId)
{
    memoryStream.unsubscribe (consumerId, streamId);
}

//==============================================================================
MemoryStream::MemoryStream()
{
    for (auto id : streamIds)
        streams.try_emplace (id);
}

MemoryStream::~MemoryStream()
{
    // No delivery may run once teardown starts; stopTimer waits for a running tick.
    stopTimer();

    const std::lock_guard<std::mutex> lock (subscriptionLock);
    consumers.clear();
}

MemoryStream::StreamEntry& MemoryStream::getEntry (std::string_view streamId)
{
    // The table never changes after construction, so this lookup is safe on the audio thread.
    const auto found = streams.find (streamId);

    if (found == streams.end())
        throw std::out_of_range ("invalid map<K, T> key");

    return found->second;
}

bool MemoryStream::hasSubscribers (std::string_view streamId)
{
    return getEntry (streamId).numSubscribers.load() > 0;
}

void MemoryStream::setRateNegotiator (std::string_view streamId, RateNegotiator negotiator)
{
    auto& entry = getEntry (streamId);
    const std::lock_guard<std::mutex> lock (subscriptionLock);
    entry.rateNegotiator = std::move (negotiator);
}

float MemoryStream::getRate (std::string_view streamId)
{
    return getEntry (streamId).rate.load();
}

void MemoryStream::setFormat (std::string_view streamId, std::uint64_t numChannels,
                              std::uint64_t samplesPerChannel)
{
    auto& entry = getEntry (streamId);
    const std::lock_guard<std::mutex> lock (subscriptionLock);

    entry.numChannels = numChannels;
    entry.samplesPerChannel = samplesPerChannel;

    for (auto& slot : entry.fifo->slots)
        slot.resize ((std::size_t) numChannels, (std::size_t) samplesPerChannel);

    // Packets of the old shape are dropped.
    entry.fifo->writeIndex.store (0);
    entry.fifo->readIndex.store (0);

    notifyFormat (entry);
}

WriteChannels* MemoryStream::beginWrite (std::string_view streamId)
{
    // Nobody listens while the delivery is stopped: produce nothing and count nothing.
    if (getTimerInterval() == 0)
        return nullptr;

    auto& fifo = *getEntry (streamId).fifo;
    const auto readIndex = fifo.readIndex.load (std::memory_order_acquire);
    const auto writeIndex = fifo.writeIndex.load (std::memory_order_relaxed);

    if (queuedPackets (writeIndex, readIndex) == fifoSize - 1)
    {
        failedWrites.fetch_add (1, std::memory_order_relaxed);
        return nullptr;
    }

    return &fifo.slots[(std::size_t) writeIndex].writeChannels;
}

void MemoryStream::finishWrite (std::string_view streamId)
{
    auto& fifo = *getEntry (streamId).fifo;
    const auto readIndex = fifo.readIndex.load (std::memory_order_acquire);
    const auto writeIndex = fifo.writeIndex.load (std::memory_order_relaxed);

    // A finishWrite without a granted beginWrite must not overrun the reader: with a full queue
    // the advance would make it look empty and lose every waiting packet.
    if (queuedPackets (writeIndex, readIndex) == fifoSize - 1)
        return;

    fifo.writeIndex.store ((writeIndex + 1) % fifoSize, std::memory_order_release);
}

//==============================================================================
MemoryStream::MemoryStreamConsumer* MemoryStream::createConsumer (std::string_view consumerId)
{
    auto consumer = std::make_unique<MemoryStreamConsumer> (*this, consumerId);
    auto* result = consumer.get();

    const std::lock_guard<std::mutex> lock (subscriptionLock);
    consumers.push_back (std::move (consumer));
    return result;
}

void MemoryStream::removeConsumers (std::string_view consumerIdView)
{
    const std::string consumerId (consumerIdView);
    bool noConsumerLeft = false;

    {
        const std::lock_guard<std::mutex> lock (subscriptionLock);

        // A removed consumer's callbacks belong to a view that is going away: drop them with it,
        // so no later tick can reach them.
        for (auto& [id, entry] : streams)
            removeSubscriptions (entry, consumerId);

        consumers.erase (std::remove_if (consumers.begin(), consumers.end(),
                                         [&] (const auto& consumer)
                                         { return consumer->getConsumerId() == consumerId; }),
                         consumers.end());
        noConsumerLeft = consumers.empty();
    }

    // Outside the lock: stopping waits for a running tick, and that tick needs the lock.
    if (noConsumerLeft)
        stopTimer();
}

void MemoryStream::removeConsumer (MemoryStreamConsumer* consumer)
{
    bool noConsumerLeft = false;

    {
        const std::lock_guard<std::mutex> lock (subscriptionLock);
        const auto found = std::find_if (consumers.begin(), consumers.end(),
                                         [&] (const auto& c) { return c.get() == consumer; });

        if (found == consumers.end())
            return;

        const std::string consumerId = (*found)->getConsumerId();
        consumers.erase (found);

        const bool idStillUsed = std::any_of (consumers.begin(), consumers.end(),
                                              [&] (const auto& c) { return c->getConsumerId() == consumerId; });
        if (! idStillUsed)
            for (auto& [id, entry] : streams)
                removeSubscriptions (entry, consumerId);

        noConsumerLeft = consumers.empty();
    }

    if (noConsumerLeft)
        stopTimer();
}

bool MemoryStream::subscribe (const std::string& consumerId, std::string_view streamId,
                              StreamConsumer::FormatCallback onFormat,
                              StreamConsumer::DataCallback onData, float requestedRate)
{
    auto& entry = getEntry (streamId);

    // Without a data callback every tick would fail on the delivery thread.
    if (! onData)
        return false;

    const std::lock_guard<std::mutex> lock (subscriptionLock);

    if (! entry.rateNegotiator)
        return false;

    const auto granted = entry.rateNegotiator (requestedRate, consumerId);

    if (! (granted >= 0.0f)) // negative refuses; NaN is no rate either
        return false;

    entry.subscribers.push_back ({ std::move (onData), std::move (onFormat), consumerId });
    entry.numSubscribers.store (entry.subscribers.size());
    entry.rate.store (granted);

    // The timer runs at the fastest period ever granted while it runs; it never slows down.
    const auto period = std::max (1, periodForRate (granted));
    const auto current = getTimerInterval();

    if ((current == 0 || current > period) && period != current)
        startTimer (period);

    notifyFormat (entry);
    return true;
}

void MemoryStream::unsubscribe (const std::string& consumerId, std::string_view streamId)
{
    auto& entry = getEntry (streamId);
    const std::lock_guard<std::mutex> lock (subscriptionLock);
    removeSubscriptions (entry, consumerId);
}

void MemoryStream::removeSubscriptions (StreamEntry& entry, const std::string& consumerId)
{
    auto& list = entry.subscribers;
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&] (const Subscriber& s) { return s.consumerId == consumerId; }),
                list.end());
    entry.numSubscribers.store (list.size());
}

void MemoryStream::notifyFormat (StreamEntry& entry)
{
    const auto rate = entry.rate.load();

    if (entry.numChannels == 0 || entry.samplesPerChannel == 0 || rate == -1.0f)
        return;

    for (auto& subscriber : entry.subscribers)
        if (subscriber.onFormat)
            subscriber.onFormat (rate, entry.numChannels, entry.samplesPerChannel);
}

//==============================================================================
void MemoryStream::hiResTimerCallback()
{
    if (const auto failed = failedWrites.exchange (0); failed > 0)
        log ("Failed to enqueue " + juce::String (failed)
             + " stream data packets. Consider increasing FIFO length");

    const std::lock_guard<std::mutex> lock (subscriptionLock);

    for (auto& [id, entry] : streams)
    {
        auto& fifo = *entry.fifo;
        const auto readIndex = fifo.readIndex.load (std::memory_order_relaxed);
        const auto ready = queuedPackets (fifo.writeIndex.load (std::memory_order_acquire),
                                          readIndex);

        for (int i = 0; i < ready; ++i)
        {
            const auto& channels = fifo.slots[(std::size_t) ((readIndex + i) % fifoSize)].readChannels;

            for (auto& subscriber : entry.subscribers)
            {
                // A failing view must not end the delivery thread (and with it the process).
                try
                {
                    subscriber.onData (channels);
                }
                catch (const std::exception& e)
                {
                    log ("Stream subscriber of " + juce::String (std::string (id)) + " failed: "
                         + e.what());
                }
                catch (...)
                {
                    log ("Stream subscriber of " + juce::String (std::string (id)) + " failed");
                }
            }
        }

        // Only now may the producer reuse the delivered slots.
        fifo.readIndex.store ((readIndex + ready) % fifoSize, std::memory_order_release);
    }
}
} // namespace movra
