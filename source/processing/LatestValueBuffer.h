#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/** Hands values from one writer thread to one reader thread without locks: a push writes into
    the next slot and only then moves the read index there, so the reader copies a completely
    written value as long as fewer than N - 1 pushes happen during one read. */
template <typename T, std::size_t N>
class LatestValueBuffer
{
public:
    explicit LatestValueBuffer (const T& initial = T())
    {
        for (auto& slot : slots)
            slot = initial;
    }

    /** Writer thread. */
    void push (const T& value) noexcept
    {
        const auto index = advance (writeIndex);
        slots[index] = value;
        advance (readIndex);
    }

    /** Reader thread: a copy of the latest completely written value. */
    T read() const noexcept { return slots[readIndex.load (std::memory_order_acquire)]; }

private:
    static uint64_t advance (std::atomic<uint64_t>& index) noexcept
    {
        auto expected = (uint64_t) (N - 1);
        if (index.compare_exchange_strong (expected, 0, std::memory_order_acq_rel))
            return 0;
        return index.fetch_add (1, std::memory_order_acq_rel) + 1;
    }

    std::atomic<uint64_t> readIndex { 0 };
    std::atomic<uint64_t> writeIndex { 0 };
    T slots[N];
};
