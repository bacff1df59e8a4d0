#include <zuvo_async/zuvo_async.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("arvo-reader-tests-" + juce::Uuid().toString()) };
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
        ASSERT_TRUE (isReady (future));
        EXPECT_EQ (future.get().code, 16);
        EXPECT_EQ (reader.getNumRunningReads(), 0) << "nothing stays behind, so it can be offered again";
    }

    EXPECT_EQ (recorder.prepareCalls.load(), 2);
    EXPECT_TRUE (recorder.blocksSeen().empty());
    EXPECT_TRUE (recorder.stoppedCodes().empty());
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
        { juce::File(), 1 },
        { fixtures.subFolder(), 1 },
        { fixtures.missing(), 2 },
        { fixtures.textFileNamedWav(), 3 },
        { fixtures.zeroByteWav(), 3 },
        { fixtures.audio ("wav", 0), 4 },
    };

    Reader reader;
    Recorder recorder (reader);

    for (const auto& [file, code] : cases)
    {
        auto future = reader.processFile (file, loaderBlockSize);
        ASSERT_TRUE (isReady (future)) << file.getFullPathName();
        const auto result = future.get();
        EXPECT_EQ (result.code, code) << file.getFullPathName();
        EXPECT_EQ (result.path, file.getFullPathName());
    }

    EXPECT_EQ (recorder.prepareCalls.load(), 0);
    EXPECT_TRUE (recorder.stoppedCodes().empty());
    EXPECT_EQ (reader.getNumRunningReads(), 0);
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
    ASSERT_TRUE (isReady (second));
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

    // The blocks in progress complete once released; the destructor waits for that.
    std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (20)); release.open(); });
    reader.reset();
    releaser.join();

    EXPECT_EQ (waitFor (kept).code, 8);
    EXPECT_EQ (recorder.stoppedCodes(), (std::vector<int> { 8, 8 }));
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
        EXPECT_EQ (recorder.stoppedCodes(), std::vector<int> { code });
    }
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
