#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace movra
{
/** Writes one line of the framework's diagnostics, prefixed with "MOVRA - ", the product's name
    (MOVRA_PRODUCT_NAME) and ": ".

    Lines go to the installed sink; without one they are dropped. Reaching the sink takes no lock,
    but building the line allocates, so audio-thread code does not log. */
void log (const juce::String& message);

/** Receives the complete, prefixed lines of movra::log, on the logging thread. */
using LogSink = std::function<void (const juce::String& line)>;

/** Installs the sink that receives every logged line (an empty one drops them again) and returns
    the previous sink. Safe to call while other threads log; it waits until no call is inside the
    old sink, so a sink must not call it. */
LogSink setLogSink (LogSink sink);

/** The sink the processor installs while it lives: every line reaches JUCE's logger (the host's,
    or stderr on Linux) from a writer thread of its own, so a thread that logs never waits for the
    output. Lines wait in a bounded lock-free queue; when it is full a line is dropped and counted,
    and the writer reports the count. Shared by the processors of a process through
    juce::SharedResourcePointer. */
class LogToJuceLogger
{
public:
    static constexpr std::size_t capacity = 256;

    /** Starts the writer and installs the sink (keeping the one it replaces). */
    LogToJuceLogger();

    /** Puts the previous sink back, writes the lines still queued and stops the writer. */
    ~LogToJuceLogger();

    /** Any thread; takes no lock and allocates nothing. False when the queue was full. */
    bool push (const juce::String& line) noexcept;

private:
    /** Bounded queue for many producers and the one writer: each slot's sequence number says
        whether it is free for the producer at that position or filled for the writer. */
    struct Queue
    {
        Queue() noexcept;
        bool push (const juce::String& line) noexcept;
        bool pop (juce::String& line) noexcept;

        struct Slot
        {
            std::atomic<std::size_t> sequence { 0 };
            juce::String line;
        };

        std::array<Slot, capacity> slots;
        std::atomic<std::size_t> head { 0 }, tail { 0 };
        std::atomic<std::uint64_t> dropped { 0 };
    };

    void run();
    void writeQueuedLines();

    // Shared with the installed sink, which may outlive this object in someone's hands.
    std::shared_ptr<Queue> queue;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false; // guarded by wakeMutex
    LogSink previous;
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE (LogToJuceLogger)
};
} // namespace movra
