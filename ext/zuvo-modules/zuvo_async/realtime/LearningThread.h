#pragma once

#include <exception>
#include <functional>

#include <juce_events/juce_events.h>

#include "RealtimeSafeAsyncJobSpooler.h"

namespace zuvo
{
/** The library's process-wide job spooler for background learning work, deleted at shutdown.
    Its thread starts when it is created. */
class LearningThread final : public RealtimeSafeAsyncJobSpooler<32>, public juce::DeletedAtShutdown
{
public:
    using ExceptionCallback = std::function<void (const std::exception&)>;

    /** Any thread. The shared instance, created on first use; null while it is being created. */
    static LearningThread* getInstance();

    /** For tests; the library uses getInstance. */
    LearningThread();
    ~LearningThread() override;

    /** Any thread. Called on the spooler's thread with every standard exception a job throws;
        set under the job lock, so it never changes while a job runs. */
    void setExceptionCallback (ExceptionCallback callback);

private:
    void handleJobException (const std::exception& e) override;

    ExceptionCallback exceptionCallback;

    JUCE_DECLARE_NON_COPYABLE (LearningThread)
};
} // namespace zuvo
