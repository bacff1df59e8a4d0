#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <juce_core/juce_core.h>

/** Hands values from writer threads to reader threads: a push writes into a slot no reader is
    reading and only then moves the read index there, so a reader always copies a completely
    written value, the newest one published.

    Readers may be on several threads at once (the audio thread reads the target while the
    host's thread reads it to prepare): each counts itself into the slot it copies, and the writer
    steps over every counted slot and the newest one. A reader checks the read index again after
    counting itself in, so a writer that already passed its slot never meets it inside. With fewer
    readers at once than N - 1 a writer always finds a free slot.

    Writers may be on several threads (the message thread changes the target while the host's
    thread restores a state; a frame producer on the drawing thread while the message thread
    restores the view): pushes are serialised by a spin lock held only for the copy, so no two of
    them can step past each other and no writer sleeps on a mutex. That lock makes push no
    operation for the audio thread, which only reads: a read never locks, waits or allocates. */
template <typename T, std::size_t N>
class LatestValueBuffer
{
    static_assert (N >= 3, "the newest slot, a slot being read and the one being written");

public:
    explicit LatestValueBuffer (const T& initial = T())
    {
        for (auto& slot : slots)
            slot = initial;
        for (auto& count : readers)
            count.store (0);
    }

    /** Any thread but the audio thread. */
    void push (const T& value)
    {
        const juce::SpinLock::ScopedLockType writer (writerLock);
        const auto newest = readIndex.load (std::memory_order_relaxed);
        auto index = next (writeIndex.load (std::memory_order_relaxed));
        for (std::size_t tries = 1; tries < N && (index == newest || readers[index].load (std::memory_order_seq_cst) != 0); ++tries)
            index = next (index);

        slots[index] = value;
        writeIndex.store (index, std::memory_order_relaxed);
        readIndex.store (index, std::memory_order_seq_cst);
    }

    /** Any thread, the audio thread included: a copy of the newest completely written value. */
    T read() const noexcept
    {
        for (;;)
        {
            const auto index = readIndex.load (std::memory_order_seq_cst);
            readers[index].fetch_add (1, std::memory_order_seq_cst);
            if (readIndex.load (std::memory_order_seq_cst) == index)
            {
                T copy = slots[index];
                readers[index].fetch_sub (1, std::memory_order_release);
                return copy;
            }
            // A newer value arrived before the count was seen: take that one instead.
            readers[index].fetch_sub (1, std::memory_order_relaxed);
        }
    }

private:
    static std::uint64_t next (std::uint64_t index) noexcept { return index + 1 == N ? 0 : index + 1; }

    std::atomic<std::uint64_t> readIndex { 0 };
    std::atomic<std::uint64_t> writeIndex { 0 };
    mutable std::atomic<int> readers[N];
    juce::SpinLock writerLock; // serialises the writers only
    T slots[N];
};
