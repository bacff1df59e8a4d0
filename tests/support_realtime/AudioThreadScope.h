#pragma once

#include <cstddef>

namespace arvo::test
{
/** While it lives, the calling thread stands for a real-time thread (the host's audio thread, a
    high-resolution timer's thread): every mutex it locks, every turn it gives up (a spin lock that
    found its lock taken) and every write it makes to a file (JUCE posts a message by locking its
    queue and writing to a socket) is counted. Only executables that
    link arvo_test_blocking_calls (which wraps those functions) count. */
class AudioThreadScope
{
public:
    AudioThreadScope();
    ~AudioThreadScope();

    /** Mutexes and read-write locks taken on this thread so far in the scope. */
    std::size_t locks() const;

    /** Turns given up (sched_yield) on this thread so far in the scope. */
    std::size_t yields() const;

    /** Writes to file descriptors (pipes, sockets) made on this thread so far in the scope. */
    std::size_t writes() const;

    /** Whether the calling thread is inside a scope. */
    static bool isActive();
};

/** Writes to file descriptors made by every thread, inside a scope or not, since the process
    started. JUCE posts every message with one (a timer's tick among them), so an interval
    without writes is one in which nothing woke the message thread. */
std::size_t writesOnEveryThread();
} // namespace arvo::test
