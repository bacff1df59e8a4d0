#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <juce_core/juce_core.h>

#include "../invoker/ArgQueue.h"

namespace zuvo
{
/** A background thread that runs small jobs handed to it by real-time threads.

    Posting never locks, waits or allocates: a job is a callable stored inline in a fixed-size
    slot, and every producer owns a ring of such slots allocated when the spooler is built. A
    full ring makes the post return false; the caller decides what to do, nothing blocks.

    Producers are either explicit (a thread acquires one of the 32 producer tokens ahead of time,
    off the real-time path) or implicit (a thread that posts without a token is given a producer
    of its own on its first post, by a lock-free claim). Each producer has one posting thread at
    a time, so its jobs run in the order they were posted. The one consumer is the spooler's
    thread; it serves the fullest of the first three non-empty producers first.

    The worker does not get woken by a post (waking it would take a lock): an idle worker looks
    again after the idle wait time-out, and stopping the thread wakes it at once.

    The job lock is held while a job runs, so code that must not overlap a job (the destructor of
    data that jobs use) takes the same lock.

    JobStorageBytes is the inline storage of one job's callable and its captures.
*/
template <std::size_t JobStorageBytes>
class RealtimeSafeAsyncJobSpooler : public juce::Thread
{
public:
    static constexpr int numProducerTokens = 32;
    static constexpr int numImplicitProducers = 32;

    //==============================================================================
    /** One queued callable; moving and destroying never allocate. */
    class Job
    {
    public:
        Job() noexcept = default;

        template <typename F, typename Fn = std::decay_t<F>, typename = std::enable_if_t<! std::is_same_v<Fn, Job>>>
        explicit Job (F&& callable)
        {
            static_assert (sizeof (Fn) <= JobStorageBytes, "the job's captures do not fit its inline storage");
            static_assert (alignof (Fn) <= alignof (std::max_align_t), "the job's captures are over-aligned");
            static_assert (std::is_nothrow_move_constructible_v<Fn>, "a job must move without throwing");
            // Posting is noexcept: captures that could throw on copy would also allocate.
            static_assert (std::is_nothrow_constructible_v<Fn, F&&>, "a job's captures must be made without throwing");

            new (storage) Fn (std::forward<F> (callable));
            operations = &operationsFor<Fn>;
        }

        Job (Job&& other) noexcept { takeFrom (other); }

        Job& operator= (Job&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                takeFrom (other);
            }

            return *this;
        }

        ~Job() { reset(); }

        /** Throws std::bad_function_call when the job holds nothing. */
        void operator()()
        {
            if (operations == nullptr)
                throw std::bad_function_call();

            operations->invoke (storage);
        }

        explicit operator bool() const noexcept { return operations != nullptr; }

        void reset() noexcept
        {
            if (operations != nullptr)
            {
                operations->destroy (storage);
                operations = nullptr;
            }
        }

    private:
        struct Operations
        {
            void (*move) (void* from, void* to) noexcept;
            void (*invoke) (void* callable);
            void (*destroy) (void* callable) noexcept;
        };

        template <typename Fn>
        static inline const Operations operationsFor {
            [] (void* from, void* to) noexcept {
                auto* source = static_cast<Fn*> (from);
                new (to) Fn (std::move (*source));
                source->~Fn();
            },
            [] (void* callable) { (*static_cast<Fn*> (callable))(); },
            [] (void* callable) noexcept { static_cast<Fn*> (callable)->~Fn(); }
        };

        void takeFrom (Job& other) noexcept
        {
            if (other.operations != nullptr)
            {
                other.operations->move (other.storage, storage);
                operations = std::exchange (other.operations, nullptr);
            }
        }

        const Operations* operations = nullptr;
        alignas (std::max_align_t) unsigned char storage[JobStorageBytes];
    };

    //==============================================================================
    /** Lock-free queue of jobs: many producers, one consumer. */
    class JobQueue
    {
    public:
        /** One posting thread's ring of jobs. */
        class Producer
        {
        public:
            explicit Producer (std::size_t capacityToUse)
                : capacity (detail::nextPowerOfTwo (std::max<std::size_t> (capacityToUse, 1))),
                  slots (std::make_unique<Job[]> (capacity))
            {
            }

            /** The posting thread. False when the ring is full. */
            bool push (Job&& job) noexcept
            {
                // Acquire: a producer can pass to another thread (a released token, a reused thread id).
                const auto tail = tailIndex.load (std::memory_order_acquire);

                if (tail - headIndex.load (std::memory_order_acquire) >= capacity)
                    return false;

                slots[tail & (capacity - 1)] = std::move (job);
                tailIndex.store (tail + 1, std::memory_order_release);
                return true;
            }

            /** The consumer. Moves the oldest job out and empties its slot. */
            bool pop (Job& destination) noexcept
            {
                const auto head = headIndex.load (std::memory_order_relaxed);

                if (head == tailIndex.load (std::memory_order_acquire))
                    return false;

                auto& slot = slots[head & (capacity - 1)];
                destination = std::move (slot);
                slot.reset();
                headIndex.store (head + 1, std::memory_order_release);
                return true;
            }

            /** Any thread; exact only on the posting thread or the consumer. */
            std::size_t approximateSize() const noexcept
            {
                const auto tail = tailIndex.load (std::memory_order_acquire);
                const auto head = headIndex.load (std::memory_order_acquire);
                return head < tail ? tail - head : 0;
            }

            std::size_t getCapacity() const noexcept { return capacity; }

        private:
            friend class JobQueue;

            const std::size_t capacity;
            std::unique_ptr<Job[]> slots;
            alignas (detail::cacheLineSize) std::atomic<std::size_t> headIndex { 0 };
            alignas (detail::cacheLineSize) std::atomic<std::size_t> tailIndex { 0 };

            // Bookkeeping of the queue, off the hot indices' cache lines.
            alignas (detail::cacheLineSize) std::atomic<bool> active { false };
            std::atomic<juce::Thread::ThreadID> owner { nullptr };
            std::atomic<bool> listed { false };
            Producer* next = nullptr;
        };

        explicit JobQueue (std::size_t jobsPerProducer)
        {
            for (auto& p : explicitProducers)
                p = std::make_unique<Producer> (jobsPerProducer);

            for (auto& p : implicitProducers)
                p = std::make_unique<Producer> (jobsPerProducer);
        }

        ~JobQueue()
        {
            for (auto& p : explicitProducers)
                p->active.store (false, std::memory_order_release);
        }

        /** Any thread, off the real-time path (it is lock-free, but meant for set-up). Binds one
            of the explicit producers to the caller; null when all of them are taken. */
        Producer* acquireExplicitProducer() noexcept
        {
            for (auto& p : explicitProducers)
            {
                bool expected = false;

                if (p->active.compare_exchange_strong (expected, true, std::memory_order_acq_rel))
                {
                    publish (*p);
                    return p.get();
                }
            }

            return nullptr;
        }

        /** Jobs still in the producer's ring stay there and are run; the next thread that
            acquires it carries on behind them. */
        void releaseExplicitProducer (Producer* producer) noexcept
        {
            if (producer != nullptr)
                producer->active.store (false, std::memory_order_release);
        }

        /** The calling thread's implicit producer, claimed on first use; null when every implicit
            producer belongs to another thread. Lock-free and allocation-free. */
        Producer* implicitProducerForThisThread() noexcept
        {
            const auto self = juce::Thread::getCurrentThreadId();

            for (auto& p : implicitProducers)
                if (p->owner.load (std::memory_order_acquire) == self)
                    return p.get();

            for (auto& p : implicitProducers)
            {
                juce::Thread::ThreadID expected = nullptr;

                if (p->owner.compare_exchange_strong (expected, self, std::memory_order_acq_rel))
                {
                    p->active.store (true, std::memory_order_release);
                    publish (*p);
                    return p.get();
                }
            }

            return nullptr;
        }

        /** The consumer: takes one job, preferring the fullest of the first three non-empty
            producers (newest producers first), then any other producer in list order. */
        bool tryDequeue (Job& destination) noexcept
        {
            Producer* fullest = nullptr;
            std::size_t fullestSize = 0;
            int nonEmpty = 0;

            for (auto* p = listHead.load (std::memory_order_acquire); p != nullptr && nonEmpty < 3; p = p->next)
            {
                const auto size = p->approximateSize();

                if (size == 0)
                    continue;

                ++nonEmpty;

                if (size > fullestSize)
                {
                    fullest = p;
                    fullestSize = size;
                }
            }

            if (fullest == nullptr)
                return false;

            if (fullest->pop (destination))
                return true;

            for (auto* p = listHead.load (std::memory_order_acquire); p != nullptr; p = p->next)
                if (p != fullest && p->pop (destination))
                    return true;

            return false;
        }

        /** Any thread; a snapshot. */
        std::size_t approximateSize() const noexcept
        {
            std::size_t total = 0;

            for (auto* p = listHead.load (std::memory_order_acquire); p != nullptr; p = p->next)
                total += p->approximateSize();

            return total;
        }

    private:
        // Producers are never freed before the queue, so the push-only list has no ABA hazard.
        void publish (Producer& producer) noexcept
        {
            if (producer.listed.exchange (true, std::memory_order_acq_rel))
                return;

            auto* head = listHead.load (std::memory_order_relaxed);

            do
                producer.next = head;
            while (! listHead.compare_exchange_weak (head, &producer, std::memory_order_release, std::memory_order_relaxed));
        }

        std::array<std::unique_ptr<Producer>, numProducerTokens> explicitProducers;
        std::array<std::unique_ptr<Producer>, numImplicitProducers> implicitProducers;
        std::atomic<Producer*> listHead { nullptr };
    };

    using ProducerToken = typename JobQueue::Producer;

    //==============================================================================
    /** Builds the spooler stopped; call startThread to run it. Every producer's ring of
        jobsPerProducer jobs (rounded up to a power of two) is allocated here. */
    RealtimeSafeAsyncJobSpooler (const juce::String& threadName, int idleWaitMilliseconds, int stopTimeoutMilliseconds,
                                 std::size_t jobsPerProducer = 64)
        : juce::Thread (threadName),
          queue (jobsPerProducer),
          idleWaitMs (std::max (1, idleWaitMilliseconds)),
          stopTimeoutMs (stopTimeoutMilliseconds)
    {
    }

    /** Stops the thread (waiting up to the stop time-out); jobs still queued are destroyed
        without being run. */
    ~RealtimeSafeAsyncJobSpooler() override { stopSpooler(); }

    /** Any thread but the spooler's own. Asks the thread to exit after its current job and waits
        for it; may be called more than once. Derived classes call it first in their destructors,
        so that no job or exception hook runs on a half-destroyed object. */
    void stopSpooler() { stopThread (stopTimeoutMs); }

    /** Set-up (not the real-time path): one of the 32 producer tokens, or null when all are
        taken. A token is used by one thread at a time. */
    ProducerToken* acquireProducerToken() noexcept { return queue.acquireExplicitProducer(); }
    void releaseProducerToken (ProducerToken* token) noexcept { queue.releaseExplicitProducer (token); }

    /** Real-time safe. Queues the job on the token's producer; false when its ring is full (the
        job is then dropped) or the token is null. */
    template <typename F>
    bool post (ProducerToken* token, F&& job) noexcept
    {
        return token != nullptr && token->push (makeJob (std::forward<F> (job)));
    }

    /** Real-time safe. Queues the job on the calling thread's implicit producer; false when its
        ring is full or no implicit producer is left for this thread. */
    template <typename F>
    bool post (F&& job) noexcept
    {
        auto* producer = queue.implicitProducerForThisThread();
        return producer != nullptr && producer->push (makeJob (std::forward<F> (job)));
    }

    /** Held while a job runs. */
    juce::CriticalSection& getJobLock() noexcept { return jobLock; }

    /** Any thread; a snapshot of the jobs waiting. */
    std::size_t getNumQueuedJobs() const noexcept { return queue.approximateSize(); }

    int getIdleWaitMilliseconds() const noexcept { return idleWaitMs; }
    int getStopTimeoutMilliseconds() const noexcept { return stopTimeoutMs; }

    /** The spooler's thread. */
    void run() override
    {
        Job current;

        while (! threadShouldExit())
        {
            if (queue.tryDequeue (current))
            {
                const juce::ScopedLock sl (jobLock);
                runJob (current);
                current.reset();

                if (threadShouldExit())
                    break;

                continue;
            }

            wait (idleWaitMs);
        }

        current.reset();
    }

protected:
    /** The spooler's thread, under the job lock: a job threw a standard exception. */
    virtual void handleJobException (const std::exception&) {}

    /** Runs the job; a standard exception goes to handleJobException and the thread carries on. */
    void runJob (Job& job)
    {
        try
        {
            job();
        }
        catch (const std::exception& e)
        {
            handleJobException (e);
        }
    }

private:
    template <typename F>
    static Job makeJob (F&& job) noexcept
    {
        if constexpr (std::is_same_v<std::decay_t<F>, Job>)
            return std::move (job);
        else
            return Job (std::forward<F> (job));
    }

    JobQueue queue;
    juce::CriticalSection jobLock;
    const int idleWaitMs;
    const int stopTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE (RealtimeSafeAsyncJobSpooler)
};
} // namespace zuvo
