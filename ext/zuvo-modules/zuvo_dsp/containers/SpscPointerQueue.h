#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace zuvo::dsp
{
/** A bounded lock-free queue of pointers between one producer thread and one consumer thread.
    The slots are allocated on construction; push and pop never allocate, lock or wait. */
template <typename T>
class SpscPointerQueue
{
public:
    explicit SpscPointerQueue (std::size_t capacity) : slots (capacity + 1, nullptr) {}

    /** Producer. False when full. */
    bool push (T* item) noexcept
    {
        const auto tail = writePosition.load (std::memory_order_relaxed);
        const auto next = (tail + 1) % slots.size();
        if (next == readPosition.load (std::memory_order_acquire))
            return false;
        slots[tail] = item;
        writePosition.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer. False when empty. */
    bool pop (T*& item) noexcept
    {
        const auto head = readPosition.load (std::memory_order_relaxed);
        if (head == writePosition.load (std::memory_order_acquire))
            return false;
        item = slots[head];
        readPosition.store ((head + 1) % slots.size(), std::memory_order_release);
        return true;
    }

    /** Approximate when called while the other side runs. */
    std::size_t size() const noexcept
    {
        const auto w = writePosition.load(), r = readPosition.load();
        return (w + slots.size() - r) % slots.size();
    }

private:
    std::vector<T*> slots;
    std::atomic<std::size_t> writePosition { 0 };
    std::atomic<std::size_t> readPosition { 0 };
};
} // namespace zuvo::dsp
