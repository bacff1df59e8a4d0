#pragma once

#include <zuvo_async/zuvo_async.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace arvo::test
{
/** The version field of an MPEG audio frame header. */
enum class MpegVersion
{
    mpeg25 = 0,
    reserved = 1,
    mpeg2 = 2,
    mpeg1 = 3
};

/** A frame header by its fields, as an encoder writes it (no check word). */
inline juce::uint32 mpegHeader (MpegVersion version, int layer, int bitrateIndex, int rateBits, int mode, int modeExtension = 0,
                                int padding = 0)
{
    return 0xffe00000u | ((juce::uint32) version << 19) | ((juce::uint32) (4 - layer) << 17) | (1u << 16)
         | ((juce::uint32) bitrateIndex << 12) | ((juce::uint32) rateBits << 10) | ((juce::uint32) padding << 9)
         | ((juce::uint32) mode << 6) | ((juce::uint32) modeExtension << 4);
}

/** Writes numBits of value into the bytes from the bit position on, most significant bit first. */
inline void setBits (juce::MemoryBlock& bytes, size_t bitPosition, int numBits, juce::uint32 value)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    for (int i = 0; i < numBits; ++i, ++bitPosition)
    {
        const auto bit = (value >> (numBits - 1 - i)) & 1;
        const auto mask = (juce::uint8) (0x80 >> (bitPosition & 7));
        data[bitPosition >> 3] = (juce::uint8) (bit != 0 ? (data[bitPosition >> 3] | mask) : (data[bitPosition >> 3] & ~mask));
    }
}

/** numFrames frames of the header, one after the other, each as long as its header says. Silent
    frames hold zeros after the header (nothing allocated, no main data); with a noise seed they
    hold random side information and main data instead, which takes the decoder down every path
    (short blocks of the lower frequencies are left unmixed, as every encoder leaves them: the
    walker refuses mixed ones). */
inline juce::MemoryBlock mpegFrames (juce::uint32 header, int numFrames, int noiseSeed = 0)
{
    const auto frameBytes = zuvo::Mp3FrameTable::getFrameBytes (header);
    juce::MemoryBlock frames ((size_t) (frameBytes * numFrames), true);
    juce::Random random (noiseSeed);
    const bool layer3 = ((header >> 17) & 3) == 1, lowerFrequencies = ((header >> 19) & 1) == 0;
    const int numChannels = ((header >> 6) & 3) == 3 ? 1 : 2;

    for (int frame = 0; frame < numFrames; ++frame)
    {
        auto* bytes = static_cast<juce::uint8*> (frames.getData()) + frame * frameBytes;
        if (noiseSeed != 0)
            for (int i = 4; i < frameBytes; ++i)
                bytes[i] = (juce::uint8) random.nextInt (256);
        bytes[0] = (juce::uint8) (header >> 24), bytes[1] = (juce::uint8) (header >> 16);
        bytes[2] = (juce::uint8) (header >> 8), bytes[3] = (juce::uint8) header;

        if (noiseSeed != 0 && layer3 && lowerFrequencies)
            for (int channel = 0; channel < numChannels; ++channel)
                setBits (frames, (size_t) (frame * frameBytes) * 8 + 32 + 8 + (size_t) (numChannels == 1 ? 1 : 2) + 63 * (size_t) channel + 38 + 3, 1, 0);
    }
    return frames;
}

/** A silent layer III frame of the header carrying an encoder's Xing table that claims the
    number of frames, where decoders look for it. */
inline juce::MemoryBlock xingFrame (juce::uint32 header, juce::uint32 claimedFrames)
{
    auto frame = mpegFrames (header, 1);
    const bool mpeg1 = ((header >> 19) & 1) != 0, mono = ((header >> 6) & 3) == 3;
    auto* table = static_cast<char*> (frame.getData()) + (mpeg1 ? (mono ? 21 : 36) : (mono ? 13 : 21));
    std::memcpy (table, "Xing", 4);
    table[7] = 1; // flags: the frame count follows
    for (int i = 0; i < 4; ++i)
        table[8 + i] = (char) (claimedFrames >> (24 - 8 * i));
    return frame;
}

/** An ID3v2.3 tag holding a title and padding bytes; its size as the tag declares it (syncsafe)
    may be made to claim more. */
inline juce::MemoryBlock id3v2Tag (const juce::String& title, int paddingBytes = 0, int extraDeclaredBytes = 0)
{
    juce::MemoryOutputStream frame;
    frame.write ("TIT2", 4);
    const auto text = title.toRawUTF8();
    frame.writeIntBigEndian ((int) std::strlen (text) + 1);
    frame.writeShort (0);
    frame.writeByte (3); // UTF-8
    frame.write (text, std::strlen (text));
    frame.writeRepeatedByte (0, (size_t) paddingBytes);

    const auto size = (int) frame.getDataSize() + extraDeclaredBytes;
    juce::MemoryOutputStream out;
    out.write ("ID3\x03\x00\x00", 6);
    for (int shift : { 21, 14, 7, 0 })
        out.writeByte ((char) ((size >> shift) & 0x7f));
    out << frame.getMemoryBlock();
    return out.getMemoryBlock();
}

/** The 128-byte ID3v1 tag at the end of a file. */
inline juce::MemoryBlock id3v1Tag (const juce::String& title)
{
    juce::MemoryBlock tag (128, true);
    std::memcpy (tag.getData(), "TAG", 3);
    std::memcpy (static_cast<char*> (tag.getData()) + 3, title.toRawUTF8(), (size_t) std::min (30, (int) std::strlen (title.toRawUTF8())));
    return tag;
}

/** An APEv2 tag (header, one item, footer) as taggers put it at the end of a file. */
inline juce::MemoryBlock apeTag()
{
    juce::MemoryOutputStream item;
    item.writeInt (5), item.writeInt (0), item.write ("Title\0", 6), item.write ("Track", 5);
    const auto size = (int) item.getDataSize() + 32;

    // The same 32 bytes before and after the items; the top bit says a header is there, the
    // next but one that this is it.
    const auto headerOrFooter = [size] (juce::MemoryOutputStream& out, juce::uint32 flags)
    {
        out.write ("APETAGEX", 8), out.writeInt (2000), out.writeInt (size), out.writeInt (1), out.writeInt ((int) flags);
        out.writeInt64 (0);
    };
    juce::MemoryOutputStream out;
    headerOrFooter (out, 0xa0000000u);
    out << item.getMemoryBlock();
    headerOrFooter (out, 0x80000000u);
    return out.getMemoryBlock();
}

/** The parts one after the other. */
inline juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());
    return all;
}

/** An MPEG audio file for a fuzz target to start from: a name with its extension, and bytes. */
struct MpegSeed
{
    juce::String name;
    juce::MemoryBlock bytes;
};

/** Files of noise frames of every version and layer, mono, stereo and joint stereo (mid/side, and
    intensity, which the walker refuses), behind and before tags of every kind, with a table of
    contents and with junk between frames, each at least the seconds long: for the fuzz targets,
    whose mutations of them reach every path of the walker and of the decoder behind it. Low
    bitrates, so that ten seconds fit in the inputs' length limit. */
inline std::vector<MpegSeed> mpegSeeds (double seconds)
{
    struct Kind
    {
        const char* name;
        juce::uint32 header;
    };
    const Kind kinds[] = {
        { "MPEG-1 layer III stereo", mpegHeader (MpegVersion::mpeg1, 3, 1, 2, 0) },
        { "MPEG-1 layer III mono", mpegHeader (MpegVersion::mpeg1, 3, 1, 2, 3) },
        { "MPEG-1 layer III mid-side", mpegHeader (MpegVersion::mpeg1, 3, 1, 2, 1, 2) },
        { "MPEG-1 layer III intensity", mpegHeader (MpegVersion::mpeg1, 3, 1, 2, 1, 1) },
        { "MPEG-1 layer III mid-side and intensity", mpegHeader (MpegVersion::mpeg1, 3, 1, 2, 1, 3) },
        { "MPEG-2 layer III stereo", mpegHeader (MpegVersion::mpeg2, 3, 1, 2, 0) },
        { "MPEG-2 layer III mid-side", mpegHeader (MpegVersion::mpeg2, 3, 2, 2, 1, 2) },
        { "MPEG-2 layer III intensity", mpegHeader (MpegVersion::mpeg2, 3, 2, 2, 1, 1) },
        { "MPEG-2.5 layer III mono", mpegHeader (MpegVersion::mpeg25, 3, 1, 2, 3) },
        { "MPEG-2.5 layer III stereo", mpegHeader (MpegVersion::mpeg25, 3, 2, 0, 0) },
        { "MPEG-1 layer I stereo", mpegHeader (MpegVersion::mpeg1, 1, 1, 2, 0) },
        { "MPEG-1 layer I joint", mpegHeader (MpegVersion::mpeg1, 1, 2, 2, 1, 1) },
        { "MPEG-2 layer I mono", mpegHeader (MpegVersion::mpeg2, 1, 1, 2, 3) },
        { "MPEG-1 layer II stereo", mpegHeader (MpegVersion::mpeg1, 2, 4, 2, 0) },
        { "MPEG-1 layer II joint", mpegHeader (MpegVersion::mpeg1, 2, 4, 2, 1, 2) },
        { "MPEG-2 layer II mono", mpegHeader (MpegVersion::mpeg2, 2, 1, 2, 3) },
    };

    // The samples of a frame, and its rate, by the header's version, layer and rate fields.
    const auto framesFor = [seconds] (juce::uint32 header)
    {
        static constexpr int rates[] = { 11025, 12000, 8000, 0, 22050, 24000, 16000, 0, 44100, 48000, 32000, 0 };
        const auto version = (int) (header >> 19) & 3, layer = 4 - (int) ((header >> 17) & 3);
        const auto rate = rates[(version == 3 ? 8 : version == 2 ? 4 : 0) + (int) ((header >> 10) & 3)];
        const auto samplesPerFrame = layer == 1 ? 384 : (layer == 3 && version != 3 ? 576 : 1152);
        return (int) std::ceil (seconds * rate / samplesPerFrame);
    };

    std::vector<MpegSeed> seeds;
    int noise = 0;
    for (const auto& kind : kinds)
        seeds.push_back ({ juce::String (kind.name) + ".mp3", mpegFrames (kind.header, framesFor (kind.header), ++noise) });

    // Tags, a table of contents and junk around frames that the walker takes.
    const auto stereo = kinds[0].header;
    const auto frames = framesFor (stereo);
    juce::MemoryBlock junk (300, false);
    junk.fillWith (0x55);
    seeds.push_back ({ "tagged.mp3", joined ({ id3v2Tag ("Seed track", 100), xingFrame (stereo, (juce::uint32) frames), mpegFrames (stereo, frames, ++noise),
                                               apeTag(), id3v1Tag ("Seed track") }) });
    seeds.push_back ({ "junk between frames.mp3", joined ({ mpegFrames (stereo, frames / 2, ++noise), junk, mpegFrames (stereo, frames - frames / 2, ++noise) }) });
    return seeds;
}

/** Encodes a WAV file into an MP3 file with the LAME encoder (a package scripts/setup.sh
    installs), with its options; false when that fails. */
inline bool encodeWithLame (const juce::File& wav, const juce::File& mp3, const juce::StringArray& options)
{
    juce::StringArray command { "lame", "--quiet" };
    command.addArray (options);
    command.add (wav.getFullPathName());
    command.add (mp3.getFullPathName());

    mp3.deleteFile();
    juce::ChildProcess lame;
    return lame.start (command) && lame.waitForProcessToFinish (60000) && lame.getExitCode() == 0 && mp3.getSize() > 0;
}
} // namespace arvo::test
