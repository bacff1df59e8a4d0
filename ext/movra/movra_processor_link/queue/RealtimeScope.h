#pragma once

#include <juce_core/juce_core.h>

namespace movra
{
/** Marks the calling thread's work as real-time while it lives: the host's audio callback
    (every block, and every parameter write the host makes, which may come before the first
    block or without audio at all) and real-time timers. Inside one, the thread check of
    CoalescedMessageThreadCall never asks JUCE. Nests; lock-free and allocation-free. */
class RealtimeScope
{
public:
    RealtimeScope() noexcept;
    ~RealtimeScope() noexcept;

    /** Any thread: whether the calling thread is inside a scope. */
    static bool isActive() noexcept;

private:
    bool outer;

    JUCE_DECLARE_NON_COPYABLE (RealtimeScope)
};
} // namespace movra
