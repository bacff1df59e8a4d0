#pragma once

#include "CoalescedMessageThreadCall.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace movra
{
/** Carries small messages from any thread to the message thread.

    Producers (the audio thread, host threads, timer threads) push one 64-bit message into a ring
    of slots without locking, allocating or waiting; a timer on the message thread takes the
    messages in push order and hands each to handleEvent.

    Nothing on the producer side ever waits: a push that finds every slot taken returns false and
    leaves a mark that the next tick reports through handleOverflow, so the owner can catch up from
    its own state. Owners keep the ring short by coalescing (one waiting message per parameter or
    resource), since every delivery reads the value current at that moment.

    Delivery is one coalesced message-thread call: every push requests it after writing its slot,
    so a tick always comes after the last message, and the process's one ticker runs only while
    messages wait. Producers never start a JUCE timer (that takes JUCE's timer lock).

    The messages go to a Handler, the owner, which holds the queue as a member declared after
    everything its deliveries use. The queue is then destroyed while the owner is still whole, and
    its delivery call waits for a delivery in progress and lets none start after: destroying the
    owner is safe on any thread. (A queue that was a base of its handler would still take a tick
    after the handler's part was gone.)

    Message: a trivially copyable 64-bit record with a static empty() that no real message equals.
*/
template <typename Message, int numSlots = 2048>
class MessageThreadExecutionQueue
{
public:
    static_assert (sizeof (Message) == sizeof (std::uint64_t), "a message is one 64-bit word");
    static_assert (std::is_trivially_copyable_v<Message>);
    static_assert (numSlots >= 64 && (numSlots & (numSlots - 1)) == 0, "a power of two, at least 64");

    /** How often the message thread looks for waiting messages while some wait. */
    static constexpr int deliveryIntervalMs = CoalescedMessageThreadCall::deliveryIntervalMs;

    /** What the message thread hands the messages to. */
    class Handler
    {
    public:
        /** Message thread: one message, in push order. */
        virtual void handleEvent (const Message& message) = 0;

        /** Message thread: some push found the ring full since the last tick; the owner delivers
            whatever its own marks say is still outstanding. */
        virtual void handleOverflow() {}

    protected:
        ~Handler() = default;
    };

    /** Message thread. The first ticket is 0; tests start elsewhere to cross the counters'
        wrap-around. */
    explicit MessageThreadExecutionQueue (Handler& messageHandler, std::int32_t firstTicket = 0)
        : handler (messageHandler),
          block (std::make_unique<Block>())
    {
        block->pushCounter.store ((std::uint32_t) firstTicket);
        block->popCounter.store ((std::uint32_t) firstTicket);
        for (auto& slot : block->slots)
            slot.store (emptyBits());
    }

    /** Any thread. Messages still waiting are dropped. */
    ~MessageThreadExecutionQueue() = default;

    /** Any thread; lock-free, allocation-free, never waits. False when every slot holds a message
        that the message thread has not taken yet; the next tick then calls handleOverflow. */
    bool push (const Message& message) noexcept
    {
        auto ticket = block->pushCounter.load();

        for (;;)
        {
            // popCounter only grows, so a stale read can only make the ring look fuller.
            if (distance (block->popCounter.load(), ticket) >= numSlots)
            {
                overflowed.store (true);
                delivery.request();
                return false;
            }

            if (block->pushCounter.compare_exchange_weak (ticket, ticket + 1))
                break;
        }

        // The ticket numSlots earlier has been taken (popCounter moved past it only after its
        // slot was emptied), so this slot is free.
        block->slots[slotIndexOfTicket (ticket)].store (toBits (message));
        delivery.request();
        return true;
    }

    /** Message thread: hands every message that is complete now to handleEvent, in push order,
        then reports an overflow. This is what every timer tick does while delivery is enabled. */
    void deliverWaitingMessages()
    {
        for (;;)
        {
            const auto ticket = block->popCounter.load();

            if (distance (ticket, block->pushCounter.load()) <= 0)
                break;

            const auto bits = block->slots[slotIndexOfTicket (ticket)].exchange (emptyBits());

            // Its producer has counted but not written yet; its request after the write brings
            // the next tick.
            if (bits == emptyBits())
                break;

            block->popCounter.store (ticket + 1);
            deliverSafely ([&] { handler.handleEvent (fromBits (bits)); });
        }

        if (overflowed.exchange (false))
            deliverSafely ([&] { handler.handleOverflow(); });
    }

    /** Any thread. While disabled the ticks deliver nothing; messages keep waiting, and are
        delivered at the first tick after delivery is enabled again. */
    void setDeliveryEnabled (bool shouldDeliver) noexcept
    {
        deliveryEnabled.store (shouldDeliver);
        if (shouldDeliver)
            delivery.request();
    }
    bool isDeliveryEnabled() const noexcept { return deliveryEnabled.load(); }

    /** Any thread: how many pushed messages the message thread has not taken yet. */
    int getNumWaitingMessages() const noexcept
    {
        return distance (block->popCounter.load(), block->pushCounter.load());
    }

    /** Consecutive tickets land 64 bytes apart (bits 0-2 and 3-5 of the ring index exchanged), so
        neighbouring producers and the consumer do not share a cache line. */
    static constexpr int slotIndexOfTicket (std::uint32_t ticket) noexcept
    {
        const auto i = ticket & (std::uint32_t) (numSlots - 1);
        return (int) ((i & ~0x3fu) | ((i & 0x7u) << 3) | ((i >> 3) & 0x7u));
    }

private:
    struct Block
    {
        alignas (64) std::atomic<std::uint32_t> pushCounter { 0 };
        alignas (64) std::atomic<std::uint32_t> popCounter { 0 };
        alignas (64) std::atomic<std::uint64_t> slots[numSlots];
    };

    static std::uint64_t toBits (const Message& message) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &message, sizeof (bits));
        return bits;
    }

    static Message fromBits (std::uint64_t bits) noexcept
    {
        Message message;
        std::memcpy (&message, &bits, sizeof (bits));
        return message;
    }

    static std::uint64_t emptyBits() noexcept { return toBits (Message::empty()); }

    /** to - from as a signed 32-bit count, correct across the wrap-around of the tickets. */
    static int distance (std::uint32_t from, std::uint32_t to) noexcept
    {
        return (int) (std::int32_t) (to - from);
    }

    /** A handler that raises must not take the message loop down with it, nor stop the messages
        behind it. */
    template <typename Function>
    static void deliverSafely (Function&& function)
    {
        try
        {
            function();
        }
        catch (...)
        {
        }
    }

    void deliverIfEnabled()
    {
        if (deliveryEnabled.load())
            deliverWaitingMessages();
    }

    Handler& handler;
    std::unique_ptr<Block> block;
    std::atomic<bool> deliveryEnabled { true };
    std::atomic<bool> overflowed { false };
    // Last, so it is gone (and no tick can reach the queue) before the block is freed.
    CoalescedMessageThreadCall delivery { [this] { deliverIfEnabled(); } };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadExecutionQueue)
};
} // namespace movra
