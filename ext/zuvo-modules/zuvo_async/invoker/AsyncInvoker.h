#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include <juce_events/juce_events.h>

#include "ArgQueue.h"

namespace zuvo
{
/** Hands calls with their arguments from any thread to the message thread.

    Owners register one invocation per identifier (on the message thread); any thread then
    invokes it with argument values. The values wait in the invocation's bounded queue and reach
    the callable one call per tuple, in order, on the message thread. invoke allocates nothing and
    never waits for the registry lock: a busy registry lock or a full queue (63 waiting tuples)
    drops the call. It is still not for the audio thread: the first invoke of a batch starts a
    juce::Timer, and JUCE guards its timer list with a lock that the timer thread holds while it
    dispatches. Wake-ups are coalesced: many invokes between two timer ticks start
    the timer once and its callback makes one call per tuple. On the message thread with delay 0
    the callable runs before invoke returns.

    Calls that must not be lost (a read that finished, a job that ended) go through
    invokeReliably from threads that may wait.
*/
class AsyncInvoker
{
public:
    /** The bounded queue of an invocation's argument tuples: 63 waiting at most, never grows. */
    template <typename T>
    using ArgQueue = detail::BoundedSpscQueue<T, 63>;

    /** One registered callable; the juce::Timer base defers delivery to the message thread.
        The registry shares ownership with a delivery in progress, so a callable that removes
        its own invocation does not destroy the object whose callback is still running. */
    class Invocation : public juce::Timer,
                       public std::enable_shared_from_this<Invocation>
    {
    public:
        explicit Invocation (int delayMilliseconds) noexcept : delayMs (delayMilliseconds) {}
        ~Invocation() override = default;

        /** Any thread, after a tuple was queued: deliver now when on the message thread with delay
            0, otherwise make sure the timer runs (once per batch). */
        void trigger();

        /** Whether a deferred delivery is under way. */
        bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }
        int getDelay() const noexcept { return delayMs; }

        /** Message thread, when the registry lets go of it: a delivery under way makes no
            further calls, and nothing restarts it. */
        void markRemoved() noexcept
        {
            removed.store (true, std::memory_order_release);
            stopTimer();
        }

        bool isRemoved() const noexcept { return removed.load (std::memory_order_acquire); }

    protected:
        /** Consumer side, at the start of a delivery: stops the timer and clears the pending mark,
            so that a tuple queued from now on starts a new delivery instead of waiting. */
        void beginDelivery();

    private:
        const int delayMs;
        std::atomic<bool> pending { false };
        std::atomic<bool> removed { false };
    };

    template <typename... Args>
    struct InvocationWithArgQueue : public Invocation
    {
        using Tuple = std::tuple<Args...>;
        using Invocation::Invocation;

        /** Producer side; false when 63 tuples are waiting (the tuple is then discarded). */
        bool push (const Tuple& arguments) noexcept { return argumentQueue.tryPush (arguments); }

        ArgQueue<Tuple> argumentQueue;
        Tuple currentArguments {};
    };

    template <typename Fn, typename... Args>
    class InvocationWithArgs : public InvocationWithArgQueue<Args...>
    {
    public:
        InvocationWithArgs (Fn callable, int delayMilliseconds)
            : InvocationWithArgQueue<Args...> (delayMilliseconds), fn (std::move (callable)) {}

        ~InvocationWithArgs() override
        {
            const juce::ScopedLock sl (lock);
            this->stopTimer();
        }

        /** Message thread: one call per queued tuple, in push order. */
        void timerCallback() override
        {
            // Declared before the lock, so it is let go after it: when a callable removed this
            // invocation, the last owner is this reference and the invocation is destroyed
            // here, after its last use.
            const auto keepAlive = this->weak_from_this().lock();
            const juce::ScopedLock sl (lock);
            this->beginDelivery();

            while (! this->isRemoved() && this->argumentQueue.tryPop (this->currentArguments))
            {
                // A copy, so that a callable which invokes again (and so delivers re-entrantly)
                // cannot change the arguments of the call in progress.
                auto arguments = this->currentArguments;
                std::apply (fn, arguments);
            }
        }

    private:
        juce::CriticalSection lock;
        Fn fn;
    };

    AsyncInvoker() = default;
    ~AsyncInvoker();

    /** Message thread. Registers the callable under the identifier, replacing (and destroying) an
        invocation registered before under it. */
    template <typename... Args, typename Fn>
    void addInvocation (const juce::Identifier& identifier, Fn&& callable, int delayMilliseconds = 0)
    {
        using Type = InvocationWithArgs<std::decay_t<Fn>, Args...>;
        std::shared_ptr<Invocation> invocation = std::make_shared<Type> (std::forward<Fn> (callable), delayMilliseconds);

        const juce::ScopedLock sl (lock);
        auto& slot = invocations[identifier];
        if (slot != nullptr)
            slot->markRemoved();
        slot.swap (invocation);
        removedIdentifiers.erase (identifier);
        // The replaced invocation goes when this returns (or with the delivery it is in).
    }

    /** Any thread but the audio thread (starting the timer takes JUCE's timer lock). False when
        the registry lock was busy (the call is lost) or the invocation has been removed (its
        owner is gone, so the call is dropped). A full queue discards the tuple and still returns
        true. An identifier that was never registered raises std::out_of_range. */
    template <typename... Args>
    bool invoke (const juce::Identifier& identifier, Args... args)
    {
        const juce::ScopedTryLock sl (lock);

        if (! sl.isLocked())
            return false;

        auto* invocation = find<Args...> (identifier);

        if (invocation == nullptr)
            return false;

        invocation->push (std::make_tuple (args...));
        invocation->trigger();
        return true;
    }

    /** Any thread that may wait (never the audio thread). Like invoke, but never drops the call
        while the invocation exists: it waits for the registry lock, and for room in a full queue.
        False only when the invocation has been removed or there is no message thread. */
    template <typename... Args>
    bool invokeReliably (const juce::Identifier& identifier, Args... args)
    {
        const auto arguments = std::make_tuple (args...);

        for (;;)
        {
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return false;

            {
                const juce::ScopedLock sl (lock);
                auto* invocation = find<Args...> (identifier);

                if (invocation == nullptr)
                    return false;

                if (invocation->push (arguments))
                {
                    invocation->trigger();
                    return true;
                }

                // Full: make room. On the message thread deliver now; elsewhere let the message
                // thread deliver and try again, without holding the lock (so the owner can still
                // remove the invocation meanwhile).
                if (juce::MessageManager::existsAndIsCurrentThread())
                {
                    invocation->timerCallback();
                    continue;
                }

                invocation->trigger();
            }

            juce::Thread::sleep (1);
        }
    }

    /** Runs a pending delivery at once on the calling thread; false when the lock was busy. */
    bool invokePendingNow (const juce::Identifier& identifier);

    /** Message thread. Destroys the invocation; tuples still queued are dropped without calls.
        An unknown identifier is ignored. */
    void removeInvocation (const juce::Identifier& identifier);

    /** Message thread: delivers the calls an invocation still has queued now, so that they arrive
        before whatever the caller does next. An unknown or removed identifier does nothing. It
        takes no registry lock, so it may run inside another invocation's delivery. */
    void deliverPending (const juce::Identifier& identifier);

    /** Runs the callable on the message thread: at once when called there, otherwise posted.
        The posted call holds a weak reference and does nothing once the object is gone (or when
        the object was null). T must be weak-referenceable (JUCE_DECLARE_WEAK_REFERENCEABLE). */
    template <typename T, typename F>
    static void callAsync (T* object, F&& callable)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            callable();
            return;
        }

        juce::MessageManager::callAsync (guarded (object, std::forward<F> (callable)));
    }

    /** Runs the callable on the message thread after the delay, also when called there; nothing
        happens once the object is gone. */
    template <typename T, typename F>
    static void callAfterDelay (T* object, int delayMilliseconds, F&& callable)
    {
        juce::Timer::callAfterDelay (delayMilliseconds, guarded (object, std::forward<F> (callable)));
    }

private:
    template <typename T, typename F>
    static std::function<void()> guarded (T* object, F&& callable)
    {
        return [reference = juce::WeakReference<T> (object), fn = std::forward<F> (callable)]() mutable
        {
            if (reference.get() != nullptr)
                fn();
        };
    }

    /** Under the lock. Null for a removed invocation. */
    template <typename... Args>
    InvocationWithArgQueue<Args...>* find (const juce::Identifier& identifier) const
    {
        const auto found = invocations.find (identifier);

        if (found == invocations.end())
        {
            if (removedIdentifiers.count (identifier) != 0)
                return nullptr;

            throw std::out_of_range ("invalid map<K, T> key");
        }

        auto* typed = dynamic_cast<InvocationWithArgQueue<Args...>*> (found->second.get());

        if (typed == nullptr)
            throw std::invalid_argument ("zuvo::AsyncInvoker: the arguments do not match the invocation's");

        return typed;
    }

    std::map<juce::Identifier, std::shared_ptr<Invocation>> invocations;
    std::set<juce::Identifier> removedIdentifiers;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (AsyncInvoker)
};
} // namespace zuvo
