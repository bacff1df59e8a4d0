// Arbitrary bytes as the decoder process's reply, read by the reader's parser of it
// (zuvo::DecoderReplyParser) as the reader reads the pipe: in the pieces the parser asks for.
// Nothing may crash, leak, read or write out of bounds, or allocate beyond the protocol's bounds;
// every block the parser hands out must lie within what it announced.
//
// The first byte picks the read's block size; the rest is the stream. The seeds are real replies
// of the decoder's own writer for small files of every kind of layout.
#include "FuzzerSetup.h"

#include <zuvo_async/zuvo_async.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The loader's, and others the reader is asked for (the whole file at once only by tests of
// small files: its buffer is the whole announced length).
constexpr int blockSizes[] = { 16384, 1, 7, 1024, 4096 };

/** A reply the writer makes for the audio, as the decoder sends it. */
std::vector<std::uint8_t> replyFor (int channels, int length, int blockSizeIndex, int endCode)
{
    std::vector<std::uint8_t> bytes { (std::uint8_t) blockSizeIndex };
    zuvo::DecoderReplyWriter writer ([&] (const void* data, std::size_t size)
    {
        const auto* b = static_cast<const std::uint8_t*> (data);
        bytes.insert (bytes.end(), b, b + size);
        return true;
    });

    struct Announced : juce::AudioFormatReader
    {
        Announced (int c, int l) : juce::AudioFormatReader (nullptr, "WAV file")
        {
            sampleRate = 8000;
            numChannels = (unsigned int) c;
            lengthInSamples = l;
            bitsPerSample = 16;
            metadataValues.set ("INAM", "Seed title");
        }
        bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
    } reader (channels, length);

    writer.start();
    writer.format (reader);
    const auto blockSize = blockSizes[blockSizeIndex] < 1 ? length : blockSizes[blockSizeIndex];
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (float) std::sin (0.01 * (start + i) * (c + 1)));
        writer.samples (buffer, n);
    }
    writer.end (endCode);
    return bytes;
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    const auto write = [&folder] (const juce::String& name, const std::vector<std::uint8_t>& bytes)
    { folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()); };

    write ("mono", replyFor (1, 3000, 4, 0));
    write ("stereo in odd blocks", replyFor (2, 100, 3, 0));
    write ("six channels", replyFor (6, 500, 1, 0));
    write ("read error", replyFor (2, 2048, 4, 6));

    std::vector<std::uint8_t> refused { 0 };
    zuvo::DecoderReplyWriter writer ([&] (const void* data, std::size_t size)
    {
        refused.insert (refused.end(), static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size);
        return true;
    });
    writer.start();
    writer.end (3);
    write ("refused", refused);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    zuvo::DecoderReplyParser parser (blockSizes[data[0] % std::size (blockSizes)]);
    std::size_t at = 1;
    bool opened = false;
    int blocks = 0;

    while (at < size)
    {
        const auto take = std::min (parser.getSpaceSize(), size - at);
        std::memcpy (parser.getSpace(), data + at, take);
        at += take;

        const auto step = parser.commit (take);
        if (step == zuvo::DecoderReplyParser::Step::invalid || step == zuvo::DecoderReplyParser::Step::ended)
            break;

        if (step == zuvo::DecoderReplyParser::Step::opened)
            opened = true;

        if (step == zuvo::DecoderReplyParser::Step::block)
        {
            // Every sample of the block is there to be read, and the block is where it should be.
            auto block = parser.getBlock();
            const auto& format = parser.getFormat();
            if (! opened || (int) block.getNumChannels() != format.numChannels || parser.getBlockIndex() != blocks
                || parser.getBlockIndex() >= parser.getNumBlocks() || block.getNumSamples() < 1)
                std::abort();
            float sum = 0;
            for (size_t c = 0; c < block.getNumChannels(); ++c)
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                    sum += block.getSample ((int) c, (int) i);
            volatile float keep = sum;
            (void) keep;
            ++blocks;
        }
    }
    return 0;
}
