// Wraps the C library's locking and writing functions so that tests can prove a path takes no lock
// and posts no message: a call on a thread inside an AudioThreadScope is counted, then forwarded.
// JUCE and the product are linked into the test executable, so their calls bind to these.
#include "AudioThreadScope.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{
thread_local bool inScope = false;
thread_local std::size_t lockCount = 0;
thread_local std::size_t writeCount = 0;
thread_local std::size_t yieldCount = 0;

/** The next definition of a C library function. No function-local static: its guard may itself
    lock a mutex. Two threads that race here store the same address. */
template <typename Function>
Function next (std::atomic<void*>& cache, const char* name)
{
    auto* address = cache.load (std::memory_order_acquire);
    if (address == nullptr)
    {
        address = dlsym (RTLD_NEXT, name);
        cache.store (address, std::memory_order_release);
    }
    return reinterpret_cast<Function> (address);
}

std::atomic<void*> nextMutexLock { nullptr }, nextReadLock { nullptr }, nextWriteLock { nullptr }, nextWrite { nullptr },
    nextYield { nullptr };
std::atomic<std::size_t> everyThreadsWrites { 0 };
} // namespace

namespace arvo::test
{
AudioThreadScope::AudioThreadScope()
{
    lockCount = 0;
    writeCount = 0;
    yieldCount = 0;
    inScope = true;
}

AudioThreadScope::~AudioThreadScope() { inScope = false; }

std::size_t AudioThreadScope::locks() const { return lockCount; }
std::size_t AudioThreadScope::writes() const { return writeCount; }
std::size_t AudioThreadScope::yields() const { return yieldCount; }
bool AudioThreadScope::isActive() { return inScope; }
std::size_t writesOnEveryThread() { return everyThreadsWrites.load(); }
} // namespace arvo::test

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (inScope)
        ++lockCount;
    return next<int (*) (pthread_mutex_t*)> (nextMutexLock, "pthread_mutex_lock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    if (inScope)
        ++lockCount;
    return next<int (*) (pthread_rwlock_t*)> (nextReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    if (inScope)
        ++lockCount;
    return next<int (*) (pthread_rwlock_t*)> (nextWriteLock, "pthread_rwlock_wrlock") (lock);
}

int sched_yield() noexcept
{
    if (inScope)
        ++yieldCount;
    return next<int (*)()> (nextYield, "sched_yield")();
}

ssize_t write (int descriptor, const void* data, size_t size)
{
    if (inScope)
        ++writeCount;
    everyThreadsWrites.fetch_add (1, std::memory_order_relaxed);
    return next<ssize_t (*) (int, const void*, size_t)> (nextWrite, "write") (descriptor, data, size);
}
}
