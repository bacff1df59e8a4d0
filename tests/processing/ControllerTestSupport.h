#pragma once

#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

    template <typename T>
    T value (std::string_view id) { return std::get<T> (link().getValue (id)); }
};

/** Notifications of one request name, counted with their last argument. */
struct NotificationCounter
{
    NotificationCounter (movra::Requests& r, std::string_view requestName) : requests (r), name (requestName)
    {
        requests.registerListener (name, "NotificationCounter", [this] (const movra::Value& v) { ++count; last = v; });
    }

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
        return packets[streamId];
    }

    float rateOf (const std::string& streamId)
    {
        const std::lock_guard<std::mutex> scope (lock);
        return rates.count (streamId) != 0 ? rates[streamId] : -1.0f;
    }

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

/** A state tree in memory with the handle interface the controller tree walks: attributes as
    vars, children by name. */
struct TestTree
{
    std::map<std::string, juce::var> attributes;
    std::map<std::string, TestTree> children;

    struct Handle
    {
        TestTree* node;

        void writeAttributes (const juce::NamedValueSet& set)
        {
            for (const auto& entry : set)
                node->attributes[entry.name.toString().toStdString()] = entry.value;
        }

        juce::NamedValueSet readAttributes() const
        {
            juce::NamedValueSet set;
            for (const auto& [key, value] : node->attributes)
                set.set (juce::Identifier (key), value);
            return set;
        }

        Handle getOrCreateChild (std::string_view name) { return { &node->children[std::string (name)] }; }

        template <typename Callback>
        void forEachChild (Callback&& callback)
        {
            for (auto& [key, child] : node->children)
            {
                Handle handle { &child };
                callback (key, handle);
            }
        }
    };

    Handle handle() { return { this }; }

    std::vector<std::string> childKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, child] : children)
            keys.push_back (key);
        return keys;
    }
};
} // namespace arvo::test
