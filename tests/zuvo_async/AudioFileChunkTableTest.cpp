#include <zuvo_async/zuvo_async.h>

#include "ForgedAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
using Table = zuvo::AudioFileChunkTable;

/** One second of stereo 16-bit audio at 44.1 kHz as JUCE writes it, with a title in its metadata. */
juce::MemoryBlock written (juce::AudioFormat& format)
{
    juce::MemoryBlock bytes;
    {
        juce::StringPairArray metadata;
        metadata.set ("INAM", "Chunks");
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16,
                                                                                 metadata, 0));
        juce::AudioBuffer<float> audio (2, 44100);
        for (int i = 0; i < 44100; ++i)
            audio.setSample (0, i, 0.5f), audio.setSample (1, i, -0.5f);
        writer->writeFromAudioSampleBuffer (audio, 0, 44100);
    }
    return bytes;
}

Table scanOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream stream (bytes, false);
    return Table::scan (stream);
}

/** An RF64 file by hand: the "ds64" sizes, a format chunk, and data that claims dataBytes. */
juce::MemoryBlock rf64 (juce::uint64 dataBytes, int heldBytes, juce::uint32 ds64Size = 28)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    out.writeInt ((int) ds64Size);
    out.writeInt64 ((juce::int64) (dataBytes + 72));
    out.writeInt64 ((juce::int64) dataBytes);
    out.writeInt64 ((juce::int64) dataBytes / 4);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1), out.writeShort (2), out.writeInt (44100), out.writeInt (44100 * 4), out.writeShort (4), out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);
    out.writeRepeatedByte (0, (size_t) heldBytes);
    return out.getMemoryBlock();
}
} // namespace

// The scan finds the audio data where JUCE's readers find it, cuts it to what the file holds, and
// marks a file whose other chunks claim more than is there.
TEST (AudioFileChunkTable, FindsTheAudioDataAndMarksChunksClaimingMoreThanTheFile)
{
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    const auto wav = written (wavFormat), aiff = written (aiffFormat);
    constexpr juce::int64 frameBytes = 4, audioBytes = 44100 * frameBytes;

    for (const auto* bytes : { &wav, &aiff })
    {
        const auto table = scanOf (*bytes);
        EXPECT_EQ (table.verdict, Table::Verdict::sound);
        EXPECT_EQ (table.audioDataBytes, audioBytes);
        ASSERT_GT (table.audioDataStart, 0);
        // The first frame is (0.5, -0.5) in 16 bits, in the container's byte order.
        const auto* first = static_cast<const char*> (bytes->getData()) + table.audioDataStart;
        const auto left = bytes == &wav ? juce::ByteOrder::littleEndianShort (first) : juce::ByteOrder::bigEndianShort (first);
        EXPECT_EQ ((juce::int16) left, 16384);

        // Cut short in the audio: still sound, the data cut to what is there.
        auto cut = *bytes;
        cut.setSize ((size_t) table.audioDataStart + 1000);
        EXPECT_EQ (scanOf (cut).verdict, Table::Verdict::sound);
        EXPECT_EQ (scanOf (cut).audioDataBytes, 1000);
    }

    // An AIFF instrument chunk after the sound that claims a gigabyte.
    auto aiffWithInstrument = aiff;
    {
        juce::MemoryOutputStream out (aiffWithInstrument, true);
        out.write ("INST", 4);
        out.writeIntBigEndian (1000000000);
        out.writeRepeatedByte (0, 20);
    }
    const auto formSize = (juce::uint32) aiffWithInstrument.getSize() - 8;
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (aiffWithInstrument.getData())[4 + i] = (juce::uint8) (formSize >> (24 - 8 * i));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        Table::Verdict verdict;
        juce::int64 audioBytes;
    };
    const Case cases[] = {
        { "sampler chunk past the end", arvo::test::forgedWav (1, 48000, 8, 4800, 64, arvo::test::hugeSamplerChunk()), Table::Verdict::overclaims, 0 },
        { "AIFF instrument chunk past the end", aiffWithInstrument, Table::Verdict::overclaims, audioBytes },
        { "RF64 with its data", rf64 (400, 400), Table::Verdict::sound, 400 },
        { "RF64 cut short", rf64 (1u << 30, 400), Table::Verdict::sound, 400 },
        { "RF64 sizes chunk past the end", rf64 (400, 0, 1u << 30), Table::Verdict::overclaims, 0 },
        { "not a chunk file", juce::MemoryBlock ("fLaC and then some bytes", 24), Table::Verdict::notChunked, 0 },
    };
    for (const auto& c : cases)
    {
        const auto table = scanOf (c.bytes);
        EXPECT_EQ (table.verdict, c.verdict) << c.name;
        if (c.verdict == Table::Verdict::sound)
            EXPECT_EQ (table.audioDataBytes, c.audioBytes) << c.name;
    }
}
