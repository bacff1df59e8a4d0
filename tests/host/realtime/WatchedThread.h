#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace arvo::test
{
/** What a watched thread did: an allocation, a lock taken, a wait, or a yield (a spin lock that
    gave up its turn), each with the call stack it was made from. */
struct WatchedCall
{
    char kind; // 'a' allocation, 'l' lock, 'w' wait, 'y' yield
    std::vector<void*> stack;
};

/** While it lives, the calling thread's allocations, locks, waits and yields are recorded.
    Recording allocates nothing and takes no lock of its own. */
class WatchedThreadScope
{
public:
    WatchedThreadScope();
    ~WatchedThreadScope();
};

/** Everything recorded since the last call, on every thread that was watched. */
std::vector<WatchedCall> takeWatchedCalls();

/** Calls recorded but not kept, because the record was full. */
std::size_t lostWatchedCalls();

/** Who a call is for, by its stack read from the innermost frame out: the first frame of the
    bundle at path that is the product's own code ("ours"), or JUCE's VST3 wrapper around it
    ("wrapper"), whichever comes first; "host" when no frame is in the bundle. JUCE's library
    frames (a lock, a listener list) and the standard library's are looked through, since the
    product calls them. */
std::vector<std::string> attribute (const std::vector<WatchedCall>& calls, const std::string& bundlePath,
                                    std::vector<std::string>* innermostNames = nullptr);
} // namespace arvo::test
