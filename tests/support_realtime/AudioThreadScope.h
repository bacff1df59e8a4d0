#pragma once

#include <cstddef>

namespace arvo::test
{
/** While it lives, the calling thread stands for a real-time thread (the host's audio thread, a
    high-resolution timer's thread): every mutex it locks and every write it makes to a file (JUCE
    posts a message by locking its queue and writing to a socket) is counted. Only executables that
    link arvo_test_blocking_calls (which wraps those functions) count. */
class AudioThreadScope
{
public:
    AudioThreadScope();
    ~AudioThreadScope();

    /** Mutexes and read-write locks taken on this thread so far in the scope. */
    std::size_t locks() const;

    /** Writes to file descriptors (pipes, sockets) made on this thread so far in the scope. */
    std::size_t writes() const;

    /** Whether the calling thread is inside a scope. */
    static bool isActive();
};
} // namespace arvo::test
