#include "AsyncAudioFileReader.h"

#include "DecoderProtocol.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zuvo
{
namespace
{
using Clock = std::chrono::steady_clock;

/** How often a reader waiting for its decoder looks at its cancel flag: well within a block. */
constexpr int pollIntervalMs = 20;

/** Zero: maximumReadDuration. */
std::atomic<std::int64_t> readDurationOverrideMs { 0 };

std::mutex decoderLocationLock;
std::string& decoderLocationOverride()
{
    static std::string path;
    return path;
}

/** The folder of the module (plug-in or program) this code is linked into. */
juce::File getOwnModuleFolder()
{
    Dl_info info {};
    if (::dladdr (reinterpret_cast<const void*> (&getOwnModuleFolder), &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (info.dli_fname)).getParentDirectory();

    // The main program's own name can come back as it was typed.
    char path[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length > 0)
        return juce::File (juce::String (juce::CharPointer_UTF8 (path), (size_t) length)).getParentDirectory();
    return {};
}

/** A descriptor at 3 or above with close-on-exec, so no other program the host starts inherits it
    and the decoder's own standard descriptors cannot collide with it. */
int movedAboveStandardDescriptors (int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const auto moved = ::fcntl (fd, F_DUPFD_CLOEXEC, 3);
    ::close (fd);
    return moved;
}

} // namespace

/** One decoder process and the reading end of its reply. Killed and reaped when it goes. */
class DecoderProcess
{
public:
    DecoderProcess() = default;
    ~DecoderProcess() { finish (true); }

    /** False when the decoder cannot be started. */
    bool start (const juce::File& decoder, const juce::String& path, int blockSize)
    {
        int ends[2] = { -1, -1 };
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            return false;
        readEnd = movedAboveStandardDescriptors (ends[0]);
        const auto writeEnd = movedAboveStandardDescriptors (ends[1]);
        if (readEnd < 0 || writeEnd < 0)
        {
            if (writeEnd >= 0)
                ::close (writeEnd);
            return false;
        }
        // Fewer wake-ups for the same samples; the pipe's default size is fine too.
        ::fcntl (readEnd, F_SETPIPE_SZ, 1 << 20);

        // Standard input and error lead nowhere, the reply goes to standard output, and nothing
        // else of the host's process reaches the decoder.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, writeEnd, 1);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np (&actions, 3);

        // The host's blocked signals and handlers are its own, not the decoder's.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &all);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const auto program = decoder.getFullPathName().toStdString();
        const auto file = path.toStdString();
        const auto block = std::to_string (std::max (0, blockSize));
        // The decoder ends itself should this process be gone by the time it has started.
        const auto reader = std::to_string (::getpid());
        char* const arguments[] = { const_cast<char*> (program.c_str()), const_cast<char*> ("--decode"), const_cast<char*> (file.c_str()),
                                    const_cast<char*> (block.c_str()), const_cast<char*> (reader.c_str()), nullptr };
        char* const environment[] = { const_cast<char*> ("LC_ALL=C"), nullptr };

        const auto spawned = ::posix_spawn (&pid, program.c_str(), &actions, &attributes, arguments, environment);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        ::close (writeEnd);

        if (spawned != 0)
        {
            pid = -1;
            return false;
        }

        // A handle on this very process: a signal through it can never reach another one that
        // got the number after a host reaped ours.
       #ifdef SYS_pidfd_open
        pidfd = (int) ::syscall (SYS_pidfd_open, pid, 0);
       #endif
        return true;
    }

    int getReplyDescriptor() const noexcept { return readEnd; }

    /** Any thread, until finish. */
    void kill() const noexcept
    {
        if (pid <= 0)
            return;
       #ifdef SYS_pidfd_send_signal
        if (pidfd >= 0 && ::syscall (SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0)
            return;
       #endif
        if (pidfd < 0)
            ::kill (pid, SIGKILL);
    }

    /** Reaps the decoder (killing it first when asked, or when it does not end by itself at
        once); the code for a decoder that ended without finishing its reply. */
    int finish (bool killFirst)
    {
        int code = AsyncAudioFileReader::decoderCrashed;
        if (pid > 0)
        {
            if (killFirst)
                kill();

            int status = 0;
            pid_t reaped = 0;
            // It closed its reply: it is ending. One that lingers is ended.
            for (int i = 0; i < 50 && ! killFirst; ++i)
            {
                reaped = ::waitpid (pid, &status, WNOHANG);
                if (reaped != 0)
                    break;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            if (reaped == 0)
            {
                kill();
                do
                    reaped = ::waitpid (pid, &status, 0);
                while (reaped < 0 && errno == EINTR);
            }

            // A decoder stopped by the processor-time limit, or killed for its memory by the
            // kernel, hit a limit; any other signal is a crash.
            if (reaped == pid && WIFSIGNALED (status) && (WTERMSIG (status) == SIGXCPU || WTERMSIG (status) == SIGKILL))
                code = AsyncAudioFileReader::decoderLimit;
            pid = -1;
        }

        for (auto* fd : { &readEnd, &pidfd })
            if (*fd >= 0)
            {
                ::close (*fd);
                *fd = -1;
            }
        return code;
    }

private:
    pid_t pid = -1;
    int pidfd = -1;
    int readEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (DecoderProcess)
};

namespace
{
/** What the prepare callback is given: the format the decoder announced. It reads no samples. */
class AnnouncedFormatReader : public juce::AudioFormatReader
{
public:
    explicit AnnouncedFormatReader (const DecoderReplyParser::Format& format)
        : juce::AudioFormatReader (nullptr, format.formatName), layout (format.channelLayout)
    {
        sampleRate = format.sampleRate;
        bitsPerSample = (unsigned int) format.bitsPerSample;
        lengthInSamples = format.lengthInSamples;
        numChannels = (unsigned int) format.numChannels;
        usesFloatingPointData = format.usesFloatingPointData;
        metadataValues = format.metadata;
    }

    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
    juce::AudioChannelSet getChannelLayout() override { return layout; }

private:
    const juce::AudioChannelSet layout;
};
} // namespace

struct AsyncAudioFileReader::Job
{
    juce::File file;
    juce::String path;
    juce::int64 pathHash = 0;
    int blockSize = 0;
    std::promise<Result> promise;
};

struct AsyncAudioFileReader::Shared
{
    Shared() { AudioFileDecoder::registerFormats (formats); }

    enum class Call
    {
        made,
        raised,
        ownerGone
    };

    /** Read thread: runs a callback of the owner unless the owner is being destroyed; its
        destructor waits for callbacks that have started. */
    template <typename Fn>
    Call callOwner (Fn&& fn)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (ownerGone)
                return Call::ownerGone;
            ++callbacksRunning;
        }

        auto outcome = Call::made;
        try
        {
            fn();
        }
        catch (...)
        {
            outcome = Call::raised;
        }

        const std::lock_guard<std::mutex> lock (mutex);
        --callbacksRunning;
        changed.notify_all();
        return outcome;
    }

    bool isCancelRequested (juce::int64 pathHash) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = reads.find (pathHash);
        return ownerGone || (found != reads.end() && found->second == 1);
    }

    /** Only for the extensions: the files themselves are opened by the decoder. Never changed
        after construction. */
    juce::AudioFormatManager formats;

    mutable std::mutex mutex;
    /** Signalled when a callback of the owner has returned or a decoder has been reaped. */
    std::condition_variable changed;
    /** Path hash -> 0 queued or reading, 1 cancel requested. */
    std::map<juce::int64, int> reads;
    std::deque<Job> queue;
    /** The decoders running, for the destructor to kill, and how many are not reaped yet. */
    std::set<const DecoderProcess*> decoders;
    int numDecoders = 0;
    int numThreads = 0;
    int callbacksRunning = 0;
    bool ownerGone = false;
};

int AsyncAudioFileReader::getMaximumParallelReads()
{
    return juce::jlimit (1, 4, juce::SystemStats::getNumCpus() / 2);
}

void AsyncAudioFileReader::setDecoderLocation (const std::string& fullPath)
{
    const std::lock_guard<std::mutex> lock (decoderLocationLock);
    decoderLocationOverride() = fullPath;
}

juce::File AsyncAudioFileReader::getDecoderLocation()
{
    {
        const std::lock_guard<std::mutex> lock (decoderLocationLock);
        if (! decoderLocationOverride().empty())
            return juce::File (juce::String (juce::CharPointer_UTF8 (decoderLocationOverride().c_str())));
    }
    return getOwnModuleFolder().getChildFile (decoderName);
}

void AsyncAudioFileReader::setMaximumReadDuration (std::chrono::milliseconds duration)
{
    readDurationOverrideMs = std::max<std::int64_t> (0, (std::int64_t) duration.count());
}

std::chrono::milliseconds AsyncAudioFileReader::getMaximumReadDuration()
{
    const auto overridden = readDurationOverrideMs.load();
    return overridden > 0 ? std::chrono::milliseconds (overridden) : std::chrono::milliseconds (maximumReadDuration);
}

AsyncAudioFileReader::AsyncAudioFileReader() : shared (std::make_shared<Shared>()) {}

AsyncAudioFileReader::~AsyncAudioFileReader()
{
    std::unique_lock<std::mutex> lock (shared->mutex);

    // Every read stops at once; files still waiting are not started at all.
    shared->ownerGone = true;
    for (auto& read : shared->reads)
        read.second = 1;
    for (const auto* decoder : shared->decoders)
        decoder->kill();

    for (auto& job : shared->queue)
    {
        shared->reads.erase (job.pathHash);
        job.promise.set_value ({ cancelled, job.path });
    }
    shared->queue.clear();

    // Callbacks in progress finish; the killed decoders are reaped by their threads at once. A
    // decoder the kernel holds in an uninterruptible wait is left to its thread, not waited for.
    shared->changed.wait (lock, [this] { return shared->callbacksRunning == 0; });
    shared->changed.wait_for (lock, std::chrono::seconds (2), [this] { return shared->numDecoders == 0; });
}

juce::int64 AsyncAudioFileReader::getPathHash (const juce::File& file)
{
    return file.getFullPathName().hashCode64();
}

juce::String AsyncAudioFileReader::getWildcardForAllFormats() const
{
    return shared->formats.getWildcardForAllFormats() + ";*" + AudioFileDecoder::aifcExtension;
}

bool AsyncAudioFileReader::isFileExtensionSupported (const juce::String& extension) const
{
    if (extension.isEmpty())
        return false;
    const auto dotted = extension.startsWithChar ('.') ? extension : "." + extension;
    return dotted.equalsIgnoreCase (AudioFileDecoder::aifcExtension) || shared->formats.findFormatForFileExtension (dotted) != nullptr;
}

bool AsyncAudioFileReader::cancel (juce::int64 pathHash)
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    const auto found = shared->reads.find (pathHash);

    if (found == shared->reads.end())
        return false;

    found->second = 1;
    return true;
}

bool AsyncAudioFileReader::isReading (juce::int64 pathHash) const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->reads.count (pathHash) != 0;
}

int AsyncAudioFileReader::getNumRunningReads() const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return (int) shared->reads.size();
}

std::future<AsyncAudioFileReader::Result> AsyncAudioFileReader::processFile (const juce::File& file, int blockSize)
{
    Job job;
    job.file = file;
    job.path = file.getFullPathName();
    job.pathHash = job.path.hashCode64();
    job.blockSize = blockSize;
    auto future = job.promise.get_future();
    const auto pathHash = job.pathHash;

    if (job.path.isEmpty())
    {
        job.promise.set_value ({ notAFile, job.path });
        return future;
    }

    bool startThread = false;
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);

        if (! shared->reads.emplace (pathHash, 0).second)
        {
            job.promise.set_value ({ alreadyLoaded, job.path });
            return future;
        }

        shared->queue.push_back (std::move (job));
        if (shared->numThreads < getMaximumParallelReads())
        {
            ++shared->numThreads;
            startThread = true;
        }
    }

    if (startThread)
    {
        try
        {
            // Detached: no file is opened in this process, but a thread may still be reaping a
            // decoder the kernel holds in an uninterruptible wait (a stalled share) when the
            // reader, the instance and the host's last dlclose of the plug-in are gone. It holds
            // the shared state it needs, and the plug-in's library is linked never to be
            // unmapped (-z nodelete, cmake/ArvoPlugin.cmake), so its code is still there when
            // the wait returns and it ends on its own.
            std::thread (runReads, shared, this).detach();
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            --shared->numThreads;

            // With no thread left to take it, the file is taken back out and the caller hears
            // of it here, since no stopped callback will come; otherwise a thread takes it.
            if (shared->numThreads == 0)
            {
                for (auto it = shared->queue.begin(); it != shared->queue.end(); ++it)
                {
                    if (it->pathHash == pathHash)
                    {
                        shared->queue.erase (it);
                        shared->reads.erase (pathHash);
                        throw;
                    }
                }
            }
        }
    }

    return future;
}

/** Read thread: one file through its decoder, from starting the process to reaping it. The
    owner's callbacks are reached only through Shared::callOwner, which knows whether the owner
    still exists. */
class AsyncAudioFileReader::DecoderRead
{
public:
    DecoderRead (Shared& sharedState, AsyncAudioFileReader& reader, const Job& jobToRead)
        : shared (sharedState), owner (reader), job (jobToRead), reply (jobToRead.blockSize)
    {
    }

    /** Whatever happened, the decoder is gone by the time the read's code is known. */
    ~DecoderRead() { reap(); }

    /** The read's result code. */
    int run()
    {
        if (stopRequested())
            return cancelled;

        const auto decoder = getDecoderLocation();
        if (! decoder.existsAsFile())
            return decoderUnavailable;

        if (const auto code = startDecoder (decoder); code != success)
            return code;

        return readReply();
    }

private:
    bool stopRequested() const { return shared.isCancelRequested (job.pathHash); }

    /** Starts the process outside the lock that cancel and isReading take (a spawn can take a
        while on a loaded machine), counted meanwhile so the owner's destructor waits for it, and
        listed for the destructor to kill once it runs. */
    int startDecoder (const juce::File& decoder)
    {
        {
            const std::lock_guard<std::mutex> lock (shared.mutex);
            if (shared.ownerGone)
                return cancelled;
            ++shared.numDecoders;
            counted = true;
        }

        const auto started = process.start (decoder, job.path, job.blockSize);

        const std::lock_guard<std::mutex> lock (shared.mutex);
        if (! started)
            return decoderUnavailable;
        // Nobody is left to kill it: it is ended on the way out.
        if (shared.ownerGone)
            return cancelled;
        shared.decoders.insert (&process);
        listed = true;
        return success;
    }

    /** From here on only this thread touches the process. */
    void unlist()
    {
        if (! listed)
            return;
        const std::lock_guard<std::mutex> lock (shared.mutex);
        shared.decoders.erase (&process);
        listed = false;
    }

    void reap()
    {
        unlist();
        process.finish (true);
        if (! counted)
            return;
        const std::lock_guard<std::mutex> lock (shared.mutex);
        --shared.numDecoders;
        counted = false;
        shared.changed.notify_all();
    }

    /** Takes the reply as it comes until its end, the owner's refusal, a stop or a fault. */
    int readReply()
    {
        const auto startedAt = Clock::now();
        const auto deadline = startedAt + getMaximumReadDuration();
        lastProgress = startedAt;

        for (;;)
        {
            if (stopRequested())
                return cancelled;

            if (Clock::now() > deadline)
                return decoderLimit;

            pollfd wait { process.getReplyDescriptor(), POLLIN, 0 };
            const auto ready = ::poll (&wait, 1, pollIntervalMs);
            if (ready == 0 || (ready < 0 && errno == EINTR))
            {
                if (Clock::now() - lastProgress > std::chrono::milliseconds (decoderSilenceTimeoutMs))
                    return decoderTimedOut;
                continue;
            }

            const auto got = ready < 0 ? -1 : ::read (process.getReplyDescriptor(), reply.getSpace(), reply.getSpaceSize());
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return endedWithoutReply();

            const auto messagesBefore = reply.getNumMessages();
            const auto step = reply.commit ((std::size_t) got);

            // Bytes are not progress: only a whole message is, so a decoder that trickles its
            // reply is as stuck as a silent one.
            if (reply.getNumMessages() != messagesBefore)
                lastProgress = Clock::now();

            if (const auto code = handle (step); code >= 0)
                return code;
        }
    }

    /** The decoder closed its reply before ending it: killed by us, crashed or stopped by a
        limit. */
    int endedWithoutReply()
    {
        unlist();
        const auto ending = process.finish (false);
        return stopRequested() ? cancelled : ending;
    }

    /** The read's code once a step ends it, -1 while it goes on. */
    int handle (DecoderReplyParser::Step step)
    {
        switch (step)
        {
            case DecoderReplyParser::Step::more: return -1;
            case DecoderReplyParser::Step::invalid: return decoderGarbled;
            case DecoderReplyParser::Step::ended: return reply.getEndCode();
            case DecoderReplyParser::Step::opened: return goOnUnless (prepare());
            case DecoderReplyParser::Step::block: return stopRequested() ? (int) cancelled : goOnUnless (deliverBlock());
        }
        return decoderGarbled;
    }

    /** After a callback: the decoder waited for us meanwhile, so its silence starts now. */
    int goOnUnless (int code)
    {
        lastProgress = Clock::now();
        return code == success ? -1 : code;
    }

    int prepare()
    {
        const auto& format = reply.getFormat();
        announced = std::make_unique<AnnouncedFormatReader> (format);
        return askOwner ([&] { return owner.prepareCallback (job.file, (float) format.sampleRate, format.channelLayout, *announced); });
    }

    int deliverBlock()
    {
        return askOwner ([&] { return owner.blockCallback (reply.getBlock(), job.file, reply.getBlockIndex(), reply.getNumBlocks()); });
    }

    /** A callback's answer; one that raised is a read error, and a gone owner cancels. */
    template <typename Callback>
    int askOwner (Callback&& callback)
    {
        int code = readError;
        switch (shared.callOwner ([&] { code = callback(); }))
        {
            case Shared::Call::made: return code;
            case Shared::Call::raised: return readError;
            case Shared::Call::ownerGone: return cancelled;
        }
        return code;
    }

    Shared& shared;
    AsyncAudioFileReader& owner;
    const Job& job;
    DecoderProcess process;
    DecoderReplyParser reply;
    std::unique_ptr<AnnouncedFormatReader> announced;
    Clock::time_point lastProgress;
    bool counted = false, listed = false;

    JUCE_DECLARE_NON_COPYABLE (DecoderRead)
};

void AsyncAudioFileReader::runReads (std::shared_ptr<Shared> shared, AsyncAudioFileReader* owner)
{
    // Named, so a host's profiler or a debugger shows whose thread reads a file.
    juce::Thread::setCurrentThreadName (threadName);

    for (;;)
    {
        Job job;
        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            if (shared->queue.empty())
            {
                --shared->numThreads;
                return;
            }
            job = std::move (shared->queue.front());
            shared->queue.pop_front();
        }

        int code = readError;
        try
        {
            // The decoder is gone when this returns, before anyone hears of the end.
            code = DecoderRead (*shared, *owner, job).run();
        }
        catch (...)
        {
        }

        shared->callOwner ([&]
        {
            if (owner->stoppedCallback)
                owner->stoppedCallback (job.file, code);
        });

        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            shared->reads.erase (job.pathHash);
        }
        job.promise.set_value ({ code, job.path });
    }
}
} // namespace zuvo
