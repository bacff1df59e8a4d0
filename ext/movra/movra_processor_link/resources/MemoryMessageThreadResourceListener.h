#pragma once

#include "../queue/MessageThreadExecutionQueue.h"

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace movra::Resources
{
/** One waiting delivery of the resource listener: which resource, which registration. */
struct MemoryResourceListenerMessage
{
    std::int32_t resourceKey;
    std::int32_t ownerKey;

    static constexpr MemoryResourceListenerMessage empty() noexcept
    {
        return { std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() };
    }
};

/** The resource listener an editor link hands to its views: the processor's resources, with every
    callback called on the message thread.

    The processor sets resources on any thread (the corridor mean after every analysis frame, on
    the audio thread) and calls its listeners there, under its own lock. This listener registers a
    small function with the processor that only marks the registration as pending and, when it was
    not pending yet, pushes one message; the message thread then reads the resource's value of
    that moment and calls the view's callback. Several sets before one tick therefore give one
    call with the latest value, and the processor's thread never waits or allocates here.

    Registering calls the view's callback once with the current value, at the next tick.

    Everything except the processor's calls into the registered functions runs on the message
    thread. Registrations still present when the listener is destroyed are removed from the
    processor first, so the processor never keeps a function that points at a destroyed listener.
*/
class MemoryMessageThreadResourceListener : public Listener,
                                            private MessageThreadExecutionQueue<MemoryResourceListenerMessage>::Handler
{
public:
    explicit MemoryMessageThreadResourceListener (Listener& manager);
    ~MemoryMessageThreadResourceListener() override;

    using Listener::getResource;
    using Listener::registerListener;

    /** The processor's current value, read on the caller's thread. */
    Value getResource (std::string_view name) override;

    /** A second registration of the same name and owner is ignored: the processor removes a
        listener by name and owner only when exactly one matches, so a duplicate could never be
        removed again. */
    void registerListener (std::string_view name, const std::string& ownerId, Callback callback) override;

    /** After this returns the callback is never called again, also for changes already waiting. */
    void unregisterListener (std::string_view name, const std::string& ownerId) override;

    /** JUCE's String hash of a text: h = h * 31 + c over its characters, as a signed 32-bit value. */
    static std::int32_t keyOfText (std::string_view text);

    /** Message thread: delivers what is waiting now without waiting for the timer (tests). */
    void deliverWaitingMessages() { queue.deliverWaitingMessages(); }
    int getNumWaitingMessages() const noexcept { return queue.getNumWaitingMessages(); }
    static constexpr int deliveryIntervalMs = MessageThreadExecutionQueue<MemoryResourceListenerMessage>::deliveryIntervalMs;

private:
    using Queue = MessageThreadExecutionQueue<MemoryResourceListenerMessage>;

    struct Registration
    {
        std::string name;
        std::string ownerId;
        Callback callback;
        std::atomic<bool> pending { false };
        MemoryResourceListenerMessage message {};
    };

    static std::uint64_t keyOf (MemoryResourceListenerMessage message) noexcept;

    void handleEvent (const MemoryResourceListenerMessage& message) override;
    void handleOverflow() override;
    void deliver (std::shared_ptr<Registration> registration);

    Listener& manager;

    // Message thread only. Keyed by the 64-bit pattern of the registration's message. Owner keys
    // are handed out in sequence rather than hashed from the owner id, so two registrations never
    // share a key.
    std::map<std::uint64_t, std::shared_ptr<Registration>> registrations;
    std::int32_t nextOwnerKey = 0;

    // Last: gone first, so no delivery meets a listener being taken apart.
    Queue queue { *this };

    JUCE_DECLARE_NON_COPYABLE (MemoryMessageThreadResourceListener)
};
} // namespace movra::Resources
