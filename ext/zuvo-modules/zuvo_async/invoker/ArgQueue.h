#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace zuvo::detail
{
constexpr std::size_t nextPowerOfTwo (std::size_t n)
{
    std::size_t p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

inline constexpr std::size_t cacheLineSize = 64;
} // namespace zuvo::detail

namespace zuvo::detail
{
/** A bounded single-producer, single-consumer queue that never allocates after construction and
    never grows: a push onto a full queue fails. One slot always stays free, so 63 elements take
    64 slots. */
template <typename T, std::size_t Capacity>
class BoundedSpscQueue
{
public:
    static constexpr std::size_t numSlots = detail::nextPowerOfTwo (Capacity + 1);
    static constexpr std::size_t mask = numSlots - 1;

    /** Producer side. */
    bool tryPush (const T& value) noexcept
    {
        const auto tail = tailIndex.load (std::memory_order_relaxed);
        const auto next = (tail + 1) & mask;

        if (next == cachedFront)
        {
            cachedFront = frontIndex.load (std::memory_order_acquire);

            if (next == cachedFront)
                return false;
        }

        slots[tail] = value;
        tailIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer side: moves the oldest element into the destination. */
    bool tryPop (T& destination) noexcept
    {
        const auto front = frontIndex.load (std::memory_order_relaxed);

        if (front == cachedTail)
        {
            cachedTail = tailIndex.load (std::memory_order_acquire);

            if (front == cachedTail)
                return false;
        }

        destination = std::move (slots[front]);
        frontIndex.store ((front + 1) & mask, std::memory_order_release);
        return true;
    }

    /** Consumer side. */
    bool isEmpty() const noexcept
    {
        return frontIndex.load (std::memory_order_relaxed) == tailIndex.load (std::memory_order_acquire);
    }

private:
    alignas (detail::cacheLineSize) std::atomic<std::size_t> frontIndex { 0 };
    std::size_t cachedTail = 0;
    alignas (detail::cacheLineSize) std::atomic<std::size_t> tailIndex { 0 };
    std::size_t cachedFront = 0;
    alignas (detail::cacheLineSize) T slots[numSlots] {};
};
} // namespace zuvo::detail
