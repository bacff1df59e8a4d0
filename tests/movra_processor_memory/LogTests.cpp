/*
 * Exercises LogToJuceLogger, which queues movra::log lines and hands them to the current JUCE
 * logger from a writer thread. RecordingLogger is that logger; it can block the writer inside
 * logMessage, so a test can fill the queue while nothing leaves it. The logger must outlive the
 * output, because destroying the output still writes the queued lines; tests therefore end the
 * output's scope before they compare.
 */
#include <movra_processor_memory/movra_processor_memory.h>

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** JUCE logger that keeps the lines and, when asked, holds the writer inside its first line. */
struct RecordingLogger : public juce::Logger
{
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    // JUCE keeps a plain pointer to the current logger, so it has to be cleared before this object
    // goes.
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        std::unique_lock<std::mutex> lock (mutex);
        lines.add (message);
        entered = true;
        // One condition serves both directions: here it wakes waitUntilEntered, in release it
        // wakes the held writer.
        changed.notify_all();
        // Waiting gives up the mutex, so release and getLines can still take it while the writer
        // is held.
        changed.wait (lock, [this] { return ! holdWriter; });
    }

    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return entered; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        holdWriter = false;
        changed.notify_all();
    }

    juce::StringArray getLines()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

    std::mutex mutex;
    std::condition_variable changed;
    juce::StringArray lines;
    bool entered = false, holdWriter = false;
};
} // namespace

TEST (LogToJuceLogger, WritesEveryLineWithItsPrefixInOrderFromAnyThread)
{
    RecordingLogger logger;
    {
        movra::LogToJuceLogger output;
        movra::log ("first");
        // Joined at once, so this line is queued before "last".
        std::thread ([] { movra::log ("from another thread"); }).join();
        movra::log ("last");
    } // the writer writes what is still queued before it stops

    EXPECT_EQ (logger.getLines(), juce::StringArray ("MOVRA - arvoQuintel: first", "MOVRA - arvoQuintel: from another thread",
                                                     "MOVRA - arvoQuintel: last"));

    movra::log ("after the output is gone");
    EXPECT_EQ (logger.getLines().size(), 3);
}

TEST (LogToJuceLogger, LinesFromSeveralThreadsAllArriveEachThreadInItsOrder)
{
    constexpr int threads = 4, linesPerThread = 60; // together less than the queue holds
    RecordingLogger logger;
    {
        movra::LogToJuceLogger output;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back ([t] {
                for (int i = 0; i < linesPerThread; ++i)
                    movra::log (juce::String (t) + " " + juce::String (i));
            });
        for (auto& w : writers)
            w.join();
    }

    const auto lines = logger.getLines();
    ASSERT_EQ (lines.size(), threads * linesPerThread);
    std::vector<int> next (threads, 0);
    for (const auto& line : lines)
    {
        // The text after the prefix is thread and number: "2 17" gives the words "2" and "17".
        const auto words = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (": ", false, false), " ", {});
        ASSERT_EQ (words.size(), 2) << line;
        // Each thread has its own expected number, so lines of different threads may mix but not
        // swap within one thread.
        EXPECT_EQ (words[1].getIntValue(), next[(size_t) words[0].getIntValue()]++) << line;
    }
}

TEST (LogToJuceLogger, AFullQueueDropsLinesAndCountsThem)
{
    RecordingLogger logger;
    // Set before the output and its writer exist, so no lock is needed.
    logger.holdWriter = true;
    {
        movra::LogToJuceLogger output;
        movra::log ("held");
        // Were "held" still queued, it would take a slot and six lines would be dropped instead of
        // five.
        logger.waitUntilEntered(); // the writer is stuck in the output, the queue is empty

        for (std::size_t i = 0; i < movra::LogToJuceLogger::capacity + 5; ++i)
            output.push ("line " + juce::String ((int) i));

        // Must come before the scope ends, as the output cannot finish while its writer is held.
        logger.release();
    }

    const auto lines = logger.getLines();
    // The held line, a full queue and the report of dropped lines make capacity + 2.
    ASSERT_EQ (lines.size(), (int) movra::LogToJuceLogger::capacity + 2);
    EXPECT_EQ (lines[1], "line 0");
    // The oldest lines are kept and the newest refused, so the last one kept is number capacity -
    // 1.
    EXPECT_EQ (lines[(int) movra::LogToJuceLogger::capacity], "line " + juce::String ((int) movra::LogToJuceLogger::capacity - 1));
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("MOVRA - arvoQuintel: 5 log lines were dropped")) << lines[lines.size() - 1];
}

TEST (LogToJuceLogger, ASinkHandedBackAfterTheOutputWentIsHarmless)
{
    RecordingLogger logger;
    auto output = std::make_unique<movra::LogToJuceLogger>();
    {
        LogCapture capture; // keeps the output's sink and hands it back when it goes
        output.reset();
    }

    movra::log ("queued where nobody writes"); // neither crashes nor reaches the logger
    EXPECT_TRUE (logger.getLines().isEmpty());
    // Removes the leftover sink so that later tests do not log into it.
    movra::setLogSink ({});
}
