#include "AudioFileChunkTable.h"

#include <zuvo_utilities/zuvo_utilities.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zuvo
{
namespace
{
/** Enough for the headers of the few dozen chunks of a real file in one read. */
constexpr int scanBufferSize = 32768;

/** What JUCE's readers read of a format chunk: the whole WAVE_FORMAT_EXTENSIBLE form, and the
    compression type of an AIFC one. */
constexpr juce::int64 waveFormatBytes = 40, waveFormatMinimum = 16;
constexpr juce::int64 aiffFormatBytes = 18, aifcFormatBytes = 22;

/** The description field at the start of a broadcast-wave chunk. */
constexpr int bwavDescriptionBytes = 256;

bool isId (const unsigned char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }

/** RIFF INFO ids are matched without regard to case, as JUCE's reader matches them. */
bool isIdIgnoringCase (const unsigned char* bytes, const char* id)
{
    for (int i = 0; i < 4; ++i)
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) bytes[i]) != (juce::juce_wchar) id[i])
            return false;
    return true;
}

bool readAt (juce::InputStream& stream, juce::int64 pos, void* destination, int numBytes)
{
    return stream.setPosition (pos) && stream.read (destination, numBytes) == numBytes;
}

/** The bytes up to the first zero: a text field of a chunk ends there or at its size. */
std::string_view upToZero (const char* data, std::size_t size)
{
    const std::string_view bytes (data, size);
    return bytes.substr (0, bytes.find ('\0'));
}

/** A RIFF INFO value read as JUCE's own reader reads it (a byte-order mark picks UTF-16 or
    UTF-8, and text that is not UTF-8 is Windows-1252), so the titles of the files people have
    stay what they were; except that bytes JUCE's check passes for UTF-8 without being UTF-8 in
    its one strict form (overlong forms, surrogates) are read as Latin-1: JUCE would size its
    copies of them by what it decodes and overrun them. */
juce::String infoText (const juce::MemoryBlock& value)
{
    const auto* data = static_cast<const char*> (value.getData());
    const auto size = (int) value.getSize();

    if (size < 2 || juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
        return juce::String::createStringFromData (data, size);

    const auto bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;
    const auto text = upToZero (data + bom, (std::size_t) (size - bom));

    if (FileNameText::isStrictUtf8 (text) || ! juce::CharPointer_UTF8::isValidString (data + bom, size - bom))
        return juce::String::createStringFromData (data, size);

    return FileNameText::fromBytes (text);
}
} // namespace

AudioFileChunkTable AudioFileChunkTable::scan (juce::InputStream& source)
{
    AudioFileChunkTable table;
    juce::BufferedInputStream stream (&source, scanBufferSize, false);
    const auto fileSize = stream.getTotalLength();
    unsigned char header[12];

    if (fileSize < 12 || ! readAt (stream, 0, header, 12))
        return table;

    const bool riff = isId (header, "RIFF"), rf64 = isId (header, "RF64"), form = isId (header, "FORM");

    if ((riff || rf64) && ! isId (header + 8, "WAVE"))
        return table;
    if (form && ! isId (header + 8, "AIFF") && ! isId (header + 8, "AIFC"))
        return table;
    if (! (riff || rf64 || form))
        return table;

    table.container = form ? Container::aiff : Container::wave;
    table.aifc = form && isId (header + 8, "AIFC");

    const auto refuse = [&table]
    {
        table.verdict = Verdict::refused;
        table.formatChunk.reset();
        table.metadata.clear();
        table.audioDataStart = -1;
        table.audioDataBytes = 0;
        table.declaredFrames = -1;
        return table;
    };

    const bool littleEndian = ! form;
    const auto sizeOf = [littleEndian] (const unsigned char* bytes)
    { return (juce::int64) (littleEndian ? juce::ByteOrder::littleEndianInt (bytes) : juce::ByteOrder::bigEndianInt (bytes)); };

    // The readers walk chunks while one starts before the end their container claims.
    juce::int64 end = 0, pos = 12, rf64DataSize = 0;

    if (riff)
    {
        end = 8 + sizeOf (header + 4);
    }
    else if (form)
    {
        end = 8 + (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (header + 4);
    }
    else
    {
        // RF64: the sizes are 64-bit values in the "ds64" chunk, which comes first.
        unsigned char ds64[8], sizes[16];
        if (! readAt (stream, pos, ds64, 8) || ! isId (ds64, "ds64"))
            return refuse();

        const auto length = sizeOf (ds64 + 4);
        if (length > fileSize - (pos + 8) || length < 28 || stream.read (sizes, 16) != 16)
            return refuse();

        const auto riffSize = juce::ByteOrder::littleEndianInt64 (sizes);
        const auto dataSize = juce::ByteOrder::littleEndianInt64 (sizes + 8);
        end = riffSize > (juce::uint64) fileSize ? fileSize : 8 + (juce::int64) riffSize;
        rf64DataSize = dataSize > (juce::uint64) fileSize ? fileSize : (juce::int64) dataSize;
        pos += 8 + length + (length & 1);
    }

    int records = 0;
    bool foundAudio = false;

    while (pos < end)
    {
        if (++records > maximumChunks)
            return refuse();

        // Fewer bytes left than a chunk header: the file's chunks end here.
        unsigned char chunk[8];
        if (pos + 8 > fileSize || ! readAt (stream, pos, chunk, 8))
            break;

        auto size = sizeOf (chunk + 4);
        const auto dataPos = pos + 8;
        const auto heldBytes = fileSize - dataPos;

        if (isId (chunk, littleEndian ? "data" : "SSND"))
        {
            if (foundAudio)
                return refuse();
            foundAudio = true;

            if (rf64 && rf64DataSize > 0)
                size = rf64DataSize;

            auto start = dataPos, bytes = size;
            if (form)
            {
                // The sample frames follow an offset and a block size; the offset skips further.
                unsigned char offset[4];
                if (size < 8 || heldBytes < 8 || ! readAt (stream, dataPos, offset, 4))
                    return refuse();
                const auto skip = (juce::int64) juce::ByteOrder::bigEndianInt (offset);
                start = dataPos + 8 + skip;
                bytes = size - 8 - skip;
            }

            table.audioDataStart = std::min (start, fileSize);
            table.audioDataBytes = std::max<juce::int64> (0, std::min (bytes, fileSize - table.audioDataStart));

            if (size > heldBytes)
                break; // cut short: nothing follows the data that is there
        }
        else if (size > heldBytes)
        {
            return refuse();
        }
        else if (isId (chunk, littleEndian ? "fmt " : "COMM"))
        {
            if (! table.formatChunk.isEmpty())
                return refuse();

            juce::int64 kept = 0;
            if (littleEndian)
                kept = size < waveFormatMinimum ? 0 : std::min (size, waveFormatBytes) & ~(juce::int64) 1;
            else
                kept = size < aiffFormatBytes ? 0 : (size >= aifcFormatBytes ? aifcFormatBytes : aiffFormatBytes);

            if (kept == 0)
                return refuse();

            table.formatChunk.setSize ((size_t) kept);
            if (! readAt (stream, dataPos, table.formatChunk.getData(), (int) kept))
                return refuse();

            // After the number of channels.
            if (form)
                table.declaredFrames = (juce::int64) juce::ByteOrder::bigEndianInt (static_cast<const char*> (table.formatChunk.getData()) + 2);
        }
        else if (littleEndian && isId (chunk, "LIST") && size >= 4)
        {
            unsigned char listType[4];
            if (! readAt (stream, dataPos, listType, 4))
                return refuse();

            if (isIdIgnoringCase (listType, "INFO"))
            {
                // Records of an id, a size and a value, each padded to an even size.
                const auto listEnd = dataPos + size;
                for (auto record = dataPos + 4; record + 8 <= listEnd;)
                {
                    if (++records > maximumChunks)
                        return refuse();

                    unsigned char item[8];
                    if (! readAt (stream, record, item, 8))
                        return refuse();

                    const auto length = sizeOf (item + 4);
                    const auto valueStart = record + 8;
                    const auto valueBytes = std::min (length, listEnd - valueStart);

                    if (isIdIgnoringCase (item, "INAM") && valueBytes > 0)
                    {
                        juce::MemoryBlock value ((size_t) std::min<juce::int64> (valueBytes, maximumTitleBytes));
                        if (! readAt (stream, valueStart, value.getData(), (int) value.getSize()))
                            return refuse();
                        table.metadata.set ("INAM", infoText (value));
                    }

                    record = valueStart + length + (length & 1);
                }
            }
        }
        else if (littleEndian && isId (chunk, "bext"))
        {
            char description[bwavDescriptionBytes] = {};
            const auto numBytes = (int) std::min<juce::int64> (size, bwavDescriptionBytes);
            if (numBytes > 0 && ! readAt (stream, dataPos, description, numBytes))
                return refuse();
            // Broadcast-wave tools of every age write this field, in UTF-8 or in an 8-bit code
            // page: text that is not UTF-8 is read as Latin-1, never taken for UTF-8.
            table.metadata.set ("bwav description", FileNameText::fromBytes (upToZero (description, bwavDescriptionBytes)));
        }

        pos = dataPos + size + (size & 1);
    }

    if (table.formatChunk.isEmpty())
        return refuse();

    table.verdict = Verdict::sound;
    return table;
}

juce::MemoryBlock AudioFileChunkTable::createCleanHeader() const
{
    jassert (verdict == Verdict::sound);
    juce::MemoryOutputStream out;
    const auto formatBytes = (int) formatChunk.getSize();

    if (container == Container::wave)
    {
        // Always RF64: its 64-bit sizes hold any amount of audio data.
        constexpr int headerBytes = 12 + (8 + 28) + 8 + 8;
        const auto riffSize = (juce::int64) (headerBytes + formatBytes - 8) + audioDataBytes;

        out.write ("RF64", 4);
        out.writeInt (-1);
        out.write ("WAVE", 4);
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 (riffSize);
        out.writeInt64 (audioDataBytes);
        out.writeInt64 (0); // sample count, which the readers take from the data
        out.writeInt (0);   // no table of further chunk sizes
        out.write ("fmt ", 4);
        out.writeInt (formatBytes);
        out << formatChunk;
        out.write ("data", 4);
        out.writeInt (-1);
    }
    else
    {
        // The sizes of an AIFF file are 32-bit; audio data past them is not read.
        constexpr juce::int64 maximumSize = 0x7fffffff;
        const auto soundSize = std::min<juce::int64> (8 + audioDataBytes, maximumSize);
        const auto formSize = std::min<juce::int64> (4 + 8 + formatBytes + 8 + soundSize, maximumSize);

        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) formSize);
        out.write (aifc ? "AIFC" : "AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (formatBytes);
        out << formatChunk;
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) soundSize);
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    return out.getMemoryBlock();
}
} // namespace zuvo
