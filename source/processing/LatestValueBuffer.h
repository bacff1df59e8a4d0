#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

/** Hands values from writer threads to one reader thread. A push writes into the slot after the
    current one and only then publishes that slot, so the reader copies a completely written value
    as long as fewer than N - 1 pushes happen during one read.

    Writers may be on several threads (the message thread changes the target while the host's
    thread restores a state): pushes are serialised by a lock, so no two of them can step past
    each other or past the last slot. The reader never locks; the audio thread may read, it must
    never push. */
template <typename T, size_t N>
class LatestValueBuffer
{
public:
    static_assert (N >= 2, "a push must have a slot other than the one being read");

    explicit LatestValueBuffer (const T& initial = T())
    {
        for (auto& slot : slots)
            slot = initial;
    }

    /** Any thread but the audio thread. */
    void push (const T& value)
    {
        const std::lock_guard<std::mutex> writer (writerLock);
        const auto next = (readIndex.load (std::memory_order_relaxed) + 1) % N;
        slots[next] = value;
        readIndex.store (next, std::memory_order_release);
    }

    /** Reader thread: a copy of the latest completely written value. */
    T read() const noexcept { return slots[readIndex.load (std::memory_order_acquire)]; }

private:
    std::atomic<uint64_t> readIndex { 0 };
    std::mutex writerLock; // serialises the writers only
    T slots[N];
};
