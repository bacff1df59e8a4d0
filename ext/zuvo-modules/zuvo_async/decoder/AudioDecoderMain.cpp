// The decoder process: opens one audio file, vets and decodes it (zuvo::AudioFileDecoder), and
// tells the reader that started it what it found over its standard output
// (zuvo::DecoderReplyWriter). It runs third-party decoders on outside bytes, so it runs confined:
// bounded memory and processor time, no core file, no file writes, no new privileges, and once
// its input is open, only the system calls decoding and replying need (DecoderConfinement).
// Whatever a file does to it, the reader sees a crash, a limit or a garbled reply and refuses
// the file; the host's process never runs these decoders.
//
//   zuvo-audio-decoder --decode <full path> <block size> <process id of the reader>
#include <zuvo_async/zuvo_async.h>

#include "DecoderConfinement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
using Codes = zuvo::ReadingCodes;

/** A file already open, read at its own position: every format the decode tries gets one, and
    none of them opens the file again. */
class DescriptorInputStream : public juce::InputStream
{
public:
    /** The length is the file's as it was opened: a read past it gets nothing. */
    DescriptorInputStream (int descriptor, juce::int64 numBytes) : fd (descriptor), length (numBytes) {}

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
    const juce::int64 length;
    juce::int64 position = 0;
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
    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return Codes::notReadable;
    const auto length = (juce::int64) info.st_size;

    // From here on the file's bytes may be running this process. A filter that cannot be set up
    // leaves nothing decoded.
    if (! zuvo::DecoderConfinement::confine())
        return Codes::decoderUnavailable;

    Reply reply (writer);
    try
    {
        return zuvo::AudioFileDecoder::decode (file, [fd, length] { return std::make_unique<DescriptorInputStream> (fd, length); }, blockSize, reply);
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

/** A whole decimal number from 0 to maximum, or -1. */
long numberIn (const char* text, long maximum)
{
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtol (text, &end, 10);
    return end == text || *end != 0 || errno != 0 || value < 0 || value > maximum ? -1 : value;
}
} // namespace

int main (int argc, char** argv)
{
    closeInheritedDescriptors();

    if (argc != 5 || std::strcmp (argv[1], "--decode") != 0 || argv[2][0] != '/')
        ::_exit (2);
    const auto blockSize = numberIn (argv[3], 0x7fffffff);
    const auto parent = numberIn (argv[4], 0x7fffffff);
    if (blockSize < 0 || parent <= 0)
        ::_exit (2);

    // The reader that started this process: should it be gone already, nobody would end this one.
    if (! zuvo::DecoderConfinement::limit ((pid_t) parent))
        ::_exit (1);

    zuvo::DecoderReplyWriter writer (writeAll);
    if (! writer.start())
        ::_exit (1);

    // Once confined, nothing may run on the way out but the exit itself: the C library's and
    // JUCE's teardown would make calls the filter refuses.
    const auto code = decodeFile (argv[2], (int) blockSize, writer);
    ::_exit (writer.end (code) ? 0 : 1);
}
