// A stand-in for the decoder process that misbehaves as its file's name says, so the reader's
// handling of a broken decoder can be shown: it is started exactly as the real one is.
//   garbage   the preamble, then bytes that are no message
//   silent    nothing at all, for ever
//   crash     the preamble and a format, then a segmentation fault
//   toomany   a format of 100 frames, then 200
//   quits     the preamble, then an exit without an end
#include <zuvo_async/zuvo_async.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace
{
bool writeAll (const void* data, std::size_t size) { return ::write (1, data, size) == (ssize_t) size; }

struct Announced : juce::AudioFormatReader
{
    explicit Announced (juce::int64 length) : juce::AudioFormatReader (nullptr, "WAV file")
    {
        sampleRate = 44100;
        numChannels = 2;
        lengthInSamples = length;
        bitsPerSample = 16;
    }
    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const juce::String name (argv[2]);
    zuvo::DecoderReplyWriter writer (writeAll);

    if (name.contains ("silent"))
        for (;;)
            ::pause();

    writer.start();
    if (name.contains ("garbage"))
    {
        std::vector<unsigned char> junk (4096, 0xab);
        writeAll (junk.data(), junk.size());
        ::pause();
    }
    if (name.contains ("crash"))
    {
        writer.format (Announced (12 * 44100));
        std::raise (SIGSEGV);
    }
    if (name.contains ("toomany"))
    {
        writer.format (Announced (100));
        juce::AudioBuffer<float> buffer (2, 200);
        buffer.clear();
        writer.samples (buffer, 200);
        ::pause();
    }
    return 0;
}
