// The decoder's confinement, tried as a taken-over decoder would try to get out of it: a child
// of the test runs the decoder's own confinement code and then makes one call the decoder has no
// need of. The filter must end it by SIGSYS before the call does anything. A few calls the
// decoder does need show that the filter is not simply refusing everything.
#include <DecoderConfinement.h>
#include <zuvo_async/zuvo_async.h>

#include "BlockingFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if ARVO_DECODER_USES_SECCOMP
 #include <seccomp.h>
#endif

namespace
{
struct Outcome
{
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
};

/** Forks a child that runs confine() and then what; the way the child ended. An attempt that is
    not stopped exits with 0; one whose confinement could not be set up exits with 3. */
Outcome inConfinedChild (const std::function<void()>& what)
{
    const auto child = ::fork();
    if (child == 0)
    {
        if (! zuvo::DecoderConfinement::confine())
            ::_exit (3);
        what();
        ::_exit (0);
    }

    Outcome outcome;
    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return outcome;
    outcome.exited = WIFEXITED (status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS (status) : -1;
    outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return outcome;
}

/** What the kernel says the process waits in, or nothing once it is gone. */
std::string waitChannelOf (pid_t pid)
{
    char buffer[64] {};
    const auto fd = ::open (("/proc/" + std::to_string (pid) + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const auto got = ::read (fd, buffer, sizeof (buffer) - 1);
    ::close (fd);
    return got > 0 ? std::string (buffer, (std::size_t) got) : std::string();
}

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ARVO_TEST_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ARVO_TEST_SANITIZED 1
#endif

#ifndef SYS_fchmodat2
 #if defined(__x86_64__) || defined(__aarch64__)
  #define SYS_fchmodat2 452
 #endif
#endif
} // namespace

TEST (DecoderConfinement, EveryWayOutEndsTheDecoder)
{
    if (! zuvo::DecoderConfinement::hasSystemCallFilter())
        GTEST_SKIP() << "built without libseccomp";

    // Asked for before the filter is on, as an attacker would know it anyway.
    const auto parent = ::getpid();
    const std::string secret = ::testing::TempDir() + "confinement-secret";
    { const auto fd = ::open (secret.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600); ASSERT_GE (fd, 0); ::close (fd); }

    const std::pair<const char*, std::function<void()>> escapes[] = {
        { "open", [&] { ::syscall (SYS_open, secret.c_str(), O_RDONLY); } },
        { "openat", [&] { ::syscall (SYS_openat, AT_FDCWD, secret.c_str(), O_RDONLY); } },
        { "io_uring_setup", [] { io_uring_params params {}; ::syscall (SYS_io_uring_setup, 4, &params); } },
        { "clone", [] { ::syscall (SYS_clone, SIGCHLD, 0, 0, 0, 0); } },
        { "socket", [] { ::syscall (SYS_socket, AF_INET, SOCK_STREAM, 0); } },
        // Signal 0 only asks whether the parent could be signalled: harmless if it got through.
        { "kill on the parent", [&] { ::syscall (SYS_kill, parent, 0); } },
        { "tgkill on the parent", [&] { ::syscall (SYS_tgkill, parent, parent, 0); } },
        { "prlimit64 on the parent", [&] { rlimit old {}; ::syscall (SYS_prlimit64, parent, RLIMIT_NOFILE, nullptr, &old); } },
        { "pidfd_open", [&] { ::syscall (SYS_pidfd_open, parent, 0); } },
        { "ptrace", [] { ::syscall (SYS_ptrace, 0 /* PTRACE_TRACEME */, 0, 0, 0); } },
       #ifdef SYS_fchmodat2
        { "fchmodat2", [&] { ::syscall (SYS_fchmodat2, AT_FDCWD, secret.c_str(), 0644, 0); } },
       #endif
        { "setxattr", [&] { ::syscall (SYS_setxattr, secret.c_str(), "user.taken", "1", 1, 0); } },
        { "keyctl", [] { ::syscall (SYS_keyctl, 0 /* KEYCTL_GET_KEYRING_ID */, -3 /* session */, 0); } },
        { "execve", [] { const char* argv[] = { "/bin/true", nullptr }; ::syscall (SYS_execve, "/bin/true", argv, nullptr); } },
        { "memfd_create", [] { ::syscall (SYS_memfd_create, "code", 0); } },
        { "prctl", [] { ::syscall (SYS_prctl, PR_SET_DUMPABLE, 1, 0, 0, 0); } },
        { "setpriority", [&] { ::syscall (SYS_setpriority, PRIO_PROCESS, parent, 0); } },
        { "perf_event_open", [] { ::syscall (SYS_perf_event_open, nullptr, 0, -1, -1, 0); } },
        // Permitted calls, but not in the form the decoder needs.
       #if ! ARVO_TEST_SANITIZED
        // The sanitized test builds let their runtime write where it needs to.
        { "write to standard error", [] { ::syscall (SYS_write, 2, "", 0); } },
       #endif
        { "executable memory", [] { ::syscall (SYS_mmap, nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); } },
        { "memory made executable", [] {
              auto* page = ::mmap (nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
              ::syscall (SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC); } },
    };

    for (const auto& [name, escape] : escapes)
    {
        const auto outcome = inConfinedChild (escape);
        EXPECT_FALSE (outcome.exited) << name << " got through (exit " << outcome.exitCode << ")";
        EXPECT_EQ (outcome.signal, SIGSYS) << name;
    }

    ::unlink (secret.c_str());
}

TEST (DecoderConfinement, WhatDecodingNeedsStillWorks)
{
    if (! zuvo::DecoderConfinement::hasSystemCallFilter())
        GTEST_SKIP() << "built without libseccomp";

    const auto input = ::open ("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE (input, 0);

    const auto outcome = inConfinedChild ([input]
    {
        char bytes[64] {};
        struct stat info {};
        const bool read = ::pread (input, bytes, sizeof (bytes), 0) == (ssize_t) sizeof (bytes) && std::memcmp (bytes + 1, "ELF", 3) == 0
                          && ::lseek (input, 0, SEEK_SET) == 0 && ::read (input, bytes, 4) == 4 && ::syscall (SYS_fstat, input, &info) == 0;
        auto* memory = ::mmap (nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const bool mapped = memory != MAP_FAILED && ::mprotect (memory, 4096, PROT_READ) == 0 && ::munmap (memory, 1 << 20) == 0;
        auto* allocated = new char[1 << 16];
        allocated[100] = 1;
        delete[] allocated;
        timespec now {};
        const bool clock = ::clock_gettime (CLOCK_MONOTONIC, &now) == 0;
        const bool written = ::write (STDOUT_FILENO, "", 0) == 0;
        ::close (input);
        ::_exit (read && mapped && clock && written ? 0 : 1);
    });
    ::close (input);

    EXPECT_TRUE (outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ (outcome.exitCode, 0);
}

// A decoder outlives no reader: the host may die (or be killed) at any moment, before its
// decoder has asked to die with it or after. The middle process here stands for the host.
TEST (DecoderConfinement, ADecoderWhoseReaderIsGoneEnds)
{
    // Orphans come to this process, so that it sees how they end.
    ASSERT_EQ (::prctl (PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    const arvo::test::NamedPipe stalled (juce::File (::testing::TempDir()).getChildFile ("stalled.wav"));
    ASSERT_TRUE (stalled.exists());
    const auto decoder = zuvo::AsyncAudioFileReader::getDecoderLocation().getFullPathName().toStdString();
    const auto path = stalled.file.getFullPathName().toStdString();

    enum class Host { goneBeforeTheDecoderStarted, diesWhileTheDecoderWaits };
    for (const auto host : { Host::goneBeforeTheDecoderStarted, Host::diesWhileTheDecoderWaits })
    {
        int report[2] = { -1, -1 };
        ASSERT_EQ (::pipe (report), 0);
        const auto middle = ::fork();
        if (middle == 0)
        {
            // A host that is gone already is one the decoder was not started by: the decoder
            // finds another parent than the one it was told of.
            const auto reader = std::to_string (host == Host::goneBeforeTheDecoderStarted ? 1 : ::getpid());
            const char* arguments[] = { decoder.c_str(), "--decode", path.c_str(), "0", reader.c_str(), nullptr };
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
            pid_t pid = -1;
            if (::posix_spawn (&pid, decoder.c_str(), &actions, nullptr, const_cast<char**> (arguments), nullptr) != 0)
                ::_exit (1);
            (void) ! ::write (report[1], &pid, sizeof (pid));
            // The decoder is past its start and blocked opening its file when the host dies.
            for (int i = 0; i < 3000 && host == Host::diesWhileTheDecoderWaits && waitChannelOf (pid).rfind ("wait_for_partner", 0) != 0; ++i)
                ::usleep (10000);
            ::_exit (0);
        }
        ::close (report[1]);
        pid_t started = -1;
        const auto got = ::read (report[0], &started, sizeof (started));
        ::close (report[0]);
        int status = 0;
        ASSERT_EQ (::waitpid (middle, &status, 0), middle);
        ASSERT_EQ (got, (ssize_t) sizeof (started));

        // Handed to this process, the decoder ends by itself; it is not waited for without end.
        pid_t reaped = 0;
        for (int i = 0; i < 3000 && reaped == 0; ++i)
        {
            reaped = ::waitpid (started, &status, WNOHANG);
            if (reaped == 0)
                ::usleep (10000);
        }
        if (reaped == 0)
        {
            ::kill (started, SIGKILL);
            ::waitpid (started, &status, 0);
        }
        EXPECT_EQ (reaped, started) << "the decoder outlived its host";
        if (host == Host::goneBeforeTheDecoderStarted)
        {
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << status;
        }
        else
        {
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << status;
        }
    }
    ::prctl (PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

// A decoder that cannot set up its filter decodes nothing: its reply is the one end that says it
// could not be started. Here a filter of the test's own refuses the decoder's.
TEST (DecoderConfinement, ADecoderThatCannotConfineItselfDecodesNothing)
{
   #if ARVO_DECODER_USES_SECCOMP
    const auto decoder = zuvo::AsyncAudioFileReader::getDecoderLocation().getFullPathName().toStdString();
    const auto input = juce::File (::testing::TempDir()).getChildFile ("unconfined.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (input), 44100, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> noise (1, 4410);
        noise.clear();
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }
    const auto path = input.getFullPathName().toStdString();
    const auto reader = std::to_string (::getpid());

    int reply[2] = { -1, -1 };
    ASSERT_EQ (::pipe (reply), 0);
    const auto child = ::fork();
    if (child == 0)
    {
        ::dup2 (reply[1], 1);
        auto* refusing = ::seccomp_init (SCMP_ACT_ALLOW);
        if (refusing == nullptr || ::seccomp_rule_add (refusing, SCMP_ACT_ERRNO (EPERM), SCMP_SYS (seccomp), 0) != 0
            || ::seccomp_rule_add (refusing, SCMP_ACT_ERRNO (EPERM), SCMP_SYS (prctl), 1, SCMP_A0 (SCMP_CMP_EQ, PR_SET_SECCOMP)) != 0
            || ::seccomp_load (refusing) != 0)
            ::_exit (3);
        const char* arguments[] = { decoder.c_str(), "--decode", path.c_str(), "0", reader.c_str(), nullptr };
        ::execv (decoder.c_str(), const_cast<char**> (arguments));
        ::_exit (4);
    }
    ::close (reply[1]);

    zuvo::DecoderReplyParser parser (0);
    auto step = zuvo::DecoderReplyParser::Step::more;
    while (step == zuvo::DecoderReplyParser::Step::more)
    {
        const auto got = ::read (reply[0], parser.getSpace(), parser.getSpaceSize());
        if (got <= 0)
            break;
        step = parser.commit ((std::size_t) got);
    }
    ::close (reply[0]);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);

    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
    ASSERT_EQ (step, zuvo::DecoderReplyParser::Step::ended) << "the decoder announced a format or sent nothing";
    EXPECT_EQ (parser.getEndCode(), zuvo::ReadingCodes::decoderUnavailable);
    input.deleteFile();
   #else
    GTEST_SKIP() << "built without libseccomp";
   #endif
}
