#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <juce_core/juce_core.h>

/** Hands values from writer threads to one reader thread: a push writes into a slot the reader is
    not reading and only then moves the read index there, so the reader always copies a completely
    written value, the newest one published.

    The reader marks the slot it copies; the writer steps over a marked slot. Marking is checked
    against the read index again after it is set, so a writer that already passed the mark's slot
    never meets the reader inside it. With a single reader at most one slot is marked.

    Writers may be on several threads (the message thread changes the target while the host's
    thread restores a state; a frame producer on the drawing thread while the message thread
    restores the view): pushes are serialised by a spin lock held only for the copy, so no two of
    them can step past each other and no writer sleeps on a mutex. The reader never locks or
    waits; the audio thread may read, it must never push. */
template <typename T, std::size_t N>
class LatestValueBuffer
{
    static_assert (N >= 3, "the newest slot, the slot being read and the one being written");

public:
    explicit LatestValueBuffer (const T& initial = T())
    {
        for (auto& slot : slots)
            slot = initial;
        for (auto& mark : reading)
            mark.store (false);
    }

    /** Any thread but the audio thread. */
    void push (const T& value)
    {
        const juce::SpinLock::ScopedLockType writer (writerLock);
        auto index = next (writeIndex.load (std::memory_order_relaxed));
        if (reading[index].load (std::memory_order_seq_cst))
            index = next (index);

        slots[index] = value;
        writeIndex.store (index, std::memory_order_relaxed);
        readIndex.store (index, std::memory_order_seq_cst);
    }

    /** Reader thread: a copy of the newest completely written value. */
    T read() const noexcept
    {
        for (;;)
        {
            const auto index = readIndex.load (std::memory_order_seq_cst);
            reading[index].store (true, std::memory_order_seq_cst);
            if (readIndex.load (std::memory_order_seq_cst) == index)
            {
                T copy = slots[index];
                reading[index].store (false, std::memory_order_release);
                return copy;
            }
            // A newer value arrived before the mark was seen: take that one instead.
            reading[index].store (false, std::memory_order_relaxed);
        }
    }

private:
    static std::uint64_t next (std::uint64_t index) noexcept { return index + 1 == N ? 0 : index + 1; }

    std::atomic<std::uint64_t> readIndex { 0 };
    std::atomic<std::uint64_t> writeIndex { 0 };
    mutable std::atomic<bool> reading[N];
    juce::SpinLock writerLock; // serialises the writers only
    T slots[N];
};
