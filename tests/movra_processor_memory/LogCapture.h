/*
 * Replaces the movra log sink with one that stores lines under a lock, and puts the previous sink
 * back on destruction, so nested captures must end in reverse order.
 */
#pragma once

#include <movra_processor_memory/movra_processor_memory.h>

#include <mutex>
#include <vector>

/** Collects movra::log lines for the life of the object. */
class LogCapture
{
public:
    LogCapture()
    {
        previous = movra::setLogSink ([this] (const juce::String& line)
                                      {
                                          const std::lock_guard<std::mutex> lock (mutex);
                                          lines.push_back (line);
                                      });
    }

    ~LogCapture() { movra::setLogSink (std::move (previous)); }

    std::vector<juce::String> getLines()
    {
        /* The copy is made under the lock, since other threads may be logging. */
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::vector<juce::String> lines;
    movra::LogSink previous;
};
