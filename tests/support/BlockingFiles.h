#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace arvo::test
{
/** A named pipe with an audio file's name: opening it for reading blocks until a writer opens
    it, as an open on a stalled network share blocks. Removed when it goes. */
class NamedPipe
{
public:
    explicit NamedPipe (juce::File where) : file (std::move (where))
    {
        file.deleteFile();
        created = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~NamedPipe()
    {
        release();
        file.deleteFile();
    }

    bool exists() const { return created; }

    /** Lets a reader blocked in its open go on: opens the writing end and closes it again, so the
        reader finds an empty file. False when nobody was waiting. */
    bool release()
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        ::close (fd);
        return true;
    }

    const juce::File file;

private:
    bool created = false;
};

/** The threads of this process that gave themselves the name. */
inline int numThreadsNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;
    return count;
}

/** Whether a thread of this process is blocked opening a named pipe (waiting for its writer). */
inline bool aThreadWaitsToOpenAPipe()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("wchan").loadFileAsString().trim() == "wait_for_partner")
            return true;
    return false;
}

/** The files this process holds open inside the folder. */
inline int numOpenFilesIn (const juce::File& folder)
{
    int count = 0;
    for (const auto& descriptor : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false))
        if (descriptor.getLinkedTarget().isAChildOf (folder))
            ++count;
    return count;
}
/** The processes this process started that have not been reaped yet (zombies included). */
inline std::vector<int> childProcesses()
{
    std::vector<int> children;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        for (const auto& pid : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", ""))
            if (pid.getIntValue() > 0)
                children.push_back (pid.getIntValue());
    return children;
}

inline int numChildProcesses() { return (int) childProcesses().size(); }

/** How many child processes are blocked opening a named pipe (waiting for its writer). */
inline int numChildrenWaitingToOpenAPipe()
{
    int count = 0;
    for (const auto pid : childProcesses())
        if (juce::File ("/proc/" + juce::String (pid) + "/wchan").loadFileAsString().trim() == "wait_for_partner")
            ++count;
    return count;
}
} // namespace arvo::test
