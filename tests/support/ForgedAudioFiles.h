#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace arvo::test
{
/** The bytes of a WAV file written by hand, as a forger writes one: a "fmt " chunk of plain PCM,
    optionally more chunks, and a "data" chunk that claims declaredBytes and holds heldBytes of
    noise. Header only: the fuzz targets write these as seeds too. */
inline juce::MemoryBlock forgedWav (int numChannels, juce::uint32 sampleRate, int bits, juce::uint32 declaredBytes, int heldBytes,
                                    const juce::MemoryBlock& chunksBeforeData = {})
{
    const auto bytesPerFrame = numChannels * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) std::min<juce::uint64> (0xffffffffu, 4 + 24 + chunksBeforeData.getSize() + 8 + (juce::uint64) declaredBytes));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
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

/** The headers no real audio has, each of which once hung, flooded or stalled a reader. */
struct ForgedHeader
{
    const char* name;
    juce::MemoryBlock bytes;
};

inline std::vector<ForgedHeader> forgedHeaders()
{
    constexpr juce::uint32 allSamples = 2147483647u;
    return {
        { "6000 channels of 8-bit", forgedWav (6000, 48000, 8, 6000u * 48000u, 2 * 6000) },
        { "4096 channels of 16-bit", forgedWav (4096, 48000, 16, 8192u * 48000u, 8192) },
        { "200 MHz", forgedWav (1, 200000000, 8, allSamples, 64) },
        { "4 Hz", forgedWav (1, 4, 8, allSamples, 64) },
        { "48 kHz claiming 2^31 - 1 samples", forgedWav (1, 48000, 8, allSamples, 64) },
        { "nothing behind the header", forgedWav (2, 48000, 16, allSamples, 0) },
        { "sampler chunk past the end", forgedWav (1, 48000, 8, 48000 * 11, 64, hugeSamplerChunk()) },
    };
}
} // namespace arvo::test
