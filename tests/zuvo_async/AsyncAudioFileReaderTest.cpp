#include <zuvo_async/zuvo_async.h>

#include "BlockingFiles.h"
#include "ForgedAudioFiles.h"
#include "MpegAudioFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace
{
using Reader = zuvo::AsyncAudioFileReader;
constexpr double sampleRate = 44100.0;
constexpr int loaderBlockSize = 16384;

/** The value written at a sample: a ramp per channel, exact in 16 bits. */
float expectedSample (int channel, juce::int64 index)
{
    return (float) ((index % 512) - 256) / 512.0f * (channel == 0 ? 1.0f : -0.5f);
}

/** Audio files generated for the tests in a temporary folder of their own. */
class Fixtures
{
public:
    Fixtures() { folder.createDirectory(); }
    ~Fixtures() { folder.deleteRecursively(); }

    static Fixtures& get()
    {
        static Fixtures fixtures;
        return fixtures;
    }

    juce::File audio (const juce::String& extension, juce::int64 numSamples, int numChannels = 2)
    {
        const auto file = folder.getChildFile ("audio-" + juce::String (numSamples) + "-" + juce::String (numChannels) + "." + extension);

        if (file.existsAsFile())
            return file;

        std::unique_ptr<juce::AudioFormat> format;

        if (extension == "wav")
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::FlacAudioFormat>();

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 16, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer == nullptr)
            return {};

        stream.release();
        juce::AudioBuffer<float> chunk (numChannels, 4096);

        for (juce::int64 start = 0; start < numSamples; start += chunk.getNumSamples())
        {
            const auto count = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), numSamples - start);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < count; ++i)
                    chunk.setSample (c, i, expectedSample (c, start + i));

            writer->writeFromAudioSampleBuffer (chunk, 0, count);
        }

        return file;
    }

    juce::File textFileNamedWav()
    {
        const auto file = folder.getChildFile ("notes.wav");
        file.replaceWithText ("these are not samples");
        return file;
    }

    juce::File zeroByteWav()
    {
        const auto file = folder.getChildFile ("zero-bytes.wav");
        file.create();
        return file;
    }

    juce::File subFolder()
    {
        const auto sub = folder.getChildFile ("a folder.wav");
        sub.createDirectory();
        return sub;
    }

    juce::File missing() const { return folder.getChildFile ("missing.wav"); }

    /** Ogg Vorbis data in a WAV file's data chunk, under the WAV format tag that says so. */
    juce::File oggInWav()
    {
        juce::MemoryBlock ogg;
        {
            juce::OggVorbisAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (ogg, false), sampleRate, 1, 32, {}, 0));
            juce::AudioBuffer<float> audio (1, 44100);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, expectedSample (0, i));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4), out.writeInt ((int) (4 + 24 + 8 + ogg.getSize())), out.write ("WAVE", 4);
        out.write ("fmt ", 4), out.writeInt (16);
        out.writeShort ((short) 0x6750), out.writeShort (1), out.writeInt (44100), out.writeInt (16000), out.writeShort (1), out.writeShort (16);
        out.write ("data", 4), out.writeInt ((int) ogg.getSize());
        out << ogg;
        return withBytes ("ogg inside.wav", out.getMemoryBlock());
    }

    /** Two seconds of MPEG-1 layer III frames at 44.1 kHz in joint stereo, one of them coded in
        intensity stereo, which JUCE's decoder cannot take within its buffers. */
    juce::File intensityStereoMp3()
    {
        using namespace arvo::test;
        const auto joint = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 1, 2), intensity = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 1, 3);
        return withBytes ("intensity.mp3", joined ({ mpegFrames (joint, 40, 1), mpegFrames (intensity, 1, 2), mpegFrames (joint, 36, 3) }));
    }

    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    const juce::File& getFolder() const { return folder; }

private:
    // The process id keeps test programs that ctest starts at the same moment from choosing the
    // same folder before either has created it (and one deleting the other's files).
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("arvo-reader-tests-" + juce::String ((juce::int64) ::getpid()), {}, false) };
};

/** A one-shot gate a block callback can wait at. */
class Gate
{
public:
    void open()
    {
        const std::lock_guard<std::mutex> l (mutex);
        isOpen = true;
        changed.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> l (mutex);
        changed.wait (l, [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
};

struct Block
{
    int index, numBlocks, numSamples, numChannels;
    bool samplesMatch;
};

/** Callbacks that behave like the reference-track loader's and record what they see. */
struct Recorder
{
    explicit Recorder (Reader& r) : reader (r)
    {
        reader.prepareCallback = [this] (const juce::File&, float rate, const juce::AudioChannelSet& layout, const juce::AudioFormatReader& source)
        {
            ++prepareCalls;
            {
                const std::lock_guard<std::mutex> l (mutex);
                threads.insert (std::this_thread::get_id());
            }
            EXPECT_EQ (rate, (float) sampleRate);
            EXPECT_EQ (layout.size(), (int) source.numChannels);
            return (double) source.lengthInSamples / rate < 10.0 ? 16 : 0;
        };

        reader.blockCallback = [this] (juce::dsp::AudioBlock<float> block, const juce::File&, int index, int numBlocks)
        {
            {
                const std::lock_guard<std::mutex> l (mutex);
                bool match = true;

                for (size_t c = 0; c < block.getNumChannels(); ++c)
                    for (size_t i = 0; i < block.getNumSamples(); i += 97)
                        match = match && std::abs (block.getSample ((int) c, (int) i) - expectedSample ((int) c, (juce::int64) index * loaderBlockSize + (juce::int64) i)) < 1.0e-4f;

                blocks.push_back ({ index, numBlocks, (int) block.getNumSamples(), (int) block.getNumChannels(), match });
                threads.insert (std::this_thread::get_id());
            }

            return onBlock ? onBlock (index) : 0;
        };

        reader.stoppedCallback = [this] (const juce::File&, int code)
        {
            const std::lock_guard<std::mutex> l (mutex);
            stopped.push_back (code);
            threads.insert (std::this_thread::get_id());
        };
    }

    std::vector<Block> blocksSeen()
    {
        const std::lock_guard<std::mutex> l (mutex);
        return blocks;
    }

    std::vector<int> stoppedCodes()
    {
        const std::lock_guard<std::mutex> l (mutex);
        return stopped;
    }

    std::multiset<int> stoppedCodeSet()
    {
        const auto codes = stoppedCodes();
        return { codes.begin(), codes.end() };
    }

    Reader& reader;
    std::atomic<int> prepareCalls { 0 };
    std::function<int (int)> onBlock;
    std::mutex mutex;
    std::vector<Block> blocks;
    std::vector<int> stopped;
    std::set<std::thread::id> threads;
};

bool isReady (std::future<Reader::Result>& future)
{
    return future.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

Reader::Result waitFor (std::future<Reader::Result>& future)
{
    EXPECT_EQ (future.wait_for (std::chrono::seconds (60)), std::future_status::ready);
    return future.get();
}

//==============================================================================
class ReaderOnGeneratedFiles : public ::testing::TestWithParam<const char*> {};

TEST_P (ReaderOnGeneratedFiles, TwelveSecondsAreDecodedInLoaderBlocks)
{
    const auto file = Fixtures::get().audio (GetParam(), (juce::int64) (12.0 * sampleRate));
    Reader reader;
    Recorder recorder (reader);

    auto future = reader.processFile (file, loaderBlockSize);
    const auto result = waitFor (future);
    EXPECT_EQ (result.code, 0);
    EXPECT_EQ (result.path, file.getFullPathName());
    EXPECT_FALSE (reader.isReading (Reader::getPathHash (file)));

    const auto blocks = recorder.blocksSeen();
    ASSERT_EQ (blocks.size(), 33u);
    int total = 0;

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ (blocks[i].index, (int) i);
        EXPECT_EQ (blocks[i].numBlocks, 33);
        EXPECT_EQ (blocks[i].numChannels, 2);
        EXPECT_TRUE (blocks[i].samplesMatch) << "block " << i;
        total += blocks[i].numSamples;
    }

    EXPECT_EQ (blocks.back().numSamples, 529200 - 32 * loaderBlockSize);
    EXPECT_EQ (total, 529200);
    EXPECT_EQ (recorder.stoppedCodes(), std::vector<int> { 0 });
    EXPECT_EQ (recorder.threads.count (std::this_thread::get_id()), 0u) << "decoding happens on another thread";
}

TEST_P (ReaderOnGeneratedFiles, ShortFileIsRefusedByThePrepareStep)
{
    const auto file = Fixtures::get().audio (GetParam(), (juce::int64) (9.9 * sampleRate));
    Reader reader;
    Recorder recorder (reader);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        auto future = reader.processFile (file, loaderBlockSize);
        EXPECT_EQ (waitFor (future).code, 16);
        EXPECT_EQ (reader.getNumRunningReads(), 0) << "nothing stays behind, so it can be offered again";
    }

    EXPECT_EQ (recorder.prepareCalls.load(), 2);
    EXPECT_TRUE (recorder.blocksSeen().empty());
    EXPECT_EQ (recorder.stoppedCodes(), (std::vector<int> { 16, 16 }));
    EXPECT_EQ (recorder.threads.count (std::this_thread::get_id()), 0u) << "the file is opened and prepared on the read thread";
}

INSTANTIATE_TEST_SUITE_P (Formats, ReaderOnGeneratedFiles, ::testing::Values ("wav", "flac"));

//==============================================================================
TEST (AsyncAudioFileReader, BlockBoundaries)
{
    struct Case { juce::int64 length; int blockSize; std::vector<int> sizes; };
    const Case cases[] = {
        { 2 * loaderBlockSize,     loaderBlockSize, { loaderBlockSize, loaderBlockSize } },
        { 2 * loaderBlockSize + 1, loaderBlockSize, { loaderBlockSize, loaderBlockSize, 1 } },
        { 1000,                    0,               { 1000 } },
    };

    for (const auto& c : cases)
    {
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [] (auto&&...) { return 0; };
        auto future = reader.processFile (Fixtures::get().audio ("wav", c.length, 1), c.blockSize);
        EXPECT_EQ (waitFor (future).code, 0);

        std::vector<int> sizes;

        for (const auto& b : recorder.blocksSeen())
        {
            sizes.push_back (b.numSamples);
            EXPECT_EQ (b.numBlocks, (int) c.sizes.size());
            EXPECT_EQ (b.numChannels, 1);
        }

        EXPECT_EQ (sizes, c.sizes) << c.length << " samples in blocks of " << c.blockSize;
    }
}

TEST (AsyncAudioFileReader, RefusalsAreResultCodes)
{
    auto& fixtures = Fixtures::get();
    const std::pair<juce::File, int> cases[] = {
        { fixtures.subFolder(), 1 },
        { fixtures.missing(), 2 },
        { fixtures.textFileNamedWav(), 3 },
        { fixtures.zeroByteWav(), 3 },
        { fixtures.audio ("wav", 0), 4 },
        { fixtures.oggInWav(), 3 }, // JUCE would hand the whole file to its Ogg Vorbis reader
        { fixtures.intensityStereoMp3(), 3 },
        { fixtures.withBytes ("notes.mp3", juce::MemoryBlock ("these are not frames", 20)), 3 },
    };

    Reader reader;
    Recorder recorder (reader);

    // Only an empty path is refused by its name alone; everything else is found on the read thread.
    auto empty = reader.processFile (juce::File(), loaderBlockSize);
    ASSERT_TRUE (isReady (empty));
    EXPECT_EQ (empty.get().code, 1);

    std::multiset<int> expected;
    for (const auto& [file, code] : cases)
    {
        auto future = reader.processFile (file, loaderBlockSize);
        const auto result = waitFor (future);
        EXPECT_EQ (result.code, code) << file.getFullPathName();
        EXPECT_EQ (result.path, file.getFullPathName());
        expected.insert (code);
    }

    EXPECT_EQ (recorder.prepareCalls.load(), 0);
    EXPECT_EQ (recorder.stoppedCodeSet(), expected) << "every queued file ends in the stopped callback";
    EXPECT_EQ (reader.getNumRunningReads(), 0);
}

// Sample depths JUCE's decoders do not turn into samples, and frames wider than its PCM readers
// can step through, are refused before the prepare step; every depth they decode reaches it.
TEST (AsyncAudioFileReader, OnlyDepthsAndFramesTheDecodersTakeArePrepared)
{
    auto& fixtures = Fixtures::get();
    Reader reader;
    Recorder recorder (reader);
    std::atomic<int> prepared { 0 };
    reader.prepareCallback = [&] (auto&&...) { ++prepared; return 16; };

    // A FLAC file whose stream header claims 1 bit per sample and 1.9 billion samples at 1544 Hz.
    juce::MemoryBlock flac;
    fixtures.audio ("flac", 20000, 1).loadFileAsData (flac);
    const auto oneBitFlac = fixtures.withBytes ("one bit.flac", arvo::test::withFlacStreamInfo (flac, 1, 1544, 1900000000));

    struct Case
    {
        juce::File file;
        bool decodes;
    };
    std::vector<Case> cases {
        { oneBitFlac, false },
        { fixtures.withBytes ("four bits.flac", arvo::test::withFlacStreamInfo (flac, 4, 44100, 20000)), true },
        { fixtures.withBytes ("6000 channels.wav", arvo::test::forgedWav (6000, 48000, 8, 6000u * 48000u, 2 * 6000)), false },
        { fixtures.withBytes ("5760 bytes a frame.wav", arvo::test::forgedWav (2880, 48000, 16, 5760u * 100u, 5760)), true },
        { fixtures.withBytes ("32-bit float.wav", arvo::test::forgedWav (1, 48000, 32, 4000, 4000, {}, true)), true },
    };
    for (int bits : { 8, 16, 24, 32 })
    {
        cases.push_back ({ fixtures.withBytes (juce::String (bits) + ".wav", arvo::test::forgedWav (2, 48000, bits, 4000u * (juce::uint32) bits, 4000 * bits)), true });
        cases.push_back ({ fixtures.withBytes (juce::String (bits) + ".aif", arvo::test::forgedAiff (2, 48000.0, bits, 1000, 1000 * bits / 4)), true });
    }
    for (const auto& forged : arvo::test::forgedHeaders())
        if (juce::String (forged.name).contains ("-bit") && ! juce::String (forged.name).contains ("channels"))
            cases.push_back ({ fixtures.withBytes (juce::String (forged.name) + forged.extension, forged.bytes), false });

    for (const auto& c : cases)
    {
        prepared = 0;
        auto future = reader.processFile (c.file, loaderBlockSize);
        EXPECT_EQ (waitFor (future).code, c.decodes ? 16 : 3) << c.file.getFileName();
        EXPECT_EQ (prepared.load(), c.decodes ? 1 : 0) << c.file.getFileName();
    }
    EXPECT_TRUE (recorder.blocksSeen().empty());
}

// An MP3 file's length is the samples its frames hold, whatever its version and layer (JUCE's
// decoder counts 1152 a frame, twice what a layer III frame of the lower frequencies holds), and
// all of it is decoded: files LAME encodes at each version's rates (their length is the samples
// they were given, the encoder's delay and its last frame's padding), and frames made by hand of
// layers I and II and of silence behind a table of contents that claims two billion frames.
TEST (AsyncAudioFileReader, Mp3FilesAreReadToTheSamplesTheirFramesHold)
{
    using namespace arvo::test;
    auto& fixtures = Fixtures::get();
    constexpr double seconds = 6.0;
    const auto source = fixtures.audio ("wav", (juce::int64) (seconds * sampleRate));

    struct Case
    {
        juce::String name;
        juce::File file;
        int rate, channels;
        juce::int64 length; // exactly, or for an encoder's file the samples it was given
        bool exact, silent = false;
    };
    std::vector<Case> cases;
    struct Encoding
    {
        const char* name;
        juce::StringArray options;
        int rate, channels;
    };
    const Encoding encodings[] = {
        { "MPEG-1 joint stereo", { "-b", "128" }, 44100, 2 },
        { "MPEG-1 mono", { "-m", "m", "-b", "96" }, 44100, 1 },
        { "MPEG-2", { "--resample", "22.05", "-b", "64" }, 22050, 2 },
        { "MPEG-2.5", { "--resample", "11.025", "-b", "32" }, 11025, 2 },
    };
    for (const auto& encoding : encodings)
    {
        const auto file = fixtures.getFolder().getChildFile (juce::String (encoding.name) + ".mp3");
        ASSERT_TRUE (encodeWithLame (source, file, encoding.options)) << "LAME (scripts/setup.sh) encodes " << encoding.name;
        cases.push_back ({ encoding.name, file, encoding.rate, encoding.channels, (juce::int64) (seconds * encoding.rate), false });
    }
    const auto layer3 = mpegHeader (MpegVersion::mpeg1, 3, 9, 0, 0);
    cases.push_back ({ "layer I", fixtures.withBytes ("layer I.mp3", mpegFrames (mpegHeader (MpegVersion::mpeg1, 1, 8, 1, 0), 500, 4)), 48000, 2, 500 * 384, true });
    cases.push_back ({ "layer II", fixtures.withBytes ("layer II.mp3", mpegFrames (mpegHeader (MpegVersion::mpeg2, 2, 8, 1, 3), 300, 5)), 24000, 1, 300 * 1152, true });
    cases.push_back ({ "behind a Xing table", fixtures.withBytes ("xing.mp3", joined ({ xingFrame (layer3, 0x7fffffff), mpegFrames (layer3, 300) })),
                       44100, 2, 300 * 1152, true, true });

    Reader reader;
    int rate = 0, channels = 0;
    juce::int64 length = 0, delivered = 0;
    float peak = 0.0f;
    reader.prepareCallback = [&] (const juce::File&, float r, const juce::AudioChannelSet& layout, const juce::AudioFormatReader& source)
    {
        rate = (int) r, channels = layout.size(), length = source.lengthInSamples;
        return 0;
    };
    reader.blockCallback = [&] (juce::dsp::AudioBlock<float> block, const juce::File&, int, int)
    {
        delivered += (juce::int64) block.getNumSamples();
        for (size_t c = 0; c < block.getNumChannels(); ++c)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                peak = std::max (peak, std::abs (block.getSample ((int) c, (int) i)));
        return 0;
    };

    for (const auto& c : cases)
    {
        delivered = 0, peak = 0.0f;
        auto future = reader.processFile (c.file, loaderBlockSize);
        ASSERT_EQ (waitFor (future).code, 0) << c.name;
        EXPECT_EQ (rate, c.rate) << c.name;
        EXPECT_EQ (channels, c.channels) << c.name;
        if (c.exact)
            EXPECT_EQ (length, c.length) << c.name;
        else
            EXPECT_TRUE (length >= c.length && length < c.length + 3 * 1152) << c.name << ": " << length << " samples";
        EXPECT_EQ (delivered, length) << c.name;
        EXPECT_EQ (peak > 0.1f, ! c.silent) << c.name;
    }
}

// JUCE's decoder is given the frames alone: a file whose frames sit behind and before tags and
// around junk that holds frame headers of its own (which the decoder, searching for its next
// frame, would take and decode) decodes to the very samples of its frames on their own.
TEST (AsyncAudioFileReader, Mp3FramesBetweenTagsAndJunkDecodeAsTheirFramesAlone)
{
    using namespace arvo::test;
    const auto header = mpegHeader (MpegVersion::mpeg1, 2, 8, 0, 0);
    const auto first = mpegFrames (header, 200, 21), second = mpegFrames (header, 200, 22);

    // Noise with a lone frame header every hundred bytes (no frame follows one where its length
    // says), none where the frames before it end.
    juce::MemoryBlock junk (3000, true);
    juce::Random random (23);
    for (size_t at = 0; at < junk.getSize(); ++at)
        static_cast<juce::uint8*> (junk.getData())[at] = (juce::uint8) random.nextInt (255); // no 0xff: no sync word
    for (size_t at = 50; at + 4 < junk.getSize(); at += 100)
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (junk.getData())[at + (size_t) i] = (juce::uint8) (header >> (24 - 8 * i));

    const auto file = Fixtures::get().withBytes ("between tags.mp3", joined ({ id3v2Tag ("Title", 400), first, junk, second, apeTag(), id3v1Tag ("Title") }));
    const auto alone = joined ({ first, second });

    juce::AudioBuffer<float> expected;
    {
        juce::MP3AudioFormat mp3;
        std::unique_ptr<juce::AudioFormatReader> decoder (mp3.createReaderFor (new juce::MemoryInputStream (alone, false), true));
        ASSERT_NE (decoder, nullptr);
        expected.setSize ((int) decoder->numChannels, 400 * 1152);
        decoder->read (&expected, 0, expected.getNumSamples(), 0, true, true);
    }

    Reader reader;
    juce::AudioBuffer<float> decoded (2, 400 * 1152);
    decoded.clear();
    juce::int64 delivered = 0;
    reader.prepareCallback = [] (const juce::File&, float, const juce::AudioChannelSet&, const juce::AudioFormatReader&) { return 0; };
    reader.blockCallback = [&] (juce::dsp::AudioBlock<float> block, const juce::File&, int, int)
    {
        for (size_t c = 0; c < block.getNumChannels() && c < 2; ++c)
            for (size_t i = 0; i < block.getNumSamples() && delivered + (juce::int64) i < decoded.getNumSamples(); ++i)
                decoded.setSample ((int) c, (int) (delivered + (juce::int64) i), block.getSample ((int) c, (int) i));
        delivered += (juce::int64) block.getNumSamples();
        return 0;
    };

    auto future = reader.processFile (file, loaderBlockSize);
    ASSERT_EQ (waitFor (future).code, 0);
    ASSERT_EQ (delivered, 400 * 1152);
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.1f);

    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            differing += decoded.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// A file rewritten in place between its vetting and its decoding (a program bouncing to the same
// path) gives the decoder no frame that was not vetted: a frame changed into one the decoder
// cannot take ends the decode with 3, at the open or in the middle; the same bytes written again
// read as before. The decoder process's own decode runs here, so the file can be rewritten in
// the moment between the two.
TEST (AsyncAudioFileReader, Mp3FramesChangedAfterTheirVettingAreRefused)
{
    using namespace arvo::test;
    auto& fixtures = Fixtures::get();
    const auto encoded = fixtures.getFolder().getChildFile ("joint stereo.mp3");
    ASSERT_TRUE (encodeWithLame (fixtures.audio ("wav", (juce::int64) (12.0 * sampleRate)), encoded, { "-m", "j" })) << "LAME (scripts/setup.sh)";
    juce::MemoryBlock vetted;
    encoded.loadFileAsData (vetted);
    const auto frames = [&]
    {
        juce::MemoryInputStream in (vetted, false);
        return zuvo::Mp3FrameTable::scan (in, Reader::maximumLengthInSamples);
    }();
    ASSERT_EQ (frames.spans.size(), 1u);

    const auto withIntensityStereoAt = [&] (int frame)
    {
        auto bytes = vetted;
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        auto position = (size_t) frames.spans[0].start;
        for (int i = 0; i < frame; ++i)
            position += (size_t) zuvo::Mp3FrameTable::getFrameBytes (juce::ByteOrder::bigEndianInt (data + position));
        data[position + 3] = (juce::uint8) ((data[position + 3] & 0x0f) | 0x50);
        return bytes;
    };
    const auto numBlocks = (int) ((frames.numFrames * 1152 + loaderBlockSize - 1) / loaderBlockSize);

    struct Case
    {
        const char* name;
        juce::MemoryBlock rewritten;
        int code;
    };
    const Case cases[] = {
        { "the same bytes again", vetted, 0 },
        { "the first frame changed", withIntensityStereoAt (0), 3 },
        { "a frame in the middle changed", withIntensityStereoAt (400), 3 },
    };

    struct RewritingSink : zuvo::AudioFileDecoder::Sink
    {
        RewritingSink (const juce::File& f, const juce::MemoryBlock& b) : file (f), bytes (b) {}

        void vetted() override
        {
            ++rewrites;
            juce::FileOutputStream out (file);
            out.setPosition (0);
            out.write (bytes.getData(), bytes.getSize());
        }
        int opened (const juce::AudioFormatReader&) override { return 0; }
        int block (const juce::AudioBuffer<float>&, int, int, int) override { ++blocks; return 0; }

        const juce::File& file;
        const juce::MemoryBlock& bytes;
        int rewrites = 0, blocks = 0;
    };

    for (const auto& c : cases)
    {
        const auto file = fixtures.withBytes ("rewritten.mp3", vetted);
        RewritingSink sink (file, c.rewritten);
        // Each open reads the file's bytes as they are on disk at that moment, as the decoder
        // process's own input does.
        const auto code = zuvo::AudioFileDecoder::decode (file, [&] { return file.createInputStream(); }, loaderBlockSize, sink);
        EXPECT_EQ (code, c.code) << c.name;
        EXPECT_EQ (sink.rewrites, 1) << c.name;
        if (c.code == 0)
            EXPECT_EQ (sink.blocks, numBlocks) << c.name;
        else
            EXPECT_LE (sink.blocks, 400 * 1152 / loaderBlockSize + 1) << c.name;
    }
}

/** Twelve seconds of a tone written by JUCE's own writer, with the bytes first replaced by
    second wherever they occur (same length, so every chunk keeps its size). */
juce::MemoryBlock writtenWith (juce::AudioFormat& format, const juce::StringPairArray& metadata, const std::string& first, const std::string& second)
{
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate, 2, 16, metadata, 0));
        EXPECT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (2, (int) (12.0 * sampleRate));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, 0.25f * std::sin ((float) i * 0.05f));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    EXPECT_EQ (first.size(), second.size());
    auto* data = static_cast<char*> (bytes.getData());
    const std::string_view all (data, bytes.getSize());
    int replaced = 0;
    for (auto at = all.find (first); at != std::string_view::npos; at = all.find (first, at + 1), ++replaced)
        std::memcpy (data + at, second.data(), second.size());
    EXPECT_GT (replaced, 0) << "nothing to replace";
    return bytes;
}

// What a file says about itself beside its samples never fails its read: a title in an 8-bit
// code page is read as Latin-1, and an AIFF frame count past what 31 bits hold (0xFFFFFFFF)
// reads the frames the sound data holds.
TEST (AsyncAudioFileReader, TitlesAndCountsFromOtherToolsNeverFailARead)
{
    auto& fixtures = Fixtures::get();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const juce::String cafe (juce::CharPointer_UTF8 ("Caf\xc3\xa9"));
    const auto titled = [&] (const char* key)
    {
        juce::StringPairArray metadata;
        metadata.set (key, cafe);
        return metadata;
    };
    // The frame count sits after the channel count in AIFF's format chunk.
    const auto frames = (juce::uint32) (12.0 * sampleRate);
    const std::string commWithFrames = std::string ("COMM\0\0\0\x12\0\x02", 10)
                                       + std::string { (char) (frames >> 24), (char) (frames >> 16), (char) (frames >> 8), (char) frames };
    auto withAllFrames = commWithFrames;
    withAllFrames.replace (10, 4, "\xff\xff\xff\xff");

    struct Case
    {
        const char* name;
        juce::File file;
        const char* key;
    };
    const Case cases[] = {
        { "broadcast description in Latin-1", fixtures.withBytes ("latin1 bext.wav", writtenWith (wav, titled ("bwav description"), "Caf\xc3\xa9", std::string ("Caf\xe9\0", 5))), "bwav description" },
        { "RIFF title in Latin-1", fixtures.withBytes ("latin1 inam.wav", writtenWith (wav, titled ("INAM"), "Caf\xc3\xa9", std::string ("Caf\xe9\0", 5))), "INAM" },
        { "AIFF counting 0xFFFFFFFF frames", fixtures.withBytes ("all frames.aif", writtenWith (aiff, {}, commWithFrames, withAllFrames)), nullptr },
    };

    for (const auto& c : cases)
    {
        Reader reader;
        Recorder recorder (reader);
        juce::String title;
        juce::int64 length = -1;
        reader.prepareCallback = [&] (const juce::File&, float, const juce::AudioChannelSet&, const juce::AudioFormatReader& source)
        {
            title = c.key != nullptr ? source.metadataValues[c.key] : juce::String();
            length = source.lengthInSamples;
            return 0;
        };
        auto future = reader.processFile (c.file, loaderBlockSize);
        EXPECT_EQ (waitFor (future).code, Reader::success) << c.name;
        EXPECT_EQ (length, (juce::int64) (12.0 * sampleRate)) << c.name;
        if (c.key != nullptr)
            EXPECT_EQ (title, cafe) << c.name;
        EXPECT_EQ ((int) recorder.blocksSeen().size(), (int) ((12.0 * sampleRate + loaderBlockSize - 1) / loaderBlockSize)) << c.name;
    }
}

TEST (AsyncAudioFileReader, SecondOfferWhileReadingAndCancellation)
{
    const auto file = Fixtures::get().audio ("flac", (juce::int64) (12.0 * sampleRate));
    const auto hash = Reader::getPathHash (file);
    Reader reader;
    Recorder recorder (reader);
    Gate entered, release;
    recorder.onBlock = [&] (int index)
    {
        if (index == 0)
        {
            entered.open();
            release.wait();
        }

        return 0;
    };

    auto future = reader.processFile (file, loaderBlockSize);
    entered.wait();
    EXPECT_TRUE (reader.isReading (hash));

    auto second = reader.processFile (file, loaderBlockSize);
    ASSERT_TRUE (isReady (second)) << "refused by its path alone";
    EXPECT_EQ (second.get().code, 7);
    EXPECT_EQ (recorder.prepareCalls.load(), 1);

    EXPECT_TRUE (reader.cancel (hash));
    release.open();

    EXPECT_EQ (waitFor (future).code, 8);
    EXPECT_EQ (recorder.blocksSeen().size(), 1u) << "the block in progress completes, no further one starts";
    EXPECT_EQ (recorder.stoppedCodes(), std::vector<int> { 8 });
    EXPECT_FALSE (reader.cancel (hash));
}

TEST (AsyncAudioFileReader, BlockCallbackStopsTheReadWithItsCodeOrAReadError)
{
    const auto file = Fixtures::get().audio ("wav", 4 * loaderBlockSize);

    for (const bool raise : { false, true })
    {
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [] (auto&&...) { return 0; };
        recorder.onBlock = [raise] (int index)
        {
            if (index == 1 && raise)
                throw std::runtime_error ("analysis failed");

            return index == 1 ? 42 : 0;
        };

        auto future = reader.processFile (file, loaderBlockSize);
        const int expected = raise ? 6 : 42;
        EXPECT_EQ (waitFor (future).code, expected);
        EXPECT_EQ (recorder.blocksSeen().size(), 2u);
        EXPECT_EQ (recorder.stoppedCodes(), std::vector<int> { expected });
        EXPECT_EQ (reader.getNumRunningReads(), 0);
    }
}

TEST (AsyncAudioFileReader, SeveralFilesAreReadAtOnceOnThreadsOfTheirOwn)
{
    if (Reader::getMaximumParallelReads() < 2)
        GTEST_SKIP() << "one file at a time on this machine";

    Reader reader;
    Recorder recorder (reader);
    reader.prepareCallback = [] (auto&&...) { return 0; };
    std::atomic<int> waiting { 0 };
    Gate release;
    recorder.onBlock = [&] (int index)
    {
        if (index == 0)
        {
            ++waiting;
            release.wait();
        }

        return 0;
    };

    auto a = reader.processFile (Fixtures::get().audio ("wav", 3 * loaderBlockSize), loaderBlockSize);
    auto b = reader.processFile (Fixtures::get().audio ("flac", 3 * loaderBlockSize), loaderBlockSize);

    // Both reads sit in their first block at the same time, so they run on two threads.
    while (waiting.load() < 2)
        std::this_thread::yield();

    EXPECT_EQ (reader.getNumRunningReads(), 2);
    release.open();
    EXPECT_EQ (waitFor (a).code, 0);
    EXPECT_EQ (waitFor (b).code, 0);
    EXPECT_EQ (recorder.threads.size(), 2u);
    EXPECT_EQ (recorder.threads.count (std::this_thread::get_id()), 0u);
}

TEST (AsyncAudioFileReader, DestructionDuringDecodingStopsTheReads)
{
    auto reader = std::make_unique<Reader>();
    Recorder recorder (*reader);
    reader->prepareCallback = [] (auto&&...) { return 0; };
    std::atomic<int> waiting { 0 };
    Gate release;
    recorder.onBlock = [&] (int index)
    {
        if (index == 1)
        {
            ++waiting;
            release.wait();
        }

        return 0;
    };

    // The first future is dropped at once: that must neither block here nor stop the read.
    reader->processFile (Fixtures::get().audio ("wav", (juce::int64) (12.0 * sampleRate)), loaderBlockSize);
    auto kept = reader->processFile (Fixtures::get().audio ("flac", (juce::int64) (12.0 * sampleRate)), loaderBlockSize);

    while (waiting.load() < 2)
        std::this_thread::yield();

    // The blocks in progress complete once released; the destructor waits for that, and no
    // callback runs after it.
    std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (20)); release.open(); });
    reader.reset();
    releaser.join();

    EXPECT_EQ (waitFor (kept).code, 8);
    EXPECT_TRUE (recorder.stoppedCodes().empty());
    EXPECT_EQ (recorder.blocksSeen().size(), 4u);
}

TEST (AsyncAudioFileReader, DestructionWhileFinishingOnItsOwn)
{
    for (int round = 0; round < 20; ++round)
    {
        auto reader = std::make_unique<Reader>();
        Recorder recorder (*reader);
        reader->prepareCallback = [] (auto&&...) { return 0; };
        auto future = reader->processFile (Fixtures::get().audio ("wav", 2 * loaderBlockSize + 1, 1), 1024);
        reader.reset();

        const auto code = waitFor (future).code;
        EXPECT_TRUE (code == 0 || code == 8) << code;
        // A read that ended before the destructor reported it; one the destructor stopped did not.
        const auto stopped = recorder.stoppedCodes();
        EXPECT_TRUE (stopped.empty() || (stopped == std::vector<int> { 0 } && code == 0)) << code;
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
 #else
constexpr bool sanitized = false;
 #endif
#else
constexpr bool sanitized = false;
#endif

/** Names another decoder for the reader while it lives. */
struct DecoderLocation
{
    explicit DecoderLocation (const std::string& path) : previous (Reader::getDecoderLocation().getFullPathName().toStdString())
    {
        Reader::setDecoderLocation (path);
    }
    ~DecoderLocation() { Reader::setDecoderLocation (previous); }
    const std::string previous;
};

// Closing never waits for a file: a decoder blocked opening it (a pipe here, a stalled network
// share in the field) is killed and reaped, the read ends as cancelled, and nobody is called.
TEST (AsyncAudioFileReader, DestructionWhileDecodersAreStuckOpeningFiles)
{
    std::vector<std::unique_ptr<arvo::test::NamedPipe>> pipes;
    for (int i = 0; i < Reader::getMaximumParallelReads(); ++i)
    {
        pipes.push_back (std::make_unique<arvo::test::NamedPipe> (Fixtures::get().getFolder().getChildFile ("pipe" + juce::String (i) + ".wav")));
        ASSERT_TRUE (pipes.back()->exists());
    }

    auto reader = std::make_unique<Reader>();
    Recorder recorder (*reader);
    std::vector<std::future<Reader::Result>> futures;
    for (auto& pipe : pipes)
        futures.push_back (reader->processFile (pipe->file, loaderBlockSize));
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return arvo::test::numChildrenWaitingToOpenAPipe() == (int) pipes.size(); }, 30000));

    // Were the destructor to wait for an open, the watchdog would have to let a pipe go.
    std::atomic<bool> destroyed { false }, watchdogReleased { false };
    std::thread watchdog ([&]
    {
        for (int i = 0; i < 30000 && ! destroyed; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (! destroyed)
            for (auto& pipe : pipes)
                watchdogReleased = pipe->release() || watchdogReleased;
    });
    reader.reset();
    destroyed = true;
    watchdog.join();
    EXPECT_FALSE (watchdogReleased) << "the destructor waited for a file";
    EXPECT_EQ (arvo::test::numChildProcesses(), 0) << "every decoder was reaped";

    for (auto& future : futures)
    {
        ASSERT_TRUE (isReady (future));
        EXPECT_EQ (future.get().code, 8);
    }
    EXPECT_EQ (recorder.prepareCalls.load(), 0);
    EXPECT_TRUE (recorder.stoppedCodes().empty());
    EXPECT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numThreadsNamed (zuvo::AsyncAudioFileReader::threadName) == 0; }, 30000));
}

// A cancel reaches a decoder stuck in its open at once; the reader's wait for a silent decoder
// ends the others, and a valid file given after them is read.
TEST (AsyncAudioFileReader, StuckFilesAreEndedAndAValidFileAfterThemLoads)
{
    const auto slots = Reader::getMaximumParallelReads();
    std::vector<std::unique_ptr<arvo::test::NamedPipe>> pipes;
    for (int i = 0; i < std::max (4, slots); ++i)
        pipes.push_back (std::make_unique<arvo::test::NamedPipe> (Fixtures::get().getFolder().getChildFile ("stuck" + juce::String (i) + ".wav")));

    Reader reader;
    Recorder recorder (reader);
    reader.prepareCallback = [] (auto&&...) { return 0; };
    std::vector<std::future<Reader::Result>> stuck;
    for (auto& pipe : pipes)
        stuck.push_back (reader.processFile (pipe->file, loaderBlockSize));
    auto valid = reader.processFile (Fixtures::get().audio ("flac", (juce::int64) (12.0 * sampleRate)), loaderBlockSize);

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return arvo::test::numChildrenWaitingToOpenAPipe() == slots; }, 30000));
    EXPECT_TRUE (reader.cancel (Reader::getPathHash (pipes.front()->file)));
    EXPECT_EQ (waitFor (stuck.front()).code, 8);

    EXPECT_EQ (waitFor (valid).code, 0);
    for (size_t i = 1; i < stuck.size(); ++i)
        EXPECT_EQ (waitFor (stuck[i]).code, Reader::decoderTimedOut);
    EXPECT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numChildProcesses() == 0; }, 30000));
}

// Whatever becomes of the decoder, the file is refused with the code of what happened, and this
// process goes on.
TEST (AsyncAudioFileReader, BrokenDecodersRefuseTheFileWithTheirCode)
{
    const auto source = Fixtures::get().audio ("wav", (juce::int64) (12.0 * sampleRate));
    const auto named = [&] (const juce::String& name)
    {
        const auto file = Fixtures::get().getFolder().getChildFile (name + ".wav");
        source.copyFileTo (file);
        return file;
    };

    {
        const DecoderLocation fake (ARVO_FAKE_DECODER_PATH);
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [] (auto&&...) { return 0; };

        const std::pair<const char*, int> cases[] = {
            { "garbage", Reader::decoderGarbled },   { "toomany", Reader::decoderGarbled }, { "crash", Reader::decoderCrashed },
            { "quits", Reader::decoderCrashed },     { "silent", Reader::decoderTimedOut },
            // Bytes that never complete a message are no progress.
            { "trickle", Reader::decoderTimedOut },
            // An end is its four-byte code, nothing shorter or longer.
            { "shortend", Reader::decoderGarbled },  { "longend", Reader::decoderGarbled },
            // A refusal the decoder can only make once it is decoding reaches the user as itself.
            { "refusesafter", Reader::unsupportedFormat },
        };
        std::vector<std::future<Reader::Result>> futures;
        for (const auto& [name, code] : cases)
            futures.push_back (reader.processFile (named (name), loaderBlockSize));
        for (size_t i = 0; i < futures.size(); ++i)
            EXPECT_EQ (waitFor (futures[i]).code, cases[i].second) << cases[i].first;
        EXPECT_EQ (reader.getNumRunningReads(), 0);
    }

    // A decoder that keeps making progress, but slower than any file could need, is ended by
    // the bound on a read's whole time.
    {
        const DecoderLocation fake (ARVO_FAKE_DECODER_PATH);
        Reader::setMaximumReadDuration (std::chrono::seconds (2));
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [] (auto&&...) { return 0; };
        auto future = reader.processFile (named ("drip"), loaderBlockSize);
        EXPECT_EQ (waitFor (future).code, Reader::decoderLimit);
        Reader::setMaximumReadDuration (std::chrono::milliseconds (0));
    }
    EXPECT_EQ (Reader::getMaximumReadDuration(), std::chrono::milliseconds (Reader::maximumReadDuration));

    // A decoder that is not there, or is no program.
    for (const auto& location : { Fixtures::get().getFolder().getChildFile ("no decoder"), Fixtures::get().textFileNamedWav() })
    {
        const DecoderLocation missing (location.getFullPathName().toStdString());
        Reader reader;
        Recorder recorder (reader);
        auto future = reader.processFile (source, loaderBlockSize);
        EXPECT_EQ (waitFor (future).code, Reader::decoderUnavailable) << location.getFullPathName();
        EXPECT_EQ (recorder.prepareCalls.load(), 0);
    }

    // The real decoder, killed in the middle of the read: by a signal of its own, or by the
    // kernel (as its limits and an out-of-memory kill end it).
    for (const auto& [signal, code] : { std::pair<int, int> { SIGSEGV, Reader::decoderCrashed }, { SIGKILL, Reader::decoderLimit } })
    {
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [] (auto&&...) { return 0; };
        Gate entered, release;
        recorder.onBlock = [&] (int index)
        {
            if (index == 1)
            {
                entered.open();
                release.wait();
            }
            return 0;
        };
        auto future = reader.processFile (source, loaderBlockSize);
        entered.wait();
        const auto children = arvo::test::childProcesses();
        ASSERT_EQ (children.size(), 1u);

        // Mid-read, the decoder runs confined.
        const juce::File proc ("/proc/" + juce::String (children.front()));
        const auto status = proc.getChildFile ("status").loadFileAsString();
        const auto limits = proc.getChildFile ("limits").loadFileAsString();
        EXPECT_TRUE (status.contains ("NoNewPrivs:\t1")) << status;
        if (ARVO_DECODER_USES_SECCOMP && juce::File ("/proc/self/status").loadFileAsString().contains ("Seccomp:"))
        {
            EXPECT_TRUE (status.contains ("Seccomp:\t2")) << status;
        }
        for (const char* limit : { "Max core file size        0", "Max file size             0", "Max cpu time              60" })
            EXPECT_TRUE (limits.contains (limit)) << limits;
        if (! sanitized)
        {
            EXPECT_TRUE (limits.contains ("Max address space         1073741824")) << limits;
        }

        ::kill (children.front(), signal);
        release.open();
        EXPECT_EQ (waitFor (future).code, code) << signal;
        EXPECT_EQ (recorder.stoppedCodes(), std::vector<int> { code });
    }

    EXPECT_EQ (arvo::test::numChildProcesses(), 0);
}

// Unless a program names another, the decoder is the one beside the module the reader is linked
// into: here the test program, in the field the plug-in's library inside its bundle.
TEST (AsyncAudioFileReader, TheDecoderIsLookedForBesideTheModule)
{
    const DecoderLocation none ("");
    const auto program = juce::File ("/proc/self/exe").getLinkedTarget();
    EXPECT_EQ (Reader::getDecoderLocation(), program.getSiblingFile (Reader::decoderName));
}

// Files waiting for a read thread wait as paths: however many files the reader is given, its
// threads and decoders stay within its slots, this process opens none of the files, and a file
// cancelled while it waits is never opened.
TEST (AsyncAudioFileReader, ThreadsAndOpenFilesStayWithinTheSlots)
{
    auto& fixtures = Fixtures::get();
    const auto source = fixtures.audio ("wav", 2000, 1);
    const auto folder = fixtures.getFolder().getChildFile ("many");
    folder.createDirectory();
    std::vector<juce::File> files;
    for (int i = 0; i < 300; ++i)
    {
        files.push_back (folder.getChildFile ("track" + juce::String (i) + ".wav"));
        ASSERT_TRUE (source.copyFileTo (files.back()));
    }

    const int slots = Reader::getMaximumParallelReads();
    int threadsWhileFull = 0, openWhileFull = 0;
    {
        Reader reader;
        Recorder recorder (reader);
        reader.prepareCallback = [&] (auto&&...) { ++recorder.prepareCalls; return 0; };
        std::atomic<int> waiting { 0 };
        Gate release;
        recorder.onBlock = [&] (int)
        {
            ++waiting;
            release.wait();
            return 0;
        };

        std::vector<std::future<Reader::Result>> futures;
        for (const auto& file : files)
            futures.push_back (reader.processFile (file, loaderBlockSize));
        EXPECT_EQ (reader.getNumRunningReads(), 300);

        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return waiting.load() == slots; }, 30000));
        threadsWhileFull = arvo::test::numThreadsNamed (zuvo::AsyncAudioFileReader::threadName);
        openWhileFull = arvo::test::numChildProcesses();
        EXPECT_EQ (arvo::test::numOpenFilesIn (folder), 0);
        EXPECT_TRUE (reader.cancel (Reader::getPathHash (files.back())));
        release.open();

        std::multiset<int> codes;
        for (auto& future : futures)
            codes.insert (waitFor (future).code);
        EXPECT_EQ (codes.count (0), 299u);
        EXPECT_EQ (codes.count (8), 1u);
        EXPECT_EQ (recorder.prepareCalls.load(), 299) << "the cancelled file was never opened";
        EXPECT_EQ (recorder.stoppedCodeSet(), codes);
    }

    EXPECT_EQ (threadsWhileFull, slots);
    EXPECT_EQ (openWhileFull, slots);
    EXPECT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numThreadsNamed (zuvo::AsyncAudioFileReader::threadName) == 0; }, 30000)) << "the read threads end";
    EXPECT_EQ (arvo::test::numChildProcesses(), 0);
}

TEST (AsyncAudioFileReader, SupportedExtensions)
{
    Reader reader;

    for (const char* extension : { "wav", ".wav", "bwf", "aiff", "aif", "flac", "ogg", "mp3" })
        EXPECT_TRUE (reader.isFileExtensionSupported (extension)) << extension;

    for (const char* extension : { "wma", "txt", "" })
        EXPECT_FALSE (reader.isFileExtensionSupported (extension)) << extension;
}
} // namespace
