/*
 * Checks the scan that walks the chunks of WAV, RF64 and AIFF data and reports a verdict, the
 * range of the audio data and a few metadata values. The input is built in memory, either by
 * JUCE's own writers or by hand with sizes that don't match the content. For sound files, a clean
 * header made from the scan is joined to the original audio range and decoded, and the result must
 * equal a direct decode bit for bit. Broken or overlong files must be refused with no audio bytes
 * reported. A separate test covers which encodings a WAV format chunk may name.
 */
#include <zuvo_async/zuvo_async.h>

#include "ForgedAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
using Table = zuvo::AudioFileChunkTable;

/** One second of stereo audio at 44.1 kHz as JUCE writes it, with metadata. */
juce::MemoryBlock written (juce::AudioFormat& format, int bits = 16, const juce::StringPairArray& metadata = {})
{
    juce::MemoryBlock bytes;
    {
        // The writer owns the output stream and completes the header when it is destroyed. The
        // inner scope therefore has to end before the block is returned, or the sizes in it would
        // not be final.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2,
                                                                                 bits, metadata, 0));
        juce::AudioBuffer<float> audio (2, 44100);
        // A sine on the left and a constant on the right make the channels differ, so swapped
        // channels or a shifted start would change the decoded audio.
        for (int i = 0; i < 44100; ++i)
            audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.01f)), audio.setSample (1, i, -0.5f);
        writer->writeFromAudioSampleBuffer (audio, 0, 44100);
    }
    return bytes;
}

juce::StringPairArray titled (const juce::String& key, const juce::String& title)
{
    juce::StringPairArray metadata;
    metadata.set (key, title);
    return metadata;
}

Table scanOf (const juce::MemoryBlock& bytes)
{
    // The stream reads the caller's block without copying it, so the block has to outlive the
    // scan.
    juce::MemoryInputStream stream (bytes, false);
    return Table::scan (stream);
}

/** An RF64 file by hand: the "ds64" sizes, a format chunk, and data that claims dataBytes. */
juce::MemoryBlock rf64 (juce::uint64 dataBytes, int heldBytes, juce::uint32 ds64Size = 28)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // In RF64 a 32-bit size of -1, all bits set, says that the real size is in the "ds64" chunk.
    // The data chunk below does the same.
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // The true body is 28 bytes: three 64-bit values and a 32-bit table length. Passing another
    // ds64Size changes only the claim, not what is written.
    out.writeInt ((int) ds64Size);
    // The 72 bytes are everything after the RIFF size except the audio: 4 for "WAVE", 8 + 28 for
    // "ds64", 8 + 16 for "fmt " and 8 for the data header.
    out.writeInt64 ((juce::int64) (dataBytes + 72));
    out.writeInt64 ((juce::int64) dataBytes);
    // The sample count: one frame takes 4 bytes, two channels of 16 bits each.
    out.writeInt64 ((juce::int64) dataBytes / 4);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1), out.writeShort (2), out.writeInt (44100), out.writeInt (44100 * 4), out.writeShort (4), out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);
    // Writes only the bytes really held, which may be fewer than dataBytes claims. The
    // multiplication gives a varying pattern, so audio read from a wrong offset doesn't look the
    // same.
    for (int i = 0; i < heldBytes; ++i)
        out.writeByte ((char) (i * 7));
    return out.getMemoryBlock();
}

/** What a format reader decodes from the bytes, all of it. */
juce::AudioBuffer<float> decoded (juce::AudioFormat& format, juce::InputStream* stream, juce::StringPairArray* metadata = nullptr)
{
    // The second argument makes createReaderFor() delete the stream if it can't open it; on
    // success the reader owns it. Callers can therefore pass a plain new expression.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));
    // An empty buffer stands for failure, and sameAudio() rejects empty audio, so two failed
    // decodes don't pass as a match.
    if (reader == nullptr)
        return {};
    if (metadata != nullptr)
        *metadata = reader->metadataValues;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;
    // Compares the raw bits with no tolerance: both decodes start from the same stored samples, so
    // any difference means that other bytes were read or that they were interpreted differently.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

// A format reader given the clean header in front of the file's audio data decodes exactly what
// it decodes from the file itself, and the titles come from our scan.
TEST (AudioFileChunkTable, TheCleanHeaderDecodesLikeTheFile)
{
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;

    struct Case
    {
        const char* name;
        // A reference, so the format objects must be declared before the table and outlive it.
        juce::AudioFormat& format;
        juce::MemoryBlock bytes;
        // Null for cases without a title, which skips the metadata comparison.
        const char* titleKey;
        const char* title;
    };
    const Case cases[] = {
        { "WAV 16-bit with an INFO title", wavFormat, written (wavFormat, 16, titled ("INAM", "Chunks")), "INAM", "Chunks" },
        { "WAV 24-bit with an odd-length INFO title", wavFormat, written (wavFormat, 24, titled ("INAM", "Odd")), "INAM", "Odd" },
        { "WAV 32-bit float", wavFormat, written (wavFormat, 32), nullptr, nullptr },
        { "broadcast WAV", wavFormat, written (wavFormat, 16, titled ("bwav description", "Broadcast take")), "bwav description", "Broadcast take" },
        { "WAV 8-bit", wavFormat, written (wavFormat, 8), nullptr, nullptr },
        { "AIFF 16-bit", aiffFormat, written (aiffFormat, 16), nullptr, nullptr },
        { "AIFF 24-bit", aiffFormat, written (aiffFormat, 24), nullptr, nullptr },
        { "RF64", wavFormat, rf64 (4000, 4000), nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto table = scanOf (c.bytes);
        ASSERT_EQ (table.verdict, Table::Verdict::sound) << c.name;

        // Holds the metadata JUCE's reader finds in the untouched file, as a reference for the
        // scan's own result.
        juce::StringPairArray fromFile;
        const auto original = decoded (c.format, new juce::MemoryInputStream (c.bytes, false), &fromFile);
        // The stream gets the whole file, the rebuilt header and one range of it, given as start
        // and length. The other chunks of the file are not in that range, so decoding has to
        // manage with the header and the audio alone.
        const auto clean = decoded (c.format, new zuvo::VettedAudioStream (std::make_unique<juce::MemoryInputStream> (c.bytes, false),
                                                                           table.createCleanHeader(),
                                                                           { { table.audioDataStart, table.audioDataBytes } }));
        EXPECT_TRUE (sameAudio (original, clean)) << c.name;

        if (c.titleKey != nullptr)
        {
            // First confirms that the title really is in the written file, so the check on the
            // scan compares against something JUCE can read too.
            EXPECT_EQ (fromFile[c.titleKey], c.title) << c.name;
            EXPECT_EQ (table.metadata[c.titleKey], c.title) << c.name;
        }
        // The scan keeps at most two metadata values in these cases, however many fields the
        // writer stored.
        EXPECT_LE (table.metadata.size(), 2) << c.name;
    }
}

// The scan finds the audio data where the readers find it and cuts it to what the file holds; it
// refuses what it cannot account for, whatever the container's size says.
TEST (AudioFileChunkTable, RefusesWhatItCannotAccountFor)
{
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    const auto wav = written (wavFormat), aiff = written (aiffFormat);
    // One second at 44100 frames, each 2 channels of 2 bytes: 176400 bytes.
    constexpr juce::int64 audioBytes = 44100 * 4;

    auto cutWav = wav;
    // Keeps everything up to the audio and 1000 bytes of it. The header still claims 176400, so
    // the scan must report 1000.
    cutWav.setSize ((size_t) scanOf (wav).audioDataStart + 1000);
    auto cutAiff = aiff;
    cutAiff.setSize ((size_t) scanOf (aiff).audioDataStart + 1000);

    // An AIFF instrument chunk that claims a gigabyte.
    juce::MemoryOutputStream instrument;
    instrument.write ("INST", 4);
    // AIFF stores its sizes big-endian, unlike the RIFF chunks built elsewhere in this test. Only
    // 20 bytes of content follow.
    instrument.writeIntBigEndian (1000000000);
    instrument.writeRepeatedByte (0, 20);

    juce::MemoryBlock secondFormat;
    {
        juce::MemoryOutputStream out (secondFormat, false);
        // Valid in itself, 8 kHz mono with 8 bits, so a refusal can only come from there being a
        // second format chunk.
        out.write ("fmt ", 4);
        out.writeInt (16);
        out.writeShort (1), out.writeShort (1), out.writeInt (8000), out.writeInt (8000), out.writeShort (1), out.writeShort (8);
    }
    auto noFormat = arvo::test::forgedWav (1, 48000, 16, 1000, 1000);
    // Offset 12 comes right after "RIFF", the size and "WAVE", so this overwrites the id of the
    // first chunk and leaves its size and content in place.
    std::memcpy (static_cast<char*> (noFormat.getData()) + 12, "junk", 4);
    auto shortFormat = arvo::test::forgedWav (1, 48000, 16, 1000, 1000);
    // Offset 16 is the low byte of the little-endian chunk size. Changing 16 to 14 leaves the
    // chunk two bytes short, without the bits per sample.
    static_cast<juce::uint8*> (shortFormat.getData())[16] = 14;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        Table::Verdict verdict;
        juce::int64 audioBytes;
    };
    // A file cut inside its audio is still sound and reports what is held: the RF64 case claims 1
    // << 30 bytes, holds 400 and yields 400. Any other chunk running past the end leads to
    // refusal. The format and data chunks count towards the limit, so maximumChunks - 2 empty
    // chunks just fit and one more is too many. Data in another container, such as FLAC, is
    // reported as not chunked, which is different from refused.
    const Case cases[] = {
        { "WAV", wav, Table::Verdict::sound, audioBytes },
        { "AIFF", aiff, Table::Verdict::sound, audioBytes },
        { "WAV cut short in the audio", cutWav, Table::Verdict::sound, 1000 },
        { "AIFF cut short in the audio", cutAiff, Table::Verdict::sound, 1000 },
        { "RF64 cut short", rf64 (1u << 30, 400), Table::Verdict::sound, 400 },
        { "label records, skipped as one chunk", arvo::test::forgedWav (1, 48000, 16, 1000, 1000, arvo::test::emptyLabelRecords (100000)),
          Table::Verdict::sound, 1000 },
        { "as many chunks as a file may have", arvo::test::forgedWav (1, 48000, 16, 1000, 1000, arvo::test::emptyJunkChunks (Table::maximumChunks - 2)),
          Table::Verdict::sound, 1000 },
        { "one chunk more", arvo::test::forgedWav (1, 48000, 16, 1000, 1000, arvo::test::emptyJunkChunks (Table::maximumChunks - 1)),
          Table::Verdict::refused, 0 },
        { "sampler chunk past the end", arvo::test::forgedWav (1, 48000, 8, 4800, 64, arvo::test::hugeSamplerChunk()), Table::Verdict::refused, 0 },
        { "RIFF size 5 before a sampler chunk", arvo::test::riffSizeBeforeSamplerChunk (5), Table::Verdict::refused, 0 },
        { "RIFF size 11 before a sampler chunk", arvo::test::riffSizeBeforeSamplerChunk (11), Table::Verdict::refused, 0 },
        { "AIFF instrument chunk past the end", arvo::test::withChunkBeforeAudio (aiff, instrument.getMemoryBlock()), Table::Verdict::refused, 0 },
        { "RF64 sizes chunk past the end", rf64 (400, 0, 1u << 30), Table::Verdict::refused, 0 },
        { "two format chunks", arvo::test::forgedWav (1, 48000, 16, 1000, 1000, secondFormat), Table::Verdict::refused, 0 },
        { "no format chunk", noFormat, Table::Verdict::refused, 0 },
        { "a format chunk too short for its fields", shortFormat, Table::Verdict::refused, 0 },
        { "not a chunk file", juce::MemoryBlock ("fLaC and then some bytes", 24), Table::Verdict::notChunked, 0 },
    };
    for (const auto& c : cases)
    {
        const auto table = scanOf (c.bytes);
        EXPECT_EQ (table.verdict, c.verdict) << c.name;
        EXPECT_EQ (table.audioDataBytes, c.audioBytes) << c.name;
    }

    // INFO records count towards the limit, and a title is cut to its bound.
    juce::MemoryOutputStream info;
    // The content of a LIST chunk starts with its type, and the records follow.
    info.write ("INFO", 4);
    // Each record is only an id and a zero size. The records alone reach the limit, and the format
    // and data chunks take the total past it.
    for (int i = 0; i < Table::maximumChunks; ++i)
        info.write ("ICMT", 4), info.writeInt (0);
    EXPECT_EQ (scanOf (arvo::test::forgedWav (1, 48000, 16, 1000, 1000, arvo::test::riffChunk ("LIST", info.getMemoryBlock()))).verdict,
               Table::Verdict::refused);

    // Plain ASCII, so one character is one byte and substring() can express a limit that is given
    // in bytes.
    const auto longTitle = juce::String::repeatedString ("t", 100000);
    const auto table = scanOf (written (wavFormat, 16, titled ("INAM", longTitle)));
    EXPECT_EQ (table.verdict, Table::Verdict::sound);
    EXPECT_EQ (table.metadata["INAM"], longTitle.substring (0, Table::maximumTitleBytes));
}

// Only the encodings JUCE's WAV reader decodes itself pass; the others it would hand on to
// another decoder (Ogg Vorbis) or read as something they are not.
TEST (WaveFormatTag, OnlyPcmAndFloatPass)
{
    // Builds the body of an extensible format chunk, 40 bytes in all: 16 basic, 2 for the
    // extension size, 22 of extension. The size argument cuts it afterwards: 16 leaves the plain
    // form, and 24 ends just before the sub-format.
    const auto formatChunk = [] (int tag, juce::uint32 subFormat = 0, bool ambisonic = false, int size = 40)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short) tag), out.writeShort (2), out.writeInt (48000), out.writeInt (48000 * 4), out.writeShort (4), out.writeShort (16);
        // The extension's 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the
        // sub-format id. Mask 3 means front left and front right.
        out.writeShort (22), out.writeShort (16), out.writeInt (3);
        // The first four bytes of the sub-format id carry the actual encoding tag; twelve more
        // bytes complete it.
        out.writeInt ((int) subFormat);
        static constexpr juce::uint8 plain[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static constexpr juce::uint8 ambi[] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        out.write (ambisonic ? ambi : plain, 12);
        auto block = out.getMemoryBlock();
        block.setSize ((size_t) size);
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        bool passes;
    };
    // Tag 0xfffe says that the encoding is named by the sub-format, so the check has to look
    // there. The same tag passes with sub-format 1 or 3, fails with 0x674f, and fails when the
    // chunk ends before the sub-format. Both sets of trailing id bytes are accepted for PCM.
    const Case cases[] = {
        { "PCM", formatChunk (1, 0, false, 16), true },
        { "floating point", formatChunk (3, 0, false, 16), true },
        { "extensible PCM", formatChunk (0xfffe, 1), true },
        { "extensible floating point", formatChunk (0xfffe, 3), true },
        { "extensible ambisonic PCM", formatChunk (0xfffe, 1, true), true },
        { "Ogg Vorbis", formatChunk (0x674f, 0, false, 16), false },
        { "ADPCM", formatChunk (2, 0, false, 16), false },
        { "extensible Ogg Vorbis", formatChunk (0xfffe, 0x674f), false },
        { "extensible without its sub-format", formatChunk (0xfffe, 1, false, 24), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zuvo::WaveFormatTag::isPcmOrFloat (c.chunk), c.passes) << c.name;
}
