#include "Log.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace movra
{
namespace
{
    const char* const linePrefix = "MOVRA - " MOVRA_PRODUCT_NAME ": ";

    // The sink is reached without a lock: a caller announces itself in callersInside, then reads
    // the pointer. setLogSink swaps the pointer and waits until no caller is inside before it
    // frees the old sink, so a caller never blocks on another one, nor on a swap.
    std::atomic<LogSink*> currentSink { nullptr };
    std::atomic<int> callersInside { 0 };

    std::mutex& sinkSetterMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    struct CallerInside
    {
        CallerInside() noexcept { callersInside.fetch_add (1); }
        ~CallerInside() { callersInside.fetch_sub (1); }
    };
} // namespace

void log (const juce::String& message)
{
    const auto line = linePrefix + message;
    const CallerInside inside;

    if (auto* sink = currentSink.load())
        (*sink) (line);
}

LogSink setLogSink (LogSink sink)
{
    const std::lock_guard<std::mutex> lock (sinkSetterMutex());

    auto* fresh = sink ? new LogSink (std::move (sink)) : nullptr;
    std::unique_ptr<LogSink> old (currentSink.exchange (fresh));

    while (callersInside.load() != 0)
        std::this_thread::yield();

    return old != nullptr ? std::move (*old) : LogSink();
}

//==============================================================================
LogToJuceLogger::LogToJuceLogger()
    : queue (std::make_shared<Queue>()),
      writer ([this] { run(); })
{
    previous = setLogSink ([q = queue] (const juce::String& line) { q->push (line); });
}

LogToJuceLogger::~LogToJuceLogger()
{
    // A sink that someone installed over this one in the meantime is theirs to restore; the
    // lines it still sends here are dropped, since the queue outlives this object.
    setLogSink (std::move (previous));

    {
        const std::lock_guard<std::mutex> lock (wakeMutex);
        stopping = true;
    }

    wake.notify_all();
    writer.join();
}

bool LogToJuceLogger::push (const juce::String& line) noexcept
{
    return queue->push (line);
}

void LogToJuceLogger::run()
{
    std::unique_lock<std::mutex> lock (wakeMutex);

    for (;;)
    {
        // Producers never signal (that would lock); the writer looks for lines a few times a second.
        const bool stop = wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return stopping; });

        lock.unlock();
        writeQueuedLines();
        lock.lock();

        if (stop)
            return;
    }
}

void LogToJuceLogger::writeQueuedLines()
{
    juce::String line;

    while (queue->pop (line))
        juce::Logger::writeToLog (line);

    if (const auto dropped = queue->dropped.exchange (0); dropped > 0)
        juce::Logger::writeToLog (linePrefix + juce::String ((juce::int64) dropped)
                                  + " log lines were dropped because the log queue was full");
}

//==============================================================================
LogToJuceLogger::Queue::Queue() noexcept
{
    for (std::size_t i = 0; i < capacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

bool LogToJuceLogger::Queue::push (const juce::String& line) noexcept
{
    auto position = tail.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position % capacity];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

        if (difference == 0)
        {
            if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                // Copying a juce::String only counts a reference: nothing is allocated here.
                slot.line = line;
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = tail.load (std::memory_order_relaxed);
        }
    }
}

bool LogToJuceLogger::Queue::pop (juce::String& line) noexcept
{
    const auto position = head.load (std::memory_order_relaxed);
    auto& slot = slots[position % capacity];

    if (slot.sequence.load (std::memory_order_acquire) != position + 1)
        return false;

    line = std::move (slot.line);
    slot.line = juce::String();
    slot.sequence.store (position + capacity, std::memory_order_release);
    head.store (position + 1, std::memory_order_relaxed);
    return true;
}
} // namespace movra
