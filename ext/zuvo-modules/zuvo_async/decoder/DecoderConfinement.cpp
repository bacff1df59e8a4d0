#include "DecoderConfinement.h"

#include <initializer_list>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if ZUVO_DECODER_USE_SECCOMP
 #include <seccomp.h>
#endif

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define ZUVO_DECODER_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZUVO_DECODER_SANITIZED 1
#endif

namespace zuvo::DecoderConfinement
{
namespace
{
void setLimit (int resource, rlim_t soft, rlim_t hard) noexcept
{
    const struct rlimit value { soft, hard };
    ::setrlimit (resource, &value);
}

#if ZUVO_DECODER_USE_SECCOMP
/** Adds one allowed call, with at most one condition on its arguments. */
bool allow (scmp_filter_ctx filter, int call, const scmp_arg_cmp* condition = nullptr) noexcept
{
    return ::seccomp_rule_add_array (filter, SCMP_ACT_ALLOW, call, condition != nullptr ? 1u : 0u, condition) == 0;
}

#if ZUVO_DECODER_SANITIZED
/** Only in the instrumented test builds: what the sanitizers' own runtime calls while the decoder
    decodes and ends (their allocator's bookkeeping, their reports, and their check of whether
    memory can be read, which writes it into a pipe of their own). A release build allows none
    of these. */
bool allowSanitizerRuntime (scmp_filter_ctx filter) noexcept
{
    bool ok = true;
    for (const int call : { SCMP_SYS (sched_yield), SCMP_SYS (nanosleep), SCMP_SYS (clock_nanosleep), SCMP_SYS (getpid), SCMP_SYS (gettid),
                            SCMP_SYS (sigaltstack), SCMP_SYS (rt_sigaction), SCMP_SYS (getrusage), SCMP_SYS (sched_getaffinity),
                            SCMP_SYS (pipe), SCMP_SYS (pipe2), SCMP_SYS (write) })
        ok = allow (filter, call) && ok;
    return ok;
}
#endif
#endif
} // namespace

bool hasSystemCallFilter() noexcept
{
   #if ZUVO_DECODER_USE_SECCOMP
    return true;
   #else
    return false;
   #endif
}

bool limit (pid_t parent) noexcept
{
    ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // Gone with the thread that started it, should the host die first. A host that died before
    // this call sends no signal: the process was handed to another parent already.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != parent)
        return false;

    setLimit (RLIMIT_CORE, 0, 0);
    setLimit (RLIMIT_FSIZE, 0, 0);
    // The longest file the reader takes decodes in a few seconds; a decoder that spins past
    // this is caught here as well as by the reader's wait for progress.
    setLimit (RLIMIT_CPU, 60, 61);
   #if ! ZUVO_DECODER_SANITIZED
    // The sanitizers reserve terabytes of address space for their shadow memory.
    setLimit (RLIMIT_AS, (rlim_t) 1 << 30, (rlim_t) 1 << 30);
   #endif
    return true;
}

bool confine() noexcept
{
   #if ZUVO_DECODER_USE_SECCOMP
    // Anything not allowed below ends the whole process at once, and so does a call made through
    // another architecture's entry (32-bit calls on a 64-bit kernel).
    auto* filter = ::seccomp_init (SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return false;

    bool ok = ::seccomp_attr_set (filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0
              // Every thread of the process, should a runtime have started one.
              && ::seccomp_attr_set (filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;

    // Reading the input through the descriptor that is already open. None of these takes a path.
    for (const int call : { SCMP_SYS (read), SCMP_SYS (pread64), SCMP_SYS (readv), SCMP_SYS (lseek), SCMP_SYS (fstat) })
        ok = allow (filter, call) && ok;

    // The reply, on standard output only.
    const scmp_arg_cmp toStandardOutput { 0, SCMP_CMP_EQ, (scmp_datum_t) STDOUT_FILENO, 0 };
    ok = allow (filter, SCMP_SYS (write), &toStandardOutput) && ok;
    ok = allow (filter, SCMP_SYS (writev), &toStandardOutput) && ok;

    // Memory, never executable: no code can be brought in.
    const scmp_arg_cmp notExecutable { 2, SCMP_CMP_MASKED_EQ, (scmp_datum_t) PROT_EXEC, 0 };
    ok = allow (filter, SCMP_SYS (mmap), &notExecutable) && ok;
    ok = allow (filter, SCMP_SYS (mprotect), &notExecutable) && ok;
    for (const int call : { SCMP_SYS (munmap), SCMP_SYS (mremap), SCMP_SYS (brk), SCMP_SYS (madvise) })
        ok = allow (filter, call) && ok;

    // The C library's qsort (the Vorbis decoder sorts its codebooks) asks how much memory the
    // machine has before it picks how to sort.
    ok = allow (filter, SCMP_SYS (sysinfo)) && ok;

    // Locks, clocks, signals as the kernel delivers them, and the end.
    for (const int call : { SCMP_SYS (futex), SCMP_SYS (clock_gettime), SCMP_SYS (clock_getres), SCMP_SYS (gettimeofday),
                            SCMP_SYS (rt_sigreturn), SCMP_SYS (rt_sigprocmask), SCMP_SYS (close), SCMP_SYS (exit), SCMP_SYS (exit_group) })
        ok = allow (filter, call) && ok;

   #if ZUVO_DECODER_SANITIZED
    ok = allowSanitizerRuntime (filter) && ok;
   #endif

    ok = ok && ::seccomp_load (filter) == 0;
    ::seccomp_release (filter);
    return ok;
   #else
    return true;
   #endif
}
} // namespace zuvo::DecoderConfinement
