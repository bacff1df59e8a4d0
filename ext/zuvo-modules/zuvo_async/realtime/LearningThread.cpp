#include "LearningThread.h"

namespace zuvo
{
namespace
{
LibrarySingleton<LearningThread> learningThreadSingleton;

constexpr int learningIdleWaitMilliseconds = 20;
constexpr int learningStopTimeoutMilliseconds = 2000;
} // namespace

LearningThread* LearningThread::getInstance()
{
    return learningThreadSingleton.getOrCreate();
}

LearningThread::LearningThread()
    : RealtimeSafeAsyncJobSpooler<32> ("LearningThread", learningIdleWaitMilliseconds, learningStopTimeoutMilliseconds)
{
    // Learning is background work: it must never compete with the audio or message threads.
    startThread (juce::Thread::Priority::low);
}

LearningThread::~LearningThread()
{
    learningThreadSingleton.clearIfCurrent (this);

    // The thread calls back into this object (the exception hook reads the callback), so it has
    // to end before any member of this class goes.
    stopSpooler();
}

void LearningThread::setExceptionCallback (ExceptionCallback callback)
{
    const juce::ScopedLock sl (getJobLock());
    exceptionCallback = std::move (callback);
}

void LearningThread::handleJobException (const std::exception& e)
{
    if (exceptionCallback)
        exceptionCallback (e);
}
} // namespace zuvo
