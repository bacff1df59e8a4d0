/*
 * Gives the controller tests a complete processor, recorders for what it sends out, and helpers to
 * read and write saved state trees. Tests change parameters or issue requests through the
 * processor's parts and then look at the recorders: notifications are counted by a listener, while
 * stream packets are copied under a lock and fetched from the test's thread. Both recorders hold
 * references into the processor's memory and deregister in their destructors, so they must be
 * declared after the processor they watch.
 */
#pragma once

#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace arvo::test
{
/** A whole processor, as the host builds it, with short ways to its parts. */
struct ProcessorFixture
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();

    MainProcessingController& main() { return processor->getMainController(); }
    movra::ProcessorMemory& memory() { return processor->getProcessorMemory(); }
    movra::ParameterLink& link() { return main().getParameterLink(); }
    SpectralAnalysisModel& model() { return processor->getModel().getSpectralAnalysisModel(); }
    SpectralAnalysisController& spectral() { return main().getSpectralAnalysisController(); }

    // T has to be the type the parameter really holds, int for general_analyzer_speed and float
    // for hose_target_mean; std::get throws for any other and does not convert.
    template <typename T>
    T value (std::string_view id) { return std::get<T> (link().getValue (id)); }
};

/** Notifications of one request name, counted with their last argument. */
struct NotificationCounter
{
    NotificationCounter (movra::Requests& r, std::string_view requestName) : requests (r), name (requestName)
    {
        // The callback keeps a pointer to this object, so a counter must stay where it was built.
        // The count has no lock and suits notifications that arrive on the thread that reads it.
        requests.registerListener (name, "NotificationCounter", [this] (const movra::Value& v) { ++count; last = v; });
    }

    // Deregisters with the same pair of names as the constructor, before the captured pointer
    // becomes invalid.
    ~NotificationCounter() { requests.unregisterListener (name, "NotificationCounter"); }

    movra::Requests& requests;
    std::string name;
    int count = 0;
    movra::Value last;
};

/** Packets of the processor's streams as a view would receive them (delivery thread). */
class StreamRecorder
{
public:
    struct Packet
    {
        std::vector<std::vector<float>> channels;
    };

    explicit StreamRecorder (movra::ProcessorMemory& processorMemory) : memory (processorMemory)
    {
        consumer = memory.createStreamConsumer ("StreamRecorder");
    }

    ~StreamRecorder() { memory.releaseStreamConsumers ("StreamRecorder"); }

    bool subscribe (std::string_view streamId, float rate = 60.0f)
    {
        // The callbacks live longer than this call, so they capture their own copy of the id; the
        // view may point to text that is gone by then.
        const std::string id (streamId);
        return consumer->subscribe (
            streamId,
            [this, id] (float grantedRate, std::uint64_t, std::uint64_t)
            {
                const std::lock_guard<std::mutex> scope (lock);
                rates[id] = grantedRate;
            },
            [this, id] (const movra::ReadChannels& channels)
            {
                // The samples are copied before the lock is taken, so it is held only for the
                // append and a test fetching packets barely delays the delivery.
                Packet packet;
                for (const auto& channel : channels)
                    packet.channels.emplace_back (channel.begin(), channel.end());
                const std::lock_guard<std::mutex> scope (lock);
                packets[id].push_back (std::move (packet));
            },
            rate);
    }

    std::vector<Packet> packetsOf (const std::string& streamId)
    {
        const std::lock_guard<std::mutex> scope (lock);
        // Returns a copy made under the lock, so the caller can walk through it while packets keep
        // arriving. An id without packets gives an empty list.
        return packets[streamId];
    }

    float rateOf (const std::string& streamId)
    {
        const std::lock_guard<std::mutex> scope (lock);
        // Returns -1 as long as no rate has been reported for the stream.
        return rates.count (streamId) != 0 ? rates[streamId] : -1.0f;
    }

    // Keeps messages running while it waits. Each listed stream must have at least count packets;
    // the check stops at the first that falls short, and an empty list is satisfied at once.
    bool waitForPackets (const std::vector<std::string>& streamIds, std::size_t count = 1)
    {
        return pumpUntil ([&]
        {
            for (const auto& id : streamIds)
                if (packetsOf (id).size() < count)
                    return false;
            return true;
        });
    }

private:
    movra::ProcessorMemory& memory;
    movra::StreamConsumer* consumer = nullptr;
    std::mutex lock;
    std::map<std::string, std::vector<Packet>> packets;
    std::map<std::string, float> rates;
};

/** The child keys of a state-tree node, sorted (the map's own order is not defined). */
inline std::vector<std::string> childKeys (const movra::detail::state::Tree& node)
{
    std::vector<std::string> keys;
    for (const auto& entry : node.child_trees())
        keys.push_back (entry.first);
    std::sort (keys.begin(), keys.end());
    return keys;
}

/** The child node of that key, created when missing. */
inline movra::detail::state::Tree& childOf (movra::detail::state::Tree& node, const std::string& key)
{
    return (*node.mutable_child_trees())[key];
}

inline juce::var attributeOf (movra::detail::state::Tree& node, const juce::String& name)
{
    return movra::StateTree (node).readAttribute (name);
}

inline void setAttribute (movra::detail::state::Tree& node, const juce::String& name, const juce::var& value)
{
    // The StateTree is only a temporary handle; the value is written into the node itself and
    // stays there.
    movra::StateTree (node).writeAttribute (name, value);
}
} // namespace arvo::test
