#pragma once

#include <sys/types.h>

namespace zuvo
{
/** How the decoder process confines itself. Its decoders run on outside bytes, so we assume the
    worst of them: once a file is open, every instruction the process runs may be the file's.
    What it may still do is what decoding and replying need, and nothing else.

    Kept apart from the decoder's main so that the tests run this very code and then try what a
    taken-over decoder would. */
namespace DecoderConfinement
{
/** Whether this build has the system-call filter (libseccomp). Without it only the limits hold. */
bool hasSystemCallFilter() noexcept;

/** First thing in the process: no new privileges, no core file, no file writes, bounded
    processor time and memory, and death with the thread that started it. False when that
    thread's process (parent) is already gone, in which case the process must end at once: the
    death signal is only sent to a process whose parent ends after it was asked for. */
bool limit (pid_t parent) noexcept;

/** Once the input is open: a system-call filter that allows reading the descriptors already
    open, writing to standard output (the reply), memory that cannot be made executable, futexes,
    the clocks, the machine's memory figures (sysinfo), signal return and mask, close and exit. Any other call ends the process with
    SIGSYS. False when the filter cannot be set up: the caller must then end before it decodes a
    byte. Builds without libseccomp answer true and confine nothing further. */
bool confine() noexcept;
} // namespace DecoderConfinement
} // namespace zuvo
