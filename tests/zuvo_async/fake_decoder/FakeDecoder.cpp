// A stand-in for the decoder process that misbehaves as its file's name says, so the reader's
// handling of a broken decoder can be shown: it is started exactly as the real one is.
//   garbage   the preamble, then bytes that are no message
//   silent    nothing at all, for ever
//   crash     the preamble and a format, then a segmentation fault
//   toomany   a format of 100 frames, then 200
//   quits     the preamble, then an exit without an end
//   trickle   the preamble, then a format one byte a second
//   shortend  a format, then an end whose code is two bytes
//   longend   a format, then an end of eight bytes
//   refusesafter  a format, then an end that refuses the file (unsupported format)
//   drip      a format, then a frame of samples every 100 ms, for ever
#include <zuvo_async/zuvo_async.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
bool writeAll (const void* data, std::size_t size) { return ::write (1, data, size) == (ssize_t) size; }

void put32 (std::uint32_t value)
{
    const unsigned char bytes[] = { (unsigned char) value, (unsigned char) (value >> 8), (unsigned char) (value >> 16), (unsigned char) (value >> 24) };
    writeAll (bytes, sizeof (bytes));
}

/** An end message whose payload is numBytes long, the code first. */
void endOf (std::uint32_t numBytes, std::uint32_t code)
{
    put32 ((std::uint32_t) zuvo::DecoderProtocol::Type::end);
    put32 (numBytes);
    std::vector<unsigned char> payload (numBytes, 0);
    for (std::uint32_t i = 0; i < numBytes && i < 4; ++i)
        payload[i] = (unsigned char) (code >> (8 * i));
    writeAll (payload.data(), payload.size());
}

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
    if (argc != 5)
        return 2;
    const juce::String name (argv[2]);
    zuvo::DecoderReplyWriter writer (writeAll);

    if (name.contains ("silent"))
        for (;;)
            ::pause();

    writer.start();
    if (name.contains ("trickle"))
    {
        std::vector<unsigned char> bytes;
        zuvo::DecoderReplyWriter capture ([&] (const void* data, std::size_t size)
        {
            bytes.insert (bytes.end(), static_cast<const unsigned char*> (data), static_cast<const unsigned char*> (data) + size);
            return true;
        });
        capture.format (Announced (12 * 44100));
        for (const auto byte : bytes)
        {
            writeAll (&byte, 1);
            std::this_thread::sleep_for (std::chrono::seconds (1));
        }
        ::pause();
    }
    if (name.contains ("shortend") || name.contains ("longend") || name.contains ("refusesafter"))
    {
        writer.format (Announced (12 * 44100));
        if (name.contains ("refusesafter"))
            writer.end (zuvo::ReadingCodes::unsupportedFormat);
        else
            endOf (name.contains ("shortend") ? 2 : 8, zuvo::ReadingCodes::success);
        ::pause();
    }
    if (name.contains ("drip"))
    {
        writer.format (Announced (12 * 44100));
        juce::AudioBuffer<float> frame (2, 1);
        frame.clear();
        for (;;)
        {
            writer.samples (frame, 1);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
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
