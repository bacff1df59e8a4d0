#include "Mp3FrameTable.h"

#include <algorithm>
#include <cstring>

namespace zuvo
{
namespace
{
namespace mpeg
{
/** Enough for the frames of a second or more, and for a gap searched in one read. */
constexpr int walkBufferSize = 65536;

/** The fields of a frame header, taken from its bits the way JUCE's decoder takes them. */
struct Header
{
    explicit Header (juce::uint32 headerBits) noexcept : bits (headerBits) {}

    /** What JUCE's decoder takes as a frame header (with no frame before it). */
    bool isValid() const noexcept
    {
        return (bits & 0xffe00000u) == 0xffe00000u && layerBits() != 0 && bitrateIndex() != 15 && rateBits() != 3 && (bits & 3) != 2;
    }

    /** A header whose frame's length we know: valid, of a version that exists, not free format. */
    bool isUsable() const noexcept { return isValid() && versionBits() != 1 && bitrateIndex() != 0; }

    int versionBits() const noexcept { return (int) (bits >> 19) & 3; } // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    bool isMpeg25() const noexcept { return (bits & (1u << 20)) == 0; }
    /** The lower sampling frequencies: MPEG-2 and MPEG-2.5. */
    int lsf() const noexcept { return isMpeg25() ? 1 : ((bits & (1u << 19)) != 0 ? 0 : 1); }
    int layerBits() const noexcept { return (int) (bits >> 17) & 3; }
    int layer() const noexcept { return 4 - layerBits(); }
    bool hasCrc() const noexcept { return ((bits >> 16) & 1) == 0; }
    int bitrateIndex() const noexcept { return (int) (bits >> 12) & 15; }
    int rateBits() const noexcept { return (int) (bits >> 10) & 3; }
    int padding() const noexcept { return (int) (bits >> 9) & 1; }
    int mode() const noexcept { return (int) (bits >> 6) & 3; }
    int modeExtension() const noexcept { return (int) (bits >> 4) & 3; }
    int numChannels() const noexcept { return mode() == 3 ? 1 : 2; }

    int sampleRate() const noexcept
    {
        static constexpr int rates[] = { 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000 };
        return rates[rateBits() + (isMpeg25() ? 6 : lsf() * 3)];
    }

    int samplesPerFrame() const noexcept { return layer() == 1 ? 384 : (layer() == 3 && lsf() != 0 ? 576 : 1152); }

    bool isSameKindAs (const Header& other) const noexcept
    {
        return versionBits() == other.versionBits() && layerBits() == other.layerBits() && rateBits() == other.rateBits()
            && numChannels() == other.numChannels();
    }

    juce::uint32 bits;
};

/** The side information a frame's vetting reads: the most of it an MPEG-2 layer III frame has
    after its header and check word, and the bytes that can hold a Xing or Info table's name. */
constexpr int frameStartBytes = 40;

/** Reads big-endian bit fields from the start of a frame. */
struct BitReader
{
    const juce::uint8* bytes;
    int numBytes, bitPosition;

    int take (int numBits) noexcept
    {
        int value = 0;
        for (int i = 0; i < numBits; ++i, ++bitPosition)
        {
            const auto byte = bitPosition >> 3;
            const auto bit = byte < numBytes ? (bytes[byte] >> (7 - (bitPosition & 7))) & 1 : 0;
            value = (value << 1) | bit;
        }
        return value;
    }
};

/** Whether JUCE's decoder can decode the frame, whose first bytes are given, within its arrays.
    Intensity stereo in layer III runs its stereo processing from past the end of a channel's 576
    lines (and writes past its buffers); at the lower sampling frequencies, its table for short
    blocks with a mixed lower part covers 594 or 612 lines of a channel's 576. Layers I and II
    code their joint stereo within a bound the decoder keeps, and nothing else of the side
    information takes it outside its tables: it clamps the big values and region counts, and the
    table and scale-factor selections index tables that hold every value their bits can take. */
bool decodesWithinItsArrays (const Header& header, const juce::uint8* frame, int numBytes) noexcept
{
    if (header.layer() != 3)
        return true;

    if (header.mode() == 1 && (header.modeExtension() & 1) != 0)
        return false;

    if (header.lsf() == 0)
        return true;

    // MPEG-2 side information: the main data's start (8 bits) and private bits (1 or 2), then
    // 63 bits a channel: part 2-3 length, big values, global gain and scale-factor compression
    // (38 bits) before the window-switching flag, then the block type (2) and mixed flag (1).
    const auto numChannels = header.numChannels();
    const auto start = (4 + (header.hasCrc() ? 2 : 0)) * 8 + 8 + (numChannels == 1 ? 1 : 2);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        BitReader bits { frame, numBytes, start + 63 * channel + 38 };
        if (bits.take (1) == 1)
        {
            const auto blockType = bits.take (2);
            const auto mixed = bits.take (1);
            if (blockType == 2 && mixed == 1)
                return false;
        }
    }
    return true;
}

/** A layer III frame that carries an encoder's Xing or Info table, where JUCE's decoder looks
    for one at the start of a stream. */
bool isTableOfContents (const juce::uint8* frame, int numBytes) noexcept
{
    if (((frame[1] >> 1) & 3) != 1)
        return false;

    const bool mpeg1 = ((frame[1] >> 3) & 1) != 0, mono = (frame[3] >> 6) == 3;
    const int offset = mpeg1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    if (offset + 4 > numBytes)
        return false;

    const auto* name = frame + offset;
    return std::memcmp (name, "Xing", 4) == 0 || std::memcmp (name, "Info", 4) == 0;
}

/** The file read through a buffer of our own. */
class Bytes
{
public:
    explicit Bytes (juce::InputStream& source) : stream (&source, walkBufferSize, false), size (stream.getTotalLength()) {}

    juce::int64 getSize() const noexcept { return size; }

    bool read (juce::int64 position, void* destination, int numBytes)
    {
        return position >= 0 && position + numBytes <= size && stream.setPosition (position)
            && stream.read (destination, numBytes) == numBytes;
    }

    bool startsWith (juce::int64 position, const char* text)
    {
        const auto length = (int) std::strlen (text);
        char found[16] = {};
        return read (position, found, length) && std::memcmp (found, text, (size_t) length) == 0;
    }

    /** The four bytes at the position as a header; 0 (no header) when they are not all there. */
    juce::uint32 headerAt (juce::int64 position)
    {
        juce::uint8 bytes[4];
        return read (position, bytes, 4) ? juce::ByteOrder::bigEndianInt (bytes) : 0;
    }

private:
    juce::BufferedInputStream stream;
    const juce::int64 size;
};

/** The end of the audio: the file's end, less an ID3v1 tag and an APE tag before it. */
juce::int64 endOfFrames (Bytes& bytes)
{
    auto end = bytes.getSize();

    if (end >= 128 && bytes.startsWith (end - 128, "TAG"))
        end -= 128;

    // An APE tag ends in a 32-byte footer of its name, version, size (items and footer), item
    // count and flags (the top bit: a header of 32 bytes comes before the items).
    juce::uint8 footer[32];
    if (end >= 32 && bytes.read (end - 32, footer, 32) && std::memcmp (footer, "APETAGEX", 8) == 0)
    {
        const auto size = (juce::int64) juce::ByteOrder::littleEndianInt (footer + 12);
        const auto hasHeader = (juce::ByteOrder::littleEndianInt (footer + 20) & 0x80000000u) != 0;
        const auto tagBytes = size + (hasHeader ? 32 : 0);
        if (size >= 32 && tagBytes <= end)
            end -= tagBytes;
    }

    return end;
}

/** The position after an ID3v2 tag that starts at the position, the position itself when none
    does, or -1 when the tag claims more than the file holds. */
juce::int64 afterId3v2Tag (Bytes& bytes, juce::int64 position)
{
    juce::uint8 header[10];
    if (! bytes.read (position, header, 10) || std::memcmp (header, "ID3", 3) != 0 || header[3] == 0xff || header[4] == 0xff)
        return position;

    if (((header[6] | header[7] | header[8] | header[9]) & 0x80) != 0)
        return position;

    // The size leaves out the header, and the footer that a version 4 tag may carry.
    const auto size = ((juce::int64) header[6] << 21) | ((juce::int64) header[7] << 14) | ((juce::int64) header[8] << 7) | header[9];
    const bool footer = header[3] == 4 && (header[5] & 0x10) != 0;
    const auto end = position + 10 + size + (footer ? 10 : 0);
    return end <= bytes.getSize() ? end : -1;
}

/** The first position from the given one, at most maximumGapBytes on, where a frame starts that
    another frame of its kind follows where its length says (or that ends where the frames end);
    -1 when there is none. A lone frame header in junk is not taken for a frame. */
juce::int64 findFrame (Bytes& bytes, juce::int64 from, juce::int64 end, juce::MemoryBlock& window)
{
    const auto numBytes = (int) std::min<juce::int64> (end - from, Mp3FrameTable::maximumGapBytes + 4);
    if (numBytes < 4)
        return -1;

    window.ensureSize ((size_t) numBytes);
    auto* data = static_cast<const juce::uint8*> (window.getData());
    if (! bytes.read (from, window.getData(), numBytes))
        return -1;

    for (int offset = 0; offset + 4 <= numBytes; ++offset)
    {
        if (data[offset] != 0xff)
            continue;

        const Header header (juce::ByteOrder::bigEndianInt (data + offset));
        if (! header.isUsable())
            continue;

        const auto position = from + offset;
        const auto next = position + Mp3FrameTable::getFrameBytes (header.bits);
        if (next == end)
            return position;

        const Header following (bytes.headerAt (next));
        if (next + 4 <= end && following.isUsable() && following.isSameKindAs (header))
            return position;
    }

    return -1;
}
} // namespace mpeg
} // namespace

int Mp3FrameTable::getFrameBytes (juce::uint32 headerBits) noexcept
{
    const mpeg::Header header (headerBits);
    if (! header.isUsable())
        return 0;

    // Kilobits a second by version (MPEG-1, then the lower frequencies), layer and index.
    static constexpr int bitrates[2][3][15] = {
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } }
    };

    const auto lsf = header.lsf(), rate = header.sampleRate(), padding = header.padding();
    const auto bitrate = bitrates[lsf][header.layer() - 1][header.bitrateIndex()];

    // In integer arithmetic, as JUCE's decoder counts them: a layer I frame in 4-byte slots; a
    // layer III frame of the lower frequencies holds half as many samples, so half the bytes.
    switch (header.layer())
    {
        case 1: return ((bitrate * 12000) / rate + padding) * 4;
        case 2: return (bitrate * 144000) / rate + padding;
        default: return (bitrate * 144000) / (rate << lsf) + padding;
    }
}

bool Mp3FrameTable::isAcceptedFrame (juce::uint32 firstHeader, const juce::uint8* frame, int numBytes) noexcept
{
    if (numBytes < 4)
        return false;
    const mpeg::Header header (juce::ByteOrder::bigEndianInt (frame));
    return header.isUsable() && header.isSameKindAs (mpeg::Header (firstHeader))
        && mpeg::decodesWithinItsArrays (header, frame, std::min (numBytes, mpeg::frameStartBytes));
}

Mp3FrameTable Mp3FrameTable::scan (juce::InputStream& source, juce::int64 maximumSamples)
{
    Mp3FrameTable table;
    mpeg::Bytes bytes (source);
    const auto end = mpeg::endOfFrames (bytes);
    juce::MemoryBlock window;
    juce::uint32 firstHeader = 0;
    juce::int64 position = 0;
    int gaps = 0;
    bool atFrame = false; // whether a frame is expected right here (after one, or found by the search)

    const auto refuse = [&table]
    {
        table = {};
        table.verdict = Verdict::refused;
        return table;
    };

    while (position + 4 <= end)
    {
        const mpeg::Header header (bytes.headerAt (position));

        if (atFrame && header.isUsable())
        {
            const mpeg::Header first (firstHeader != 0 ? firstHeader : header.bits);
            if (! header.isSameKindAs (first))
                return refuse();

            const auto frameBytes = getFrameBytes (header.bits);
            if (position + frameBytes > end)
                break; // the last frame, cut short

            juce::uint8 start[mpeg::frameStartBytes] = {};
            const auto startBytes = std::min (frameBytes, mpeg::frameStartBytes);
            if (! bytes.read (position, start, startBytes))
                break;
            if (! mpeg::decodesWithinItsArrays (header, start, startBytes))
                return refuse();

            // The decoder skips an encoder's table of contents at the start; so do we.
            if (table.numFrames > 0 || ! mpeg::isTableOfContents (start, startBytes))
            {
                if (table.numFrames == 0)
                {
                    firstHeader = header.bits;
                    table.firstHeader = header.bits;
                    table.samplesPerFrame = header.samplesPerFrame();
                    table.sampleRate = header.sampleRate();
                    table.numChannels = header.numChannels();
                    table.layer = header.layer();
                }

                if ((table.numFrames + 1) * table.samplesPerFrame > maximumSamples)
                {
                    table = {};
                    table.verdict = Verdict::tooLong;
                    return table;
                }

                ++table.numFrames;
                if (! table.spans.empty() && table.spans.back().start + table.spans.back().bytes == position)
                    table.spans.back().bytes += frameBytes;
                else
                    table.spans.push_back ({ position, frameBytes });
            }

            position += frameBytes;
            continue;
        }

        // No frame here: a tag, or junk to look past for the next frame.
        atFrame = false;
        if (++gaps > maximumGaps)
            break;

        const auto afterTag = mpeg::afterId3v2Tag (bytes, position);
        if (afterTag < 0)
            return refuse();
        if (afterTag > position)
        {
            position = afterTag;
            continue;
        }

        position = mpeg::findFrame (bytes, position, end, window);
        if (position < 0)
            break;
        atFrame = true;
    }

    table.verdict = table.numFrames > 0 ? Verdict::sound : Verdict::notMpeg;
    if (table.numFrames == 0)
        table.spans.clear();
    return table;
}
} // namespace zuvo
