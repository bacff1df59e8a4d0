/*
 * Checks an Ogg file page by page and either refuses it or reports its Vorbis links, layout and
 * codebook totals. walk() reads one page at a time with readPage, which verifies the checksum,
 * then follows each Vorbis stream's packets through their lacing values. The first three packets
 * of a stream are put together and given to takeHeader; later ones are only noted as audio. Totals
 * for pages, streams, links and codebook values run over the whole file, so chained links share
 * the same limits. The page bytes, and then the bytes after the last page, are also searched for
 * page starts that the walk itself would not land on.
 */
#include "OggVorbisPageWalker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace zuvo
{
namespace
{
namespace ogg
{
constexpr int headerBytes = 27;
// 65307 bytes: the segment count is one byte and so is each lacing value, so a buffer of this size
// holds whatever a page header can declare, and readPage needs no further bound.
constexpr int maximumPageBytes = headerBytes + 255 + 255 * 255;
constexpr int walkBufferSize = 65536;
/** The identification header is 30 bytes; anything much longer is not one. */
constexpr juce::int64 maximumIdentificationBytes = 4096;
/** Hidden page starts checked before the file is taken as made to hide them. */
constexpr int maximumHiddenCandidates = 64;

// Bits of the header's flag byte, the sixth of the page.
enum Flags
{
    continued = 1,
    firstPage = 2
};

class Bytes
{
public:
    // Wraps the source without owning it, so the source must outlive this object.
    explicit Bytes (juce::InputStream& source) : stream (&source, walkBufferSize, false), size (stream.getTotalLength()) {}

    juce::int64 getSize() const noexcept { return size; }

    // Fails without reading when the range leaves the file, so a page cut short by the file's end
    // counts as no page.
    bool read (juce::int64 position, void* destination, int numBytes)
    {
        return position >= 0 && numBytes >= 0 && position + numBytes <= size && stream.setPosition (position)
            && stream.read (destination, numBytes) == numBytes;
    }

private:
    // Declared before size, whose initialiser asks this stream for the length.
    juce::BufferedInputStream stream;
    const juce::int64 size;
};

// One page, reused from read to read. A failed readPage may leave it half overwritten, so its
// contents count only after a true result.
struct Page
{
    juce::int64 start = 0;
    int numBytes = 0;
    juce::uint8 flags = 0;
    juce::uint32 serial = 0;
    int numSegments = 0;
    /** Header, lacing values and body, as in the file. */
    juce::HeapBlock<juce::uint8> bytes { (size_t) maximumPageBytes };

    const juce::uint8* lacing() const noexcept { return bytes + headerBytes; }
    // The body moves with the number of lacing values, so numSegments must be set first.
    const juce::uint8* body() const noexcept { return bytes + headerBytes + numSegments; }
};

/** Whether a complete page with a correct checksum starts at the position. */
bool readPage (Bytes& file, juce::int64 position, Page& page)
{
    auto* bytes = page.bytes.get();
    if (! file.read (position, bytes, headerBytes) || std::memcmp (bytes, "OggS", 4) != 0 || bytes[4] != 0)
        return false;

    page.start = position;
    page.flags = bytes[5];
    page.serial = juce::ByteOrder::littleEndianInt (bytes + 14);
    page.numSegments = bytes[26];
    if (! file.read (position + headerBytes, bytes + headerBytes, page.numSegments))
        return false;

    // The body's length is the sum of the lacing values: 255 and 10 give 265 bytes.
    int bodyBytes = 0;
    for (int i = 0; i < page.numSegments; ++i)
        bodyBytes += bytes[headerBytes + i];

    page.numBytes = headerBytes + page.numSegments + bodyBytes;
    if (! file.read (position + headerBytes + page.numSegments, bytes + headerBytes + page.numSegments, bodyBytes))
        return false;

    // The checksum is defined with its own four bytes (22 to 25) taken as zero. Running it in
    // three pieces does that without altering the buffer, which later steps read as it is in the
    // file.
    const auto stored = juce::ByteOrder::littleEndianInt (bytes + 22);
    const juce::uint8 zeros[4] = {};
    auto crc = OggVorbisPageWalker::pageChecksum (bytes, 22);
    crc = OggVorbisPageWalker::pageChecksum (zeros, 4, crc);
    crc = OggVorbisPageWalker::pageChecksum (bytes + 26, (size_t) (page.numBytes - 26), crc);
    return crc == stored;
}

/** Reads a Vorbis header's bit fields, least significant bit first. */
struct BitReader
{
    const juce::uint8* bytes;
    juce::int64 numBits, position = 0;
    bool overran = false;

    // Reading past the end gives 0 and sets overran, which stays set, so a caller can read several
    // fields and test once. A loop whose count came from the file must test it on each pass.
    juce::uint32 take (int count) noexcept
    {
        juce::uint32 value = 0;
        for (int i = 0; i < count; ++i, ++position)
        {
            if (position >= numBits)
            {
                overran = true;
                return 0;
            }
            value |= (juce::uint32) ((bytes[position >> 3] >> (position & 7)) & 1) << i;
        }
        return value;
    }

    void skip (juce::int64 count) noexcept
    {
        if (count > numBits - position)
            overran = true;
        // Stops at the end, so a later take overruns too instead of reading outside the bytes.
        position = std::min (numBits, position + count);
    }
};

// The bits needed to write the value itself: 4 for 8, 3 for 7 and 0 for 0.
int bitsFor (juce::int64 value) noexcept
{
    int bits = 0;
    for (; value > 0; value >>= 1)
        ++bits;
    return bits;
}

/** The largest r with r^dimensions <= entries: the quantised values of a lookup of type 1. */
juce::int64 latticeValues (juce::int64 entries, juce::int64 dimensions) noexcept
{
    // The floating-point root can land one off at exact powers, so the loops below settle it in
    // integers. For 81 entries of 4 dimensions the result is 3, as 3^4 is 81 and 4^4 is 256.
    // Dimensions must not be 0: the power would stay 1 and the upward loop would not end.
    auto r = (juce::int64) std::floor (std::pow ((double) entries, 1.0 / (double) dimensions));
    const auto fits = [&] (juce::int64 base)
    {
        juce::int64 power = 1;
        // Stopping as soon as the product passes entries, a 24-bit number, keeps it well inside 64
        // bits.
        for (juce::int64 d = 0; d < dimensions; ++d)
            if ((power *= base) > entries)
                return false;
        return true;
    };
    while (r > 0 && ! fits (r))
        --r;
    while (fits (r + 1))
        ++r;
    return r;
}
} // namespace ogg
} // namespace

// Takes the running value as crc, so data in several pieces gives the same result as in one. Bits
// go highest first, with no final inversion, as Ogg wants.
juce::uint32 OggVorbisPageWalker::pageChecksum (const void* data, size_t numBytes, juce::uint32 crc) noexcept
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            // What a top byte of i adds after eight shifts. For i = 1 the set bit reaches the top
            // after seven, and the eighth leaves the polynomial itself.
            auto r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();

    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < numBytes; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xff];
    return crc;
}

// The page at hand is already read when the loop body starts; the body ends by reading the next,
// and the first position without a complete page ends the walk.
OggVorbisPageWalker OggVorbisPageWalker::walk (juce::InputStream& source)
{
    OggVorbisPageWalker walker;
    ogg::Bytes file (source);
    auto page = std::make_unique<ogg::Page>();
    // A second page, because candidates are read while the current page's bytes are still being
    // searched.
    auto hidden = std::make_unique<ogg::Page>();
    // Counts over the whole file, not per page.
    int hiddenCandidates = 0;
    juce::int64 quantisedValues = 0;

    struct Stream
    {
        bool vorbis = false;
        // Stops at 3. Below that it is also the index of the header expected next.
        int packets = 0;         // packets completed
        bool inPacket = false;   // a packet's bytes have begun
        juce::int64 packetBytes = 0;
        juce::MemoryBlock packet; // a header packet being put together
    };
    // By serial number. A first page replaces the entry, so a later link may use a serial again
    // and starts with fresh state.
    std::map<juce::uint32, Stream> streams;

    // Clears the totals gathered so far, so a refused result carries nothing but its verdict.
    const auto refuse = [&walker]
    {
        walker = {};
        walker.verdict = Verdict::refused;
        return walker;
    };

    if (! ogg::readPage (file, 0, *page))
        return walker;

    // Whether a complete page starts anywhere in the bytes after their first: the decoder would
    // take it where a seek lands on it.
    const auto hidesAPage = [&] (const juce::uint8* bytes, int numBytes, juce::int64 filePosition) -> int
    {
        // Starts at 1 so that a page does not find its own start.
        for (int i = 1; i + 4 <= numBytes; ++i)
        {
            if (bytes[i] != 'O' || std::memcmp (bytes + i, "OggS", 4) != 0)
                continue;
            // The count comes first: the 65th candidate refuses the file unread, which bounds the
            // work, as each check may read and sum a whole page.
            if (++hiddenCandidates > ogg::maximumHiddenCandidates || ogg::readPage (file, filePosition + i, *hidden))
                return 1;
        }
        return 0;
    };

    /** Checks a Vorbis header packet; false refuses the file. */
    const auto takeHeader = [&] (Stream& stream) -> bool
    {
        const auto* bytes = static_cast<const juce::uint8*> (stream.packet.getData());
        const auto size = (juce::int64) stream.packet.getSize();
        static constexpr juce::uint8 kinds[] = { 1, 3, 5 };
        // The size test protects the comparison, and packets must be below 3 to index kinds.
        if (size < 7 || bytes[0] != kinds[stream.packets] || std::memcmp (bytes + 1, "vorbis", 6) != 0)
            return false;

        if (stream.packets == 0)
        {
            if (size < 30)
                return false;
            const auto version = juce::ByteOrder::littleEndianInt (bytes + 7);
            const int channels = bytes[11];
            const auto rate = (int) juce::ByteOrder::littleEndianInt (bytes + 12);
            // Block sizes are powers of two, two exponents in one byte: 0xb8 gives 8 and 11, so
            // 256 and 2048 samples. The range 6 to 13 stands for 64 to 8192.
            const int small = bytes[28] & 15, large = bytes[28] >> 4;
            if (version != 0 || channels < 1 || rate < 1 || small < 6 || large < small || large > 13 || (bytes[29] & 1) == 0)
                return false;

            // JUCE's reader keeps the first link's layout for the whole file.
            if (walker.numChannels == 0)
                walker.numChannels = channels, walker.sampleRate = rate;
            // A later link with another channel count or rate refuses the file.
            return channels == walker.numChannels && rate == walker.sampleRate;
        }

        // For the comment header the kind and name checked above are enough; its text is not kept.
        if (stream.packets == 1)
            return true;

        // The setup header: the codebooks come first.
        ogg::BitReader bits { bytes + 7, (size - 7) * 8 };
        juce::int64 unpackedValues = 0;
        const auto numCodebooks = (int) bits.take (8) + 1;
        for (int book = 0; book < numCodebooks && ! bits.overran; ++book)
        {
            // A codebook whose fields were misread leaves the next one starting at the wrong bit,
            // which this test also catches.
            if (bits.take (24) != 0x564342)
                return false;
            const auto dimensions = (juce::int64) bits.take (16);
            const auto entries = (juce::int64) bits.take (24);
            // Checked before the loops below, which run once per entry. The sum goes on from link
            // to link.
            if (entries > maximumEntriesPerCodebook || (walker.numCodebookEntries += entries) > maximumEntries)
                return false;

            if (bits.take (1) == 0)
            {
                // Unordered lengths take 5 bits an entry. In a sparse book a flag bit comes first
                // and unused entries have no length: 4 entries with 2 in use take 4 + 10 = 14
                // bits.
                const bool sparse = bits.take (1) != 0;
                for (juce::int64 i = 0; i < entries && ! bits.overran; ++i)
                    if (! sparse || bits.take (1) != 0)
                        bits.skip (5);
            }
            else
            {
                // Ordered lengths come as runs, each one bit longer than the last. With 8 entries
                // the first count takes 4 bits; if it is 2, the next takes 3, for the 6 left. A
                // count may be 0, so the limit of 32 is what ends a series of empty runs.
                auto length = (int) bits.take (5) + 1;
                for (juce::int64 i = 0; i < entries && ! bits.overran; ++length)
                {
                    const auto count = (juce::int64) bits.take (ogg::bitsFor (entries - i));
                    if (length > 32 || count > entries - i)
                        return false;
                    i += count;
                }
            }

            const auto lookup = bits.take (4);
            if (lookup == 1 || lookup == 2)
            {
                // latticeValues needs at least one dimension.
                if (dimensions == 0)
                    return false;
                bits.skip (64); // minimum and step
                const auto valueBits = (juce::int64) bits.take (4) + 1;
                bits.skip (1);
                // 81 entries of 4 dimensions store 3 values in type 1 and 324 in type 2, but
                // unpack to 324 in both.
                const auto values = lookup == 1 ? ogg::latticeValues (entries, dimensions) : entries * dimensions;
                // The decoder keeps every link's values, and unpacks every entry's vector of
                // values for the link it decodes.
                quantisedValues += values;
                unpackedValues += entries * dimensions;
                if (quantisedValues > maximumEntries || unpackedValues > maximumEntries)
                    return false;
                // The values are not looked at, but must be passed over exactly for the next
                // codebook to be found.
                bits.skip (values * valueBits);
            }
            else if (lookup != 0)
            {
                return false;
            }
        }
        // Turns an overrun that ended a loop early into a refusal. What follows the codebooks is
        // not read.
        return ! bits.overran;
    };

    juce::int64 position = 0;
    int pagesWithoutAudio = 0;

    for (;;)
    {
        ++walker.numPages;
        if (hidesAPage (page->bytes, page->numBytes, position) != 0)
            return refuse();

        const auto serial = page->serial;
        bool carriesAudio = false;

        if ((page->flags & ogg::firstPage) != 0)
        {
            if (++walker.numStreams > maximumStreams)
                return refuse();
            auto& stream = streams[serial] = Stream();
            // A first lacing value of at least 7 guarantees the bytes compared here. Streams of
            // other kinds stay in the map, and their pages count as pages without audio.
            stream.vorbis = page->numSegments > 0 && page->lacing()[0] >= 7 && page->body()[0] == 1
                         && std::memcmp (page->body() + 1, "vorbis", 6) == 0;
            if (stream.vorbis && ++walker.numLinks > maximumLinks)
                return refuse();
        }

        const auto found = streams.find (serial);
        if (found != streams.end() && found->second.vorbis)
        {
            auto& stream = found->second;
            const bool continues = (page->flags & ogg::continued) != 0;
            bool skipping = false;

            // A packet begun on one page and not carried on (or carried on from nothing) loses
            // its bytes: harmless in the audio, but no header may be lost.
            if (continues != stream.inPacket)
            {
                if (stream.packets < 3)
                    return refuse();
                // When the page continues a packet that was not open, its first segments are
                // dropped up to that packet's end. When an open packet is not continued, the
                // page's first segment simply begins a new one.
                skipping = continues;
                stream.inPacket = false;
                stream.packetBytes = 0;
            }

            const auto* body = page->body();
            for (int i = 0; i < page->numSegments; ++i)
            {
                // A segment of 255 bytes means the packet goes on; a shorter one ends it. So 255,
                // 255, 10 is a packet of 520 bytes, and one of exactly 510 ends with a segment of
                // 0.
                const int length = page->lacing()[i];
                const auto* segment = body;
                body += length;

                if (skipping)
                {
                    skipping = length == 255;
                    continue;
                }

                stream.inPacket = true;
                stream.packetBytes += length;
                if (stream.packets < 3)
                {
                    // Tested before the segment is appended, so the header buffer cannot outgrow
                    // its limit.
                    const juce::int64 limits[] = { ogg::maximumIdentificationBytes, maximumCommentBytes, maximumSetupBytes };
                    if (stream.packetBytes > limits[stream.packets])
                        return refuse();
                    // Only the start of the comment header is read.
                    if (stream.packets != 1 || stream.packet.getSize() < 7)
                        stream.packet.append (segment, (size_t) length);
                }
                else
                {
                    // Empty packets do not count, so a run of them cannot pass for audio.
                    carriesAudio = carriesAudio || length > 0;
                }

                if (length < 255)
                {
                    // Must come before the count goes up, as takeHeader picks the expected kind by
                    // it.
                    if (stream.packets < 3 && ! takeHeader (stream))
                        return refuse();
                    stream.packets = std::min (stream.packets + 1, 3);
                    stream.inPacket = false;
                    stream.packetBytes = 0;
                    stream.packet.reset();
                }
            }
        }

        // Counts pages in a row; one page with audio starts it again.
        pagesWithoutAudio = carriesAudio ? 0 : pagesWithoutAudio + 1;
        if (pagesWithoutAudio > maximumPagesWithoutAudio)
            return refuse();

        position += page->numBytes;
        if (! ogg::readPage (file, position, *page))
            break;
    }

    // The pages end here: what follows (a last page cut short, or nothing) may hide no page.
    // Each piece read overlaps the next by the four bytes of a page's start.
    juce::HeapBlock<juce::uint8> rest ((size_t) ogg::walkBufferSize + 4);
    // Starts a byte early because hidesAPage skips the first byte it is given. A full piece tests
    // offsets 1 to 65536, and the next goes on at 65537, so no start is missed or counted twice
    // between pieces.
    for (auto from = position - 1; from + 4 <= file.getSize(); from += ogg::walkBufferSize)
    {
        const auto numBytes = (int) std::min<juce::int64> (ogg::walkBufferSize + 4, file.getSize() - from);
        if (! file.read (from, rest, numBytes) || hidesAPage (rest, numBytes, from) != 0)
            return refuse();
    }

    // Every Vorbis stream needs its three headers before its audio; a file without one is no
    // Ogg Vorbis file.
    for (const auto& stream : streams)
        if (stream.second.vorbis && stream.second.packets < 3)
            return refuse();
    if (walker.numLinks == 0)
        return refuse();

    walker.verdict = Verdict::sound;
    return walker;
}
} // namespace zuvo
