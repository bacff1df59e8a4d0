#include "AudioFileChunkTable.h"

#include <algorithm>
#include <cstring>

namespace zuvo
{
namespace
{
bool isId (const unsigned char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }

/** The header of the chunk at pos: four id bytes, then the size in the container's byte order. */
bool readChunkHeader (juce::InputStream& stream, juce::int64 pos, unsigned char (&header)[8])
{
    return stream.setPosition (pos) && stream.read (header, 8) == 8;
}
} // namespace

AudioFileChunkTable AudioFileChunkTable::scan (juce::InputStream& stream)
{
    AudioFileChunkTable table;
    const auto fileSize = stream.getTotalLength();
    unsigned char header[12];

    if (fileSize < 12 || ! stream.setPosition (0) || stream.read (header, 12) != 12)
        return table;

    const bool riff = isId (header, "RIFF"), rf64 = isId (header, "RF64"), aiff = isId (header, "FORM");

    if ((riff || rf64) && ! isId (header + 8, "WAVE"))
        return table;
    if (aiff && ! isId (header + 8, "AIFF") && ! isId (header + 8, "AIFC"))
        return table;
    if (! (riff || rf64 || aiff))
        return table;

    table.verdict = Verdict::sound;
    const bool littleEndian = ! aiff;
    const auto sizeOf = [littleEndian] (const unsigned char* bytes)
    { return (juce::int64) (littleEndian ? juce::ByteOrder::littleEndianInt (bytes) : juce::ByteOrder::bigEndianInt (bytes)); };

    // The readers parse chunks up to the end their container claims, and no file holds more than
    // its own bytes.
    juce::int64 end = 0, pos = 12, rf64DataSize = 0;

    if (riff)
    {
        end = 8 + sizeOf (header + 4);
    }
    else if (aiff)
    {
        end = 8 + (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (header + 4);
    }
    else
    {
        // RF64: the sizes are 64-bit values in the "ds64" chunk, which comes first; without it
        // the reader finds no audio at all.
        unsigned char ds64[8], sizes[16];
        if (! readChunkHeader (stream, pos, ds64) || ! isId (ds64, "ds64"))
            return table;

        const auto length = sizeOf (ds64 + 4);
        if (length > fileSize - (pos + 8))
        {
            table.verdict = Verdict::overclaims;
            return table;
        }
        if (length < 28 || stream.read (sizes, 16) != 16)
            return table;

        const auto riffSize = juce::ByteOrder::littleEndianInt64 (sizes);
        const auto dataSize = juce::ByteOrder::littleEndianInt64 (sizes + 8);
        end = riffSize > (juce::uint64) fileSize ? fileSize : 8 + (juce::int64) riffSize;
        rf64DataSize = dataSize > (juce::uint64) fileSize ? fileSize : (juce::int64) dataSize;
        pos += 8 + length + (length & 1);
    }

    end = std::min (end, fileSize);

    // Each step moves on by at least one chunk header, so the scan ends after fileSize / 8 steps.
    while (pos + 8 <= end)
    {
        unsigned char chunk[8];
        if (! readChunkHeader (stream, pos, chunk))
            break;

        auto size = sizeOf (chunk + 4);
        const auto dataPos = pos + 8;
        const auto heldBytes = fileSize - dataPos;

        if (isId (chunk, littleEndian ? "data" : "SSND"))
        {
            if (rf64 && rf64DataSize > 0)
                size = rf64DataSize;

            auto start = dataPos, bytes = size;
            if (aiff)
            {
                // The sample frames follow an offset and a block size; the offset skips further.
                unsigned char offset[4];
                const bool hasOffset = heldBytes >= 8 && stream.read (offset, 4) == 4;
                const auto skip = hasOffset ? (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (offset) : 0;
                start = dataPos + 8 + skip;
                bytes = size - 8 - skip;
            }

            table.audioDataStart = start;
            table.audioDataBytes = std::max<juce::int64> (0, std::min (bytes, fileSize - std::max<juce::int64> (0, start)));

            if (size > heldBytes)
                break; // cut short: nothing follows the data that is there
        }
        else if (size > heldBytes)
        {
            table.verdict = Verdict::overclaims;
            return table;
        }

        pos = dataPos + size + (size & 1);
    }

    return table;
}
} // namespace zuvo
