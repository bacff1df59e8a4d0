#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The lock and instance pointer of one of the library's process-wide singletons.

    Declare one as a namespace-scope static, so that its lock exists from library load on. The
    instance is created on first use under the lock; a call made on the creating thread while the
    constructor runs (a constructor that reaches for its own singleton) gets null instead of
    recursing. The instance clears the pointer from its destructor with clearIfCurrent, so a later
    first use creates a new one.
*/
template <typename Type>
class LibrarySingleton
{
public:
    LibrarySingleton() = default;

    /** Any thread. Returns the instance, creating it on first use; null during its construction. */
    Type* getOrCreate()
    {
        if (auto* existing = instance.load (std::memory_order_acquire))
            return existing;

        const juce::ScopedLock sl (lock);

        if (auto* existing = instance.load (std::memory_order_acquire))
            return existing;

        if (creating)
            return nullptr;

        creating = true;
        Type* created = nullptr;

        try
        {
            created = new Type();
        }
        catch (...)
        {
            creating = false;
            throw;
        }

        instance.exchange (created, std::memory_order_acq_rel);
        creating = false;
        return created;
    }

    /** Any thread. The current instance or null; never creates one. */
    Type* get() const noexcept { return instance.load (std::memory_order_acquire); }

    /** Called by the instance's destructor: forgets it unless another instance took its place. */
    void clearIfCurrent (Type* dying) noexcept
    {
        instance.compare_exchange_strong (dying, nullptr, std::memory_order_acq_rel);
    }

private:
    juce::CriticalSection lock;
    std::atomic<Type*> instance { nullptr };
    bool creating = false;

    JUCE_DECLARE_NON_COPYABLE (LibrarySingleton)
};
} // namespace zuvo
