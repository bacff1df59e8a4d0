#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace arvo::test
{
/** The bytes of a WAV file written by hand, as a forger writes one: a "fmt " chunk of plain PCM
    (or of floating-point samples), optionally more chunks, and a "data" chunk that claims
    declaredBytes and holds heldBytes of noise. Header only: the fuzz targets write these as seeds
    too. */
inline juce::MemoryBlock forgedWav (int numChannels, juce::uint32 sampleRate, int bits, juce::uint32 declaredBytes, int heldBytes,
                                    const juce::MemoryBlock& chunksBeforeData = {}, bool floatingPoint = false)
{
    const auto bytesPerFrame = numChannels * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) std::min<juce::uint64> (0xffffffffu, 4 + 24 + chunksBeforeData.getSize() + 8 + (juce::uint64) declaredBytes));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (floatingPoint ? 3 : 1);
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) ((juce::uint64) sampleRate * (juce::uint64) bytesPerFrame));
    out.writeShort ((short) bytesPerFrame);
    out.writeShort ((short) bits);
    out << chunksBeforeData;
    out.write ("data", 4);
    out.writeInt ((int) declaredBytes);
    juce::Random random (heldBytes);
    for (int i = 0; i < heldBytes; ++i)
        out.writeByte ((char) random.nextInt (256));
    return out.getMemoryBlock();
}

/** The same for an AIFF file: a "COMM" chunk of big-endian PCM that claims numFrames, and a
    "SSND" chunk holding heldBytes of noise. */
inline juce::MemoryBlock forgedAiff (int numChannels, double sampleRate, int bits, juce::uint32 numFrames, int heldBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 26 + 16 + heldBytes);
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) numChannels);
    out.writeIntBigEndian ((int) numFrames);
    out.writeShortBigEndian ((short) bits);
    // The rate as an 80-bit extended float: exponent, then a 64-bit mantissa with its top bit set.
    int exponent = 0;
    const auto fraction = std::frexp (sampleRate, &exponent);
    out.writeShortBigEndian ((short) (16382 + exponent));
    out.writeInt64BigEndian ((juce::int64) (juce::uint64) std::ldexp (fraction, 64));
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + heldBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    juce::Random random (heldBytes);
    for (int i = 0; i < heldBytes; ++i)
        out.writeByte ((char) random.nextInt (256));
    return out.getMemoryBlock();
}

/** One little-endian RIFF chunk: id, size, body and the pad byte of an odd size. */
inline juce::MemoryBlock riffChunk (const char* id, const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    out.writeInt ((int) body.getSize());
    out << body;
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

/** A sampler chunk ("smpl") that claims 1.2 GB and 1.4 billion loops and holds one. */
inline juce::MemoryBlock hugeSamplerChunk()
{
    juce::MemoryOutputStream out;
    out.write ("smpl", 4);
    out.writeInt (1200000000);
    for (int field = 0; field < 7; ++field)
        out.writeInt (0);
    out.writeInt (1400000000); // sample loops
    out.writeInt (0);
    for (int field = 0; field < 6; ++field)
        out.writeInt (0);
    return out.getMemoryBlock();
}

/** A RIFF header claiming riffSize (5 to 11: less than one chunk) and then that sampler chunk
    right at offset 12, where a reader looping while a chunk starts before the end still looks. */
inline juce::MemoryBlock riffSizeBeforeSamplerChunk (juce::uint32 riffSize)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) riffSize);
    out.write ("WAVE", 4);
    out << hugeSamplerChunk();
    out << forgedWav (1, 48000, 16, 48000 * 2 * 11, 64);
    return out.getMemoryBlock();
}

/** An associated-data list ("LIST" of type "adtl") of numRecords label records of no length:
    each one once made a reader read the rest of the stream again. */
inline juce::MemoryBlock emptyLabelRecords (int numRecords)
{
    juce::MemoryOutputStream body;
    body.write ("adtl", 4);
    for (int i = 0; i < numRecords; ++i)
    {
        body.write ("labl", 4);
        body.writeInt (0);
    }
    return riffChunk ("LIST", body.getMemoryBlock());
}

/** numChunks empty "JUNK" chunks, one after the other. */
inline juce::MemoryBlock emptyJunkChunks (int numChunks)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < numChunks; ++i)
    {
        out.write ("JUNK", 4);
        out.writeInt (0);
    }
    return out.getMemoryBlock();
}

/** A WAV or AIFF file with chunk inserted just before its audio data chunk ("data" or "SSND"),
    and its container's size grown to match. */
inline juce::MemoryBlock withChunkBeforeAudio (const juce::MemoryBlock& file, const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const char*> (file.getData());
    const bool aiff = std::memcmp (bytes, "FORM", 4) == 0;
    size_t pos = 12;
    while (pos + 8 <= file.getSize() && std::memcmp (bytes + pos, aiff ? "SSND" : "data", 4) != 0)
    {
        const auto size = (size_t) (aiff ? juce::ByteOrder::bigEndianInt (bytes + pos + 4) : juce::ByteOrder::littleEndianInt (bytes + pos + 4));
        pos += 8 + size + (size & 1);
    }

    juce::MemoryBlock result (bytes, std::min (pos, file.getSize()));
    result.append (chunk.getData(), chunk.getSize());
    if (pos < file.getSize())
        result.append (bytes + pos, file.getSize() - pos);

    auto* header = static_cast<juce::uint8*> (result.getData());
    const auto containerSize = (juce::uint32) (aiff ? juce::ByteOrder::bigEndianInt (header + 4) : juce::ByteOrder::littleEndianInt (header + 4))
                               + (juce::uint32) chunk.getSize();
    for (int i = 0; i < 4; ++i)
        header[4 + i] = (juce::uint8) (containerSize >> (aiff ? 24 - 8 * i : 8 * i));
    return result;
}

/** A FLAC file whose stream header (STREAMINFO, just after "fLaC" and its block header) is
    rewritten to claim the given depth, rate and sample count; the frames stay as they are. */
inline juce::MemoryBlock withFlacStreamInfo (juce::MemoryBlock flac, int bits, juce::uint32 sampleRate, juce::uint64 numSamples)
{
    // After the block sizes (2 + 2 bytes) and frame sizes (3 + 3): 20 bits of rate, 3 of
    // channels - 1, 5 of bits - 1, 36 of samples.
    auto* info = static_cast<juce::uint8*> (flac.getData()) + 8 + 10;
    const auto channelsMinusOne = (juce::uint8) ((info[2] >> 1) & 7);
    info[0] = (juce::uint8) (sampleRate >> 12);
    info[1] = (juce::uint8) (sampleRate >> 4);
    info[2] = (juce::uint8) (((sampleRate & 15) << 4) | (juce::uint32) (channelsMinusOne << 1) | (juce::uint32) (((bits - 1) >> 4) & 1));
    info[3] = (juce::uint8) ((((bits - 1) & 15) << 4) | (int) ((numSamples >> 32) & 15));
    for (int i = 0; i < 4; ++i)
        info[4 + i] = (juce::uint8) (numSamples >> (24 - 8 * i));
    return flac;
}

/** The headers no real audio has, each of which once hung, flooded or stalled a reader, or fed
    it memory it never filled. Small enough to seed the fuzz targets. */
struct ForgedHeader
{
    const char* name;
    const char* extension;
    juce::MemoryBlock bytes;
};

inline std::vector<ForgedHeader> forgedHeaders()
{
    constexpr juce::uint32 allSamples = 2147483647u;
    constexpr int elevenSeconds = 2000 * 11;
    return {
        { "6000 channels of 8-bit", ".wav", forgedWav (6000, 48000, 8, 6000u * 48000u, 2 * 6000) },
        { "4096 channels of 16-bit", ".wav", forgedWav (4096, 48000, 16, 8192u * 48000u, 8192) },
        { "200 MHz", ".wav", forgedWav (1, 200000000, 8, allSamples, 64) },
        { "4 Hz", ".wav", forgedWav (1, 4, 8, allSamples, 64) },
        { "48 kHz claiming 2^31 - 1 samples", ".wav", forgedWav (1, 48000, 8, allSamples, 64) },
        { "nothing behind the header", ".wav", forgedWav (2, 48000, 16, allSamples, 0) },
        { "sampler chunk past the end", ".wav", forgedWav (1, 48000, 8, 48000 * 11, 64, hugeSamplerChunk()) },
        { "RIFF size 5 before a sampler chunk", ".wav", riffSizeBeforeSamplerChunk (5) },
        { "RIFF size 11 before a sampler chunk", ".wav", riffSizeBeforeSamplerChunk (11) },
        { "more chunks than any real file", ".wav", forgedWav (1, 2000, 8, elevenSeconds, elevenSeconds, emptyJunkChunks (1025)) },
        { "empty label records", ".wav", forgedWav (1, 2000, 8, elevenSeconds, elevenSeconds, emptyLabelRecords (4000)) },
        { "7-bit", ".wav", forgedWav (1, 2000, 7, elevenSeconds, elevenSeconds) },
        { "12-bit", ".wav", forgedWav (1, 2000, 12, 2 * elevenSeconds, 2 * elevenSeconds) },
        { "20-bit", ".wav", forgedWav (2, 2000, 20, 5 * elevenSeconds, 5 * elevenSeconds) },
        { "16-bit floating point", ".wav", forgedWav (1, 2000, 16, 2 * elevenSeconds, 2 * elevenSeconds, {}, true) },
        { "7-bit AIFF", ".aif", forgedAiff (1, 2000.0, 7, elevenSeconds, elevenSeconds) },
        { "12-bit AIFF", ".aif", forgedAiff (1, 2000.0, 12, elevenSeconds, 2 * elevenSeconds) },
        { "20-bit AIFF", ".aif", forgedAiff (2, 2000.0, 20, elevenSeconds, 5 * elevenSeconds) },
    };
}
} // namespace arvo::test
