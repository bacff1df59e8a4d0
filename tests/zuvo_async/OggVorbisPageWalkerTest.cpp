/*
 * Feeds Ogg Vorbis data held in memory to the page walker and compares its verdict and counts with
 * known answers. The first test damages or extends real encoder output in a table of cases. The
 * second steps through the pages by hand and recomputes their checksums, which ties the walker's
 * arithmetic to the encoder's. The third has the sox command write files at several qualities and
 * rates, so it needs that program installed.
 */
#include <zuvo_async/zuvo_async.h>

#include "ForgedAudioFiles.h"
#include "OggFiles.h"

#include <gtest/gtest.h>

namespace
{
using Walker = zuvo::OggVorbisPageWalker;
using arvo::test::OggFile;

// The stream reads the block in place (false: no internal copy), so bytes has to live until walk
// returns.
Walker walked (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return Walker::walk (in);
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock result;
    for (const auto& part : parts)
        result.append (part.getData(), part.getSize());
    return result;
}
} // namespace

// Files as JUCE's writer (libvorbis) makes them pass with what they hold; every bound refuses
// one step past it, and what a decoder seeking around would find hidden is refused too.
TEST (OggVorbisPageWalker, TakesRealFilesAndRefusesWhatNoRealFileHolds)
{
    const auto stereoBytes = OggFile::written (1.0);
    const auto stereo = OggFile::parse (stereoBytes);
    const auto mono = OggFile::parse (OggFile::written (0.05, 1));
    const auto shortStereo = OggFile::parse (OggFile::written (0.05));
    // headers is indexed at 0 and 1 below, so a parse that found another number of packets must
    // stop the test here.
    ASSERT_EQ (stereo.headers.size(), 3u);

    auto flipped = stereoBytes;
    // Flips the lowest bit of the middle byte: the file keeps its length, but one page no longer
    // agrees with its checksum.
    static_cast<char*> (flipped.getData())[flipped.getSize() / 2] ^= 1;
    auto cut = stereoBytes;
    cut.setSize (cut.getSize() - 100);
    auto notVorbis = stereo;
    // An identification header is a type byte followed by "vorbis", so index 6 is the final s.
    notVorbis.headers[0][6] = 'z';
    const auto lastPage = OggFile::page (0, 0, stereo.serial + 7, 0, { 4 }, "abcd", 4);
    auto hiding = stereo;
    hiding.headers[1].append (lastPage.getData(), lastPage.getSize());

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        Walker::Verdict verdict;
        int numLinks;
    };
    const auto sound = Walker::Verdict::sound, refused = Walker::Verdict::refused;
    // The junk rows of 65535 and 65536 bytes exceed the largest Ogg page, 27 + 255 + 255 * 255 =
    // 65307 bytes, so a search that stops one page length after the last good page would miss what
    // follows. Junk with no page behind it is accepted.
    const Case cases[] = {
        { "as JUCE writes it", stereoBytes, sound, 1 },
        { "re-paged by the tests", stereo.file (stereo.serial), sound, 1 },
        { "cut inside its last page", cut, sound, 1 },
        { "two links", stereo.chained (2), sound, 2 },
        { "as many links as the bound", shortStereo.chained (Walker::maximumLinks), sound, Walker::maximumLinks },
        { "one link more", shortStereo.chained (Walker::maximumLinks + 1), refused, 0 },
        { "a codebook as large as the bound", stereo.withCodebook ((juce::uint32) Walker::maximumEntriesPerCodebook).file (1), sound, 1 },
        { "a codebook of one entry more", stereo.withCodebook ((juce::uint32) Walker::maximumEntriesPerCodebook + 1).file (1), refused, 0 },
        { "a codebook of 2^20 entries", stereo.withCodebook (1u << 20).file (1), refused, 0 },
        { "a codebook of 2^24 - 1 entries", stereo.withCodebook ((1u << 24) - 1).file (1), refused, 0 },
        { "as many empty pages as the bound", stereo.file (1, OggFile::emptyPages (Walker::maximumPagesWithoutAudio - 4, 99)), sound, 1 },
        { "one empty page more", stereo.file (1, OggFile::emptyPages (Walker::maximumPagesWithoutAudio + 1, 99)), refused, 0 },
        { "a damaged page", flipped, refused, 0 },
        { "a page after junk at the end", joined ({ stereoBytes, juce::MemoryBlock (100, true), lastPage }), refused, 0 },
        { "a page after 65535 bytes of junk", joined ({ stereoBytes, juce::MemoryBlock (65535, true), lastPage }), refused, 0 },
        { "a page after 65536 bytes of junk", joined ({ stereoBytes, juce::MemoryBlock (65536, true), lastPage }), refused, 0 },
        { "junk at the end", joined ({ stereoBytes, juce::MemoryBlock (70000, true) }), sound, 1 },
        { "a page hidden in the comment header", hiding.file (1), refused, 0 },
        { "a mono link after a stereo one", joined ({ stereo.file (1), mono.file (2) }), refused, 0 },
        { "no Vorbis stream", notVorbis.file (1), refused, 0 },
        { "a WAV file", arvo::test::forgedWav (1, 8000, 16, 1600, 1600), Walker::Verdict::notOgg, 0 },
    };

    for (const auto& c : cases)
    {
        const auto walker = walked (c.bytes);
        EXPECT_EQ (walker.verdict, c.verdict) << c.name;
        EXPECT_EQ (walker.numLinks, c.numLinks) << c.name;
        if (c.verdict == sound)
        {
            EXPECT_EQ (walker.numChannels, 2) << c.name;
            EXPECT_EQ (walker.sampleRate, 44100) << c.name;
        }
    }
}

// The checksum is the one libogg writes: every page JUCE's writer made carries it.
TEST (OggVorbisPageWalker, ChecksumsMatchTheEncoders)
{
    const auto bytes = OggFile::written (0.5);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    int pages = 0;
    for (size_t pos = 0; pos + 27 <= bytes.getSize(); ++pages)
    {
        // A page is 27 fixed bytes, the last of which counts the segments, then one length byte
        // per segment, then the body. With two segments of 255 and 10 bytes that is 27 + 2 + 255 +
        // 10 = 294.
        size_t size = 27 + data[pos + 26];
        for (int i = 0; i < data[pos + 26]; ++i)
            size += data[pos + 27 + (size_t) i];
        juce::MemoryBlock page (data + pos, size);
        const auto stored = juce::ByteOrder::littleEndianInt (data + pos + 22);
        // The encoder computed the checksum with its own four bytes at zero, so the copy needs
        // them cleared; stored was read from the untouched data.
        std::memset (static_cast<char*> (page.getData()) + 22, 0, 4);
        EXPECT_EQ (Walker::pageChecksum (page.getData(), page.getSize()), stored) << pages;
        pos += size;
    }
    // Without this, a loop that never ran would pass.
    EXPECT_GT (pages, 2);
}

// Files of another encoder (SoX, over the system's libvorbis) at its lowest and highest
// qualities, at low and high rates and with up to six channels: every one passes whole.
TEST (OggVorbisPageWalker, TakesFilesOfEveryQualityRateAndLayout)
{
    juce::TemporaryFile holder (".ogg");
    const auto file = holder.getFile();
    struct Case
    {
        const char* quality;
        int rate, channels;
    };
    const Case cases[] = { { "-1", 8000, 1 }, { "3", 44100, 2 }, { "10", 48000, 2 }, { "6", 96000, 6 }, { "0", 22050, 1 } };

    for (const auto& c : cases)
    {
        // Removes the previous round's output, so the bytes loaded below come from this run of
        // sox.
        file.deleteFile();
        juce::ChildProcess sox;
        // The exit code is asked for after the process has finished within 60 seconds; the order
        // of the && terms ensures that.
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-q", "-n", "-r", juce::String (c.rate), "-c", juce::String (c.channels), "-C", c.quality,
                                                    file.getFullPathName(), "synth", "3", "pinknoise" })
                     && sox.waitForProcessToFinish (60000) && sox.getExitCode() == 0)
            << "SoX (scripts/setup.sh) writes Ogg Vorbis";
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        const auto walker = walked (bytes);
        EXPECT_EQ (walker.verdict, Walker::Verdict::sound) << c.quality << " " << c.rate;
        EXPECT_EQ (walker.numChannels, c.channels) << c.quality << " " << c.rate;
        EXPECT_EQ (walker.sampleRate, c.rate) << c.quality << " " << c.rate;
        // Ordinary files have to stay below 1/64 of the limit, so a limit lowered towards real
        // files fails here first.
        EXPECT_LT (walker.numCodebookEntries, Walker::maximumEntries / 64) << c.quality << " " << c.rate;
    }
}
