#include <zuvo_async/zuvo_async.h>

#include "MpegAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using Table = zuvo::Mp3FrameTable;
using arvo::test::MpegVersion;
using arvo::test::joined;
using arvo::test::mpegFrames;
using arvo::test::mpegHeader;

constexpr juce::int64 noLimit = 2147483647;

Table scanOf (const juce::MemoryBlock& bytes, juce::int64 maximumSamples = noLimit)
{
    juce::MemoryInputStream stream (bytes, false);
    return Table::scan (stream, maximumSamples);
}

/** The frames with every frame's header replaced, their lengths kept: fields a forger writes. */
juce::MemoryBlock withHeaders (juce::MemoryBlock frames, int frameBytes, juce::uint32 header)
{
    for (size_t start = 0; start + 4 <= frames.getSize(); start += (size_t) frameBytes)
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (frames.getData())[start + (size_t) i] = (juce::uint8) (header >> (24 - 8 * i));
    return frames;
}

/** count frames of one header, each as long as getFrameBytes says, zeros after the header:
    made up as they are read, so a stream of thousands of frames costs no memory. */
class RepeatedFrames : public juce::InputStream
{
public:
    RepeatedFrames (juce::uint32 frameHeader, int count) : header (frameHeader), frameBytes (Table::getFrameBytes (frameHeader)), numFrames (count) {}

    juce::int64 getTotalLength() override { return (juce::int64) frameBytes * numFrames; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override { position = juce::jlimit ((juce::int64) 0, getTotalLength(), p); return true; }

    int read (void* destination, int numBytes) override
    {
        const auto n = (int) std::min<juce::int64> (numBytes, getTotalLength() - position);
        auto* out = static_cast<juce::uint8*> (destination);
        std::memset (out, 0, (size_t) n);
        const juce::uint8 headerBytes[] = { (juce::uint8) (header >> 24), (juce::uint8) (header >> 16), (juce::uint8) (header >> 8), (juce::uint8) header };
        // The header bytes that fall into this read: from the first frame it touches on.
        for (auto frameStart = position - position % frameBytes; frameStart < position + n; frameStart += frameBytes)
            for (int i = 0; i < 4; ++i)
                if (frameStart + i >= position && frameStart + i < position + n)
                    out[frameStart + i - position] = headerBytes[i];
        position += n;
        return n;
    }

private:
    const juce::uint32 header;
    const int frameBytes, numFrames;
    juce::int64 position = 0;
};

// Every frame length of every version, layer, bitrate, rate and padding is the one JUCE's decoder
// steps by: of K frames of our length, it counts K when it has no table of contents (it divides
// the stream's bytes by its own length of the first frame). With K above the length, any other
// length of its own would count another number.
TEST (Mp3FrameTable, FrameLengthsAreTheDecodersOwn)
{
    juce::MP3AudioFormat mp3;
    int combinations = 0;

    for (const auto version : { MpegVersion::mpeg1, MpegVersion::mpeg2, MpegVersion::mpeg25 })
        for (int layer = 1; layer <= 3; ++layer)
            for (int bitrate = 1; bitrate <= 14; ++bitrate)
                for (int rate = 0; rate <= 2; ++rate)
                    for (int padding = 0; padding <= 1; ++padding)
                    {
                        const auto header = mpegHeader (version, layer, bitrate, rate, 3, 0, padding);
                        const auto frameBytes = Table::getFrameBytes (header);
                        ASSERT_GT (frameBytes, 0);
                        const auto numFrames = frameBytes + 1;
                        const auto name = juce::String::toHexString ((int) header);

                        RepeatedFrames frames (header, numFrames);
                        const auto table = Table::scan (frames, noLimit);
                        ASSERT_EQ (table.verdict, Table::Verdict::sound) << name;
                        EXPECT_EQ (table.numFrames, numFrames) << name;
                        ASSERT_EQ (table.spans.size(), 1u) << name;
                        EXPECT_EQ (table.spans[0].bytes, (juce::int64) frameBytes * numFrames) << name;

                        // Frames of 417 or 418 bytes (128 kbit/s at 44.1 kHz) it counts by their mean length.
                        if (frameBytes == 417 || frameBytes == 418)
                            continue;

                        std::unique_ptr<juce::AudioFormatReader> reader (mp3.createReaderFor (new RepeatedFrames (header, numFrames), true));
                        ASSERT_NE (reader, nullptr) << name;
                        EXPECT_EQ (reader->lengthInSamples, (juce::int64) numFrames * 1152) << name;
                        EXPECT_EQ ((int) reader->sampleRate, table.sampleRate) << name;
                        ++combinations;
                    }

    EXPECT_GT (combinations, 3 * 3 * 14 * 3 * 2 - 20);
}

// The walker's table of what it finds in files as encoders, taggers, damage and forgers leave
// them: the frames it hands on, and what it refuses.
TEST (Mp3FrameTable, FindsTheFramesOfFilesAsTheyComeAndRefusesWhatTheDecoderCannotTake)
{
    const auto stereo = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 0);         // 128 kbit/s, 44.1 kHz
    const auto joint = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 1, 2);       // mid/side only
    const auto intensity = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 1, 1);   // intensity stereo
    const auto both = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 1, 3);        // mid/side and intensity
    const auto lowJoint = mpegHeader (MpegVersion::mpeg2, 3, 8, 2, 1, 1);    // MPEG-2 intensity stereo
    const auto mono = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 3);
    const auto at48k = mpegHeader (MpegVersion::mpeg1, 3, 9, 1, 0);
    const auto layer2 = mpegHeader (MpegVersion::mpeg1, 2, 9, 0, 0);
    const auto mpeg2 = mpegHeader (MpegVersion::mpeg2, 3, 8, 0, 0);
    const auto mpeg2Joint = mpegHeader (MpegVersion::mpeg2, 2, 8, 0, 1, 3);  // layer II joint stereo: a bound, not layer III's
    const auto frameBytes = Table::getFrameBytes (stereo);
    const auto frames = mpegFrames (stereo, 40, 7);
    const auto framesAt = [&] (int count) { return (juce::int64) frameBytes * count; };

    // Junk with a frame header in it that no frame follows, as junk has.
    juce::MemoryBlock junk (1000, true);
    std::memset (junk.getData(), 0x55, junk.getSize());
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (junk.getData())[100 + i] = (juce::uint8) (stereo >> (24 - 8 * i));

    // A tag of cover art: full of bytes that look like frame headers, frames after frames.
    const auto fakeFrames = mpegFrames (stereo, 3);
    auto coverArt = arvo::test::id3v2Tag ("Cover", 0);
    coverArt.append (fakeFrames.getData(), fakeFrames.getSize());
    {
        // Its size grown to hold them.
        const auto size = (int) coverArt.getSize() - 10;
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (coverArt.getData())[6 + i] = (juce::uint8) ((size >> (21 - 7 * i)) & 0x7f);
    }
    auto version4WithFooter = arvo::test::id3v2Tag ("Four");
    static_cast<juce::uint8*> (version4WithFooter.getData())[3] = 4;
    static_cast<juce::uint8*> (version4WithFooter.getData())[5] = 0x10;
    juce::MemoryBlock footer ("3DI\x04\x00\x10\x00\x00\x00\x00", 10);
    {
        auto* size = static_cast<const juce::uint8*> (version4WithFooter.getData()) + 6;
        std::memcpy (static_cast<juce::uint8*> (footer.getData()) + 6, size, 4);
    }

    // An MPEG-2 layer III frame whose first channel's granule has mixed short blocks.
    auto mixed = mpegFrames (mpeg2, 20);
    const size_t channel0 = 32 + 8 + 2;
    arvo::test::setBits (mixed, (size_t) Table::getFrameBytes (mpeg2) * 8 * 10 + channel0 + 38, 4, 0xd); // switching, type 2, mixed
    auto unmixed = mpegFrames (mpeg2, 20);
    arvo::test::setBits (unmixed, (size_t) Table::getFrameBytes (mpeg2) * 8 * 10 + channel0 + 38, 4, 0xc); // short blocks, unmixed
    auto mpeg1Mixed = mpegFrames (stereo, 20);
    arvo::test::setBits (mpeg1Mixed, (size_t) frameBytes * 8 * 10 + 32 + 9 + 3 + 8 + 38, 4, 0xd);

    juce::MemoryBlock cutShort (frames.getData(), (size_t) framesAt (39) + 100);
    juce::MemoryBlock ffPadding (600, false);
    ffPadding.fillWith (0xff);
    juce::MemoryBlock longJunk ((size_t) Table::maximumGapBytes + 10, true);

    // A tag that claims a gigabyte.
    auto hugeTag = arvo::test::id3v2Tag ("Big");
    static_cast<juce::uint8*> (hugeTag.getData())[6] = 0x7f;

    // More gaps than any file has: a byte of junk after every second frame.
    juce::MemoryOutputStream gappy;
    for (int i = 0; i < Table::maximumGaps + 100; ++i)
    {
        gappy << mpegFrames (stereo, 2, i + 1);
        gappy.writeByte (0);
    }

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        Table::Verdict verdict;
        juce::int64 numFrames;
        std::vector<juce::int64> spanStarts {};
    };
    using V = Table::Verdict;
    const auto id3 = arvo::test::id3v2Tag ("Title", 300);
    const auto id3Bytes = (juce::int64) id3.getSize();
    const Case cases[] = {
        { "frames alone", frames, V::sound, 40, { 0 } },
        { "mono", mpegFrames (mono, 30, 1), V::sound, 30 },
        { "joint stereo, mid/side only", mpegFrames (joint, 30, 2), V::sound, 30 },
        { "48 kHz", mpegFrames (at48k, 30, 3), V::sound, 30 },
        { "layer II", mpegFrames (layer2, 30, 4), V::sound, 30 },
        { "layer II joint stereo", mpegFrames (mpeg2Joint, 30, 5), V::sound, 30 },
        { "MPEG-2.5", mpegFrames (mpegHeader (MpegVersion::mpeg25, 3, 4, 2, 3), 30, 6), V::sound, 30 },
        { "behind an ID3v2 tag", joined ({ id3, frames }), V::sound, 40, { id3Bytes } },
        { "behind a tag of cover art", joined ({ coverArt, frames }), V::sound, 40, { (juce::int64) coverArt.getSize() } },
        { "behind a version 4 tag with its footer", joined ({ version4WithFooter, footer, frames }), V::sound, 40,
          { (juce::int64) (version4WithFooter.getSize() + footer.getSize()) } },
        { "behind two tags", joined ({ id3, id3, frames }), V::sound, 40, { 2 * id3Bytes } },
        { "before ID3v1 and APE tags", joined ({ frames, arvo::test::apeTag(), arvo::test::id3v1Tag ("Title") }), V::sound, 40, { 0 } },
        { "behind junk with a lone header", joined ({ junk, frames }), V::sound, 40, { 1000 } },
        { "junk between frames", joined ({ mpegFrames (stereo, 10, 8), junk, mpegFrames (stereo, 10, 9) }), V::sound, 20,
          { 0, framesAt (10) + 1000 } },
        { "a tag between frames", joined ({ mpegFrames (stereo, 10, 8), id3, mpegFrames (stereo, 10, 9) }), V::sound, 20,
          { 0, framesAt (10) + id3Bytes } },
        { "more junk between frames than the decoder looks through", joined ({ mpegFrames (stereo, 10, 8), longJunk, frames }), V::sound, 10, { 0 } },
        { "the last frame cut short", cutShort, V::sound, 39, { 0 } },
        { "0xff bytes after the frames", joined ({ frames, ffPadding }), V::sound, 40, { 0 } },
        { "a Xing table first", joined ({ arvo::test::xingFrame (stereo, 0x7fffffff), frames }), V::sound, 40, { frameBytes } },
        { "MPEG-1 short blocks with a mixed lower part", mpeg1Mixed, V::sound, 20 },
        { "MPEG-2 short blocks, unmixed", unmixed, V::sound, 20 },
        { "more gaps than files have", gappy.getMemoryBlock(), V::sound, 2 * Table::maximumGaps },

        { "an intensity-stereo frame among others", joined ({ mpegFrames (joint, 10, 8), mpegFrames (intensity, 1, 9), mpegFrames (joint, 10, 10) }),
          V::refused, 0 },
        { "intensity and mid/side stereo", mpegFrames (both, 20, 11), V::refused, 0 },
        { "MPEG-2 intensity stereo", mpegFrames (lowJoint, 20, 12), V::refused, 0 },
        { "MPEG-2 short blocks with a mixed lower part", mixed, V::refused, 0 },
        { "the rate changes", joined ({ frames, mpegFrames (at48k, 10, 13) }), V::refused, 0 },
        { "the channels change", joined ({ frames, mpegFrames (mono, 10, 14) }), V::refused, 0 },
        { "the layer changes", joined ({ frames, mpegFrames (layer2, 10, 15) }), V::refused, 0 },
        { "the version changes", joined ({ mpegFrames (mpegHeader (MpegVersion::mpeg2, 3, 8, 0, 0), 10), mpegFrames (mpegHeader (MpegVersion::mpeg25, 3, 8, 0, 0), 10) }),
          V::refused, 0 },
        { "a tag that claims more than the file", joined ({ hugeTag, frames }), V::refused, 0 },

        { "free format (no bitrate)", withHeaders (frames, frameBytes, stereo & ~(15u << 12)), V::notMpeg, 0 },
        { "a reserved sample rate", withHeaders (frames, frameBytes, stereo | (3u << 10)), V::notMpeg, 0 },
        { "a reserved layer", withHeaders (frames, frameBytes, stereo & ~(3u << 17)), V::notMpeg, 0 },
        { "a reserved version", withHeaders (frames, frameBytes, (stereo & ~(3u << 19)) | (1u << 19)), V::notMpeg, 0 },
        { "text", juce::MemoryBlock ("these are not frames", 20), V::notMpeg, 0 },
        { "nothing", juce::MemoryBlock(), V::notMpeg, 0 },
    };

    for (const auto& c : cases)
    {
        const auto table = scanOf (c.bytes);
        EXPECT_EQ (table.verdict, c.verdict) << c.name;
        EXPECT_EQ (table.numFrames, c.numFrames) << c.name;
        if (! c.spanStarts.empty())
        {
            std::vector<juce::int64> starts;
            for (const auto& span : table.spans)
                starts.push_back (span.start);
            EXPECT_EQ (starts, c.spanStarts) << c.name;
        }
    }
}
} // namespace
