#include "Log.h"

#include <mutex>

namespace movra
{
namespace
{
    std::mutex& logSinkMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    LogSink& logSinkStorage()
    {
        static LogSink sink;
        return sink;
    }
} // namespace

void log (const juce::String& message)
{
    const auto line = "MOVRA - arvoQuintel: " + message;
    const std::lock_guard<std::mutex> lock (logSinkMutex());

    if (auto& sink = logSinkStorage())
        sink (line);
}

LogSink setLogSink (LogSink sink)
{
    const std::lock_guard<std::mutex> lock (logSinkMutex());
    std::swap (sink, logSinkStorage());
    return sink;
}
} // namespace movra
