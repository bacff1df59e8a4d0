#pragma once

#include "../queue/MessageThreadExecutionQueue.h"
#include "MemoryViewParameterHelpers.h"

#include <movra_parameters/movra_parameters.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace movra
{
/** One waiting report of the message-thread parameter link: which parameter (its registry index)
    and what happened. It carries no value: the value is read when it is delivered. */
struct MemoryParameterChangeMessage
{
    enum class Type : std::int32_t
    {
        valueChanged = 0,
        gestureStarted = 1,
        gestureEnded = 2
    };

    std::int32_t index;
    Type type;

    static constexpr MemoryParameterChangeMessage empty() noexcept { return { -100, Type::valueChanged }; }
};

/** The parameter link an editor's views use: the processor's parameters, with every listener
    called on the message thread only.

    Parameters change on any thread (host automation, the audio thread, a state restore on a host
    thread). A change made on the message thread reaches the listeners at once. A change made on
    another thread marks its parameter as pending and, when it was not pending yet, pushes one
    small message; the message thread then calls every listener with the parameter's value of
    that moment. So several changes before one tick arrive as one call with the latest value, and
    the changing thread never waits, locks or allocates. Gestures travel through the same queue,
    so a listener sees a gesture start, the change and the gesture end in the order they happened.

    While a state restore runs (the registry's restore notifications), deliveries wait, so the
    restored values arrive together once it has ended.

    Built, used and destroyed on the message thread; the reporting operations run on any thread.
*/
class MemoryMessageThreadParameterLink : public MemoryParameterLink,
                                         private MessageThreadExecutionQueue<MemoryParameterChangeMessage>::Handler,
                                         private MemoryViewParameterHelpers::Listener
{
public:
    MemoryMessageThreadParameterLink (ParameterInstanceSet& instances, MemoryViewParameterHelpers& registry);

    /** Stops listening to the instances first, so no thread reports into a link being destroyed.
        Listeners registered here must have been removed before. */
    ~MemoryMessageThreadParameterLink() override;

    // Reports of the parameter instances, on the thread that changed the parameter.
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override;
    void parameterGestureStarted (std::string_view id) override;
    void parameterGestureEnded (std::string_view id) override;

    /** Message thread: delivers what is waiting now without waiting for the timer (tests). */
    void deliverWaitingMessages() { queue.deliverWaitingMessages(); }
    int getNumWaitingMessages() const noexcept { return queue.getNumWaitingMessages(); }
    bool isDeliveryEnabled() const noexcept { return queue.isDeliveryEnabled(); }
    static constexpr int deliveryIntervalMs = MessageThreadExecutionQueue<MemoryParameterChangeMessage>::deliveryIntervalMs;

    /** Gesture reports dropped because every slot of the queue was taken (only when the message
        thread has not run for thousands of gestures). */
    int getNumDroppedGestures() const noexcept { return droppedGestures.load(); }

private:
    using Queue = MessageThreadExecutionQueue<MemoryParameterChangeMessage>;

    struct Entry
    {
        std::string_view id;
        std::int32_t index = 0;
        std::atomic<bool> valuePending { false };
    };

    void parameterRestoreStarted() override;
    void parameterRestoreEnded() override;

    void handleEvent (const MemoryParameterChangeMessage& message) override;
    void handleOverflow() override;

    void report (std::string_view id, MemoryParameterChangeMessage::Type type);
    void deliverValue (Entry& entry);
    Entry* findEntry (std::string_view id) const;

    MemoryViewParameterHelpers* registry;

    // Written in the constructor only; read by every thread afterwards.
    std::vector<std::unique_ptr<Entry>> entries;
    std::map<std::string_view, Entry*, std::less<>> entryOfId;
    std::map<std::int32_t, Entry*> entryOfIndex;

    std::atomic<int> droppedGestures { 0 };

    // Last: gone first, so no delivery meets a link being taken apart.
    Queue queue { *this };

    JUCE_DECLARE_NON_COPYABLE (MemoryMessageThreadParameterLink)
};
} // namespace movra
