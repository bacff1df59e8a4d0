// The decoder process: opens one audio file, vets and decodes it (zuvo::AudioFileDecoder), and
// tells the reader that started it what it found over its standard output
// (zuvo::DecoderReplyWriter). It runs third-party decoders on outside bytes, so it runs confined:
// bounded memory and processor time, no core file, no file writes, no new privileges, and once
// its input is open, no further file, socket or program (where the kernel offers seccomp).
// Whatever a file does to it, the reader sees a crash, a limit or a garbled reply and refuses
// the file; the host's process never runs these decoders.
//
//   zuvo-audio-decoder --decode <full path> <block size>
#include <zuvo_async/zuvo_async.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

namespace
{
using Codes = zuvo::ReadingCodes;

/** A file already open, read at its own position: every format the decode tries gets one, and
    none of them opens the file again. */
class DescriptorInputStream : public juce::InputStream
{
public:
    explicit DescriptorInputStream (int descriptor) : fd (descriptor)
    {
        struct stat info {};
        length = ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : 0;
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int numBytes) override
    {
        int total = 0;
        while (total < numBytes && position < length)
        {
            const auto got = ::pread (fd, static_cast<char*> (destination) + total, (size_t) (numBytes - total), (off_t) position);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += (int) got;
            position += got;
        }
        return total;
    }

private:
    const int fd;
    juce::int64 length = 0, position = 0;
};

/** Whatever the reader's host left without close-on-exec goes before anything else happens. */
void closeInheritedDescriptors()
{
   #ifdef SYS_close_range
    if (::syscall (SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
   #endif
    for (int fd = 3; fd < 4096; ++fd)
        ::close (fd);
}

void limit (int resource, rlim_t soft, rlim_t hard)
{
    const struct rlimit value { soft, hard };
    ::setrlimit (resource, &value);
}

void applyLimits()
{
    ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // Gone with the thread that started it, should the host die first.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    limit (RLIMIT_CORE, 0, 0);
    limit (RLIMIT_FSIZE, 0, 0);
    // The longest file the reader takes decodes in a few seconds; a decoder that spins past
    // this is caught here as well as by the reader's wait for progress.
    limit (RLIMIT_CPU, 60, 61);
   #if ! ZUVO_DECODER_SANITIZED
    // The sanitizers reserve terabytes of address space for their shadow memory.
    limit (RLIMIT_AS, (rlim_t) 1 << 30, (rlim_t) 1 << 30);
   #endif
}

/** Once the input is open: no other file, socket, program or child. Where the kernel or the
    library lacks seccomp, the limits above are what holds. */
void confine()
{
   #if ZUVO_DECODER_USE_SECCOMP
    auto* filter = ::seccomp_init (SCMP_ACT_ALLOW);
    if (filter == nullptr)
        return;

    for (const char* name : { "open", "openat", "openat2", "creat", "open_by_handle_at", "name_to_handle_at", "execve", "execveat",
                              "fork", "vfork", "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
                              "ptrace", "process_vm_writev", "process_vm_readv", "memfd_create", "mknod", "mknodat",
                              "link", "linkat", "symlink", "symlinkat", "unlink", "unlinkat", "rename", "renameat", "renameat2",
                              "mkdir", "mkdirat", "rmdir", "chmod", "fchmod", "fchmodat", "chown", "fchown", "fchownat", "lchown",
                              "truncate", "ftruncate", "mount", "umount2", "chroot", "pivot_root", "setuid", "setgid" })
    {
        const auto number = ::seccomp_syscall_resolve_name (name);
        if (number != __NR_SCMP_ERROR)
            ::seccomp_rule_add (filter, SCMP_ACT_ERRNO (EPERM), number, 0);
    }
    // Threads: the decoders start none, and clone3 unknown makes the C library use clone.
    if (const auto clone3 = ::seccomp_syscall_resolve_name ("clone3"); clone3 != __NR_SCMP_ERROR)
        ::seccomp_rule_add (filter, SCMP_ACT_ERRNO (ENOSYS), clone3, 0);

    ::seccomp_load (filter);
    ::seccomp_release (filter);
   #endif
}

bool writeAll (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= (std::size_t) written;
    }
    return true;
}

/** Hands what the decode finds to the reader; a reader that stopped listening ends this process. */
struct Reply : zuvo::AudioFileDecoder::Sink
{
    explicit Reply (zuvo::DecoderReplyWriter& w) : writer (w) {}

    int opened (const juce::AudioFormatReader& reader) override
    {
        if (! writer.format (reader))
            ::_exit (1);
        return Codes::success;
    }

    int block (const juce::AudioBuffer<float>& buffer, int numSamples, int, int) override
    {
        if (! writer.samples (buffer, numSamples))
            ::_exit (1);
        return Codes::success;
    }

    zuvo::DecoderReplyWriter& writer;
};

int decodeFile (const char* path, int blockSize, zuvo::DecoderReplyWriter& writer)
{
    // Given with its length, JUCE keeps a path's bytes as they are, UTF-8 or not (an older
    // Latin-1 name); decoded as UTF-8 without it, such bytes make it read past the argument.
    const juce::File file { juce::String::fromUTF8 (path, (int) std::strlen (path)) };
    if (file.isDirectory())
        return Codes::notAFile;
    if (! file.existsAsFile() || ! file.hasReadAccess())
        return Codes::notReadable;

    // May block (a pipe, a stalled share): the reader gives up waiting and ends this process.
    int fd = -1;
    do
        fd = ::open (path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Codes::notReadable;

    confine();

    Reply reply (writer);
    try
    {
        return zuvo::AudioFileDecoder::decode (file, [fd] { return std::make_unique<DescriptorInputStream> (fd); }, blockSize, reply);
    }
    catch (const std::bad_alloc&)
    {
        return Codes::decoderLimit;
    }
    catch (...)
    {
        return Codes::readError;
    }
}
} // namespace

int main (int argc, char** argv)
{
    closeInheritedDescriptors();
    applyLimits();

    if (argc != 4 || std::strcmp (argv[1], "--decode") != 0 || argv[2][0] != '/')
        return 2;

    char* end = nullptr;
    const auto blockSize = std::strtol (argv[3], &end, 10);
    if (end == argv[3] || *end != 0 || blockSize < 0 || blockSize > 0x7fffffff)
        return 2;

    zuvo::DecoderReplyWriter writer (writeAll);
    if (! writer.start())
        return 1;

    const auto code = decodeFile (argv[2], (int) blockSize, writer);
    if (! writer.end (code))
        return 1;
    // Nothing of this process needs tearing down, and the reader is waiting for its end.
    ::_exit (0);
}
