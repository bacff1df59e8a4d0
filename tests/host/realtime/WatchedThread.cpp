// Counting versions of the C library's allocation, lock and wait functions for watched threads.
// The bundle is loaded into this executable, whose exported definitions its calls bind to.
#include "WatchedThread.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <set>

// glibc's own entry points to its allocator, which the replacements below call directly. The lock
// and wait functions look theirs up with dlsym, but dlsym may itself allocate, so a malloc that
// depended on it could end up calling itself.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace
{
// backtrace stores the innermost frame first, so a deeper stack loses its outermost callers and
// attribute() judges it by the 48 frames nearest the call.
constexpr int maxDepth = 48;

// Fixed in size, so that filling one in needs no memory from the allocator being counted.
struct Record
{
    char kind;
    int depth;
    void* frames[maxDepth];
};

// Both flags belong to one thread: the first is switched by WatchedThreadScope, the second is up
// while record() runs.
thread_local bool watched = false;
thread_local bool recording = false;

// Shared by all watched threads. numRecords also counts calls that found no slot, so it can exceed
// the array's size and must be clamped before it is used as a length.
std::array<Record, 8192> records;
std::atomic<std::size_t> numRecords { 0 };
std::atomic<std::size_t> numLost { 0 };

void record (char kind) noexcept
{
    // backtrace may allocate or lock, which would come back here through the replaced functions.
    // The second flag ends that recursion and keeps the recorder's own calls out of the count.
    if (! watched || recording)
        return;

    recording = true;
    // The atomic increment gives each call its own slot, so threads recording at the same time
    // don't write to the same one. With 8192 slots, the 8193rd call gets index 8192 and is only
    // counted as lost.
    const auto index = numRecords.fetch_add (1);
    if (index < records.size())
    {
        records[index].kind = kind;
        records[index].depth = backtrace (records[index].frames, maxDepth);
    }
    else
    {
        numLost.fetch_add (1);
    }
    recording = false;
}

template <typename Function>
Function next (std::atomic<void*>& cache, const char* name)
{
    // Two threads may both find the cache empty and both do the lookup; they store the same
    // address, so no lock is needed here.
    auto* address = cache.load();
    if (address == nullptr)
    {
        // RTLD_NEXT searches the libraries after this executable. An ordinary lookup would find
        // the replacement in this file, which would then call itself.
        address = dlsym (RTLD_NEXT, name);
        cache.store (address);
    }
    return reinterpret_cast<Function> (address);
}

std::atomic<void*> nextMutexLock { nullptr }, nextReadLock { nullptr }, nextWriteLock { nullptr },
    nextYield { nullptr }, nextCondWait { nullptr }, nextCondTimedWait { nullptr }, nextSemWait { nullptr };

// backtrace loads the unwinder at its first call, which allocates: done once before any thread is
// watched.
const bool unwinderLoaded = [] {
    void* frames[4];
    return backtrace (frames, 4) > 0;
}();
} // namespace

namespace arvo::test
{
// A flag, not a count: when scopes are nested on one thread, the end of the inner one stops the
// watching for the outer one too.
WatchedThreadScope::WatchedThreadScope() { watched = true; }
WatchedThreadScope::~WatchedThreadScope() { watched = false; }

std::vector<WatchedCall> takeWatchedCalls()
{
    // Resets the counter and reads the slots afterwards, so the watched threads must be finished,
    // for example joined, before this is called. A count of 9000 is cut to the 8192 records that
    // exist.
    const auto count = std::min (numRecords.exchange (0), records.size());
    std::vector<WatchedCall> calls;
    for (std::size_t i = 0; i < count; ++i)
        calls.push_back ({ records[i].kind, std::vector<void*> (records[i].frames, records[i].frames + records[i].depth) });
    return calls;
}

// A total since the program started: takeWatchedCalls() does not reset it.
std::size_t lostWatchedCalls() { return numLost.load(); }

// Works in two passes: the first gathers the distinct bundle frames of all stacks and has them
// named together, the second walks each stack by those names. The results are in the order of the
// calls, one for each.
std::vector<std::string> attribute (const std::vector<WatchedCall>& calls, const std::string& bundlePath,
                                    std::vector<std::string>* innermostNames)
{
    // The bundle's frames, as offsets into its file, named by addr2line in one run.
    std::map<void*, std::size_t> offsetOfFrame;
    std::string bundleFile;
    for (const auto& call : calls)
        for (auto* frame : call.stack)
        {
            Dl_info info {};
            // A return address points behind the call instruction, which can already be the next
            // line or even the next function. One byte back lies inside the call.
            auto* returnAddress = static_cast<char*> (frame) - 1;
            if (dladdr (returnAddress, &info) != 0 && info.dli_fname != nullptr
                && std::strstr (info.dli_fname, "arvoquintel.so") != nullptr)
            {
                bundleFile = info.dli_fname;
                // addr2line wants positions relative to the library, not to where it was loaded:
                // with a base of 0x7f0000000000, the frame 0x7f0000001235 becomes 0x1234.
                offsetOfFrame[frame] = (std::size_t) (returnAddress - static_cast<char*> (info.dli_fbase));
            }
        }

    std::map<void*, std::string> nameOfFrame;
    if (! offsetOfFrame.empty())
    {
        std::string command = "addr2line -f -C -e '" + bundleFile + "'";
        for (const auto& [frame, offset] : offsetOfFrame)
        {
            char hex[32];
            std::snprintf (hex, sizeof (hex), " 0x%zx", offset);
            command += hex;
        }

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char line[4096];
            // The map is walked in the same order as when the command was built, so the answers
            // pair up with the frames. With -f each address gives two lines, the function's name
            // and then its place. Frames left without a name count as outside the bundle below.
            for (const auto& [frame, offset] : offsetOfFrame)
            {
                if (std::fgets (line, sizeof (line), pipe) == nullptr)
                    break;
                std::string name (line);
                if (! name.empty() && name.back() == '\n')
                    name.pop_back();
                nameOfFrame[frame] = name;
                if (std::fgets (line, sizeof (line), pipe) == nullptr) // the file and line
                    break;
            }
            pclose (pipe);
        }
    }
    (void) bundlePath;

    const auto startsWith = [] (const std::string& text, const char* prefix) { return text.rfind (prefix, 0) == 0; };
    const auto isWrapper = [] (const std::string& name) {
        for (const char* part : { "JuceVST3Component", "JuceVST3EditController", "ClientRemappedBuffer",
                                  "ClientBufferMapper", "JucePluginFactory", "juce::setValueAndNotifyIfChanged" })
            if (name.find (part) != std::string::npos)
                return true;
        return false;
    };

    std::vector<std::string> owners;
    for (const auto& call : calls)
    {
        std::string owner = "host", innermost;
        bool inBundle = false;
        for (auto* frame : call.stack)
        {
            const auto found = nameOfFrame.find (frame);
            if (found == nameOfFrame.end())
                continue;

            const auto& name = found->second;
            if (innermost.empty())
                innermost = name;
            inBundle = true;

            // Must come before the test for library prefixes: a wrapper name such as
            // juce::setValueAndNotifyIfChanged also starts with "juce::" and would be passed over
            // there.
            if (isWrapper (name))
            {
                owner = "wrapper";
                break;
            }
            if (startsWith (name, "juce::") || startsWith (name, "std::") || startsWith (name, "operator new")
                || startsWith (name, "__") || startsWith (name, "void juce::") || name == "??")
                continue;

            owner = "ours";
            break;
        }
        if (inBundle && owner == "host")
            owner = "wrapper"; // JUCE's own code all the way out
        // Gives texts such as "ours: juce::CriticalSection::enter() const": the owner, then the
        // bundle's innermost frame, which may be a library function the owner called. Without a
        // bundle frame it is "host: -".
        owners.push_back (owner + ": " + (innermost.empty() ? "-" : innermost));
        if (innermostNames != nullptr)
            innermostNames->push_back (innermost);
    }
    return owners;
}
} // namespace arvo::test

// C linkage gives these the plain names that callers look for. They serve every thread of the
// program, and record() returns at once on unwatched ones. free is not replaced, so memory must
// keep coming from glibc's allocator.
extern "C"
{
void* malloc (size_t size)
{
    record ('a');
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    record ('a');
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    record ('a');
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    record ('a');
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    record ('a');
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    record ('a');
    *result = __libc_memalign (alignment, size);
    // posix_memalign reports failure through its return value, where the other allocation
    // functions return null.
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Recorded before the lock is tried, so a free mutex counts just like a contended one.
    // pthread_mutex_trylock is not replaced and leaves no record.
    record ('l');
    return next<int (*) (pthread_mutex_t*)> (nextMutexLock, "pthread_mutex_lock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    record ('l');
    return next<int (*) (pthread_rwlock_t*)> (nextReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    record ('l');
    return next<int (*) (pthread_rwlock_t*)> (nextWriteLock, "pthread_rwlock_wrlock") (lock);
}

int sched_yield() noexcept
{
    record ('y');
    return next<int (*)()> (nextYield, "sched_yield")();
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    record ('w');
    return next<int (*) (pthread_cond_t*, pthread_mutex_t*)> (nextCondWait, "pthread_cond_wait") (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
{
    record ('w');
    return next<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (nextCondTimedWait, "pthread_cond_timedwait") (condition, mutex, until);
}

int sem_wait (sem_t* semaphore)
{
    // Recorded on entry, so a wait that finds the semaphore available and returns at once counts
    // as well.
    record ('w');
    return next<int (*) (sem_t*)> (nextSemWait, "sem_wait") (semaphore);
}
}
