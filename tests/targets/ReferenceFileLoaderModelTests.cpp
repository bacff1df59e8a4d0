#include "analysis/LTASAnalyzer.h"
#include "targets/ReferenceFileLoaderModel.h"

#include "ForgedAudioFiles.h"
#include "TestSupport.h"
#include "TrackFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <thread>

namespace
{
/** What the loader hands the sink: title and curves. */
struct RecordedTarget
{
    RecordedTarget (const juce::String& t, const BandVector& m, const BandVector& s) : title (t), mean (m), tolerance (s) {}
    juce::String title;
    BandVector mean, tolerance;
};

using Model = Common::ReferenceFileLoaderModel<LTASAnalyzer, RecordedTarget>;

using Files = arvo::test::TrackFiles;

struct Events : Model::Listener
{
    std::vector<juce::String> log;
    std::map<juce::int64, int> results;
    std::vector<float> fractions;

    void numLoadingChanged (int n) override { log.push_back ("count " + juce::String (n)); }
    void loadingStarted (juce::int64) override { log.push_back ("started"); }
    void loadingResult (juce::int64 hash, const Model::Result& r) override
    {
        log.push_back ("result " + juce::String (r.code));
        results[hash] = r.code;
    }
    void loadingProgress (juce::int64, float f) override { fractions.push_back (f); }
};

struct Fixture
{
    std::vector<std::unique_ptr<RecordedTarget>> taken;
    int sinkAnswer = 0;
    Model model { [this] (std::unique_ptr<RecordedTarget>&& t) {
        if (sinkAnswer == 0)
            taken.push_back (std::move (t));
        return sinkAnswer;
    } };
    Events events;

    Fixture() { model.addListener (&events); }
    ~Fixture() { model.removeListener (&events); }

    int load (const juce::File& file)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        model.loadFile (file);
        EXPECT_TRUE (arvo::test::pumpUntil ([&] { return events.results.count (hash) != 0; }, 20000));
        return events.results[hash];
    }
};
} // namespace

TEST (ReferenceFileLoaderModel, LoadsATrackWithTheOfflineAnalysisAndReportsEachStep)
{
    Files files;
    const auto file = files.wav ("twelve.wav", 12.0);
    Fixture f;
    EXPECT_EQ (f.load (file), 0);
    ASSERT_EQ (f.taken.size(), 1u);
    EXPECT_EQ (f.taken[0]->title, "twelve.wav"); // no metadata title: the file name, extension included
    for (auto t : f.taken[0]->tolerance)
        EXPECT_EQ (t, 3.0f);

    // The same audio through the file analyzer directly gives the same curve.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    LTASAnalyzer::LTASProcessor direct ("x", (float) reader->sampleRate, 2);
    juce::AudioBuffer<float> block (2, Model::blockSize);
    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += Model::blockSize)
    {
        const auto n = (int) std::min<juce::int64> (Model::blockSize, reader->lengthInSamples - pos);
        reader->read (&block, 0, n, pos, true, true);
        const zuvo::dsp::ChannelBlock view (block.getArrayOfWritePointers(), 2, 0, (uint64_t) n);
        direct.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
    }
    EXPECT_EQ (f.taken[0]->mean, direct.getResult());
    EXPECT_GT (meanOf (f.taken[0]->mean), -96.0f);

    const std::vector<juce::String> expected { "count 1", "started", "result 0", "count 0" };
    EXPECT_EQ (f.events.log, expected);

    // 12 s at 44.1 kHz in blocks of 16384: 33 blocks, the last progress before the result.
    ASSERT_FALSE (f.events.fractions.empty());
    EXPECT_FLOAT_EQ (f.events.fractions.back(), 1.0f);
    EXPECT_FLOAT_EQ (f.events.fractions.front(), 1.0f / 33.0f);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0);
}

TEST (ReferenceFileLoaderModel, RefusesBadFilesAtOnce)
{
    Files files;
    const auto shortFile = files.wav ("short.wav", 9.9);
    const auto emptyFile = files.folder.getChildFile ("empty.wav");
    emptyFile.create();
    const auto textFile = files.folder.getChildFile ("text.wav");
    textFile.replaceWithText ("this is not audio");

    struct Case
    {
        juce::File file;
        int code;
    };
    const Case cases[] = { { shortFile, 16 }, { files.folder, 1 }, { juce::File(), 1 }, { emptyFile, 3 }, { textFile, 3 } };

    for (const auto& c : cases)
    {
        Fixture f;
        f.model.loadFile (c.file);
        // Refused inside loadFile: no read was started.
        const std::vector<juce::String> expected { "count 1", "result " + juce::String (c.code), "count 0" };
        EXPECT_EQ (f.events.log, expected) << c.file.getFullPathName();
        EXPECT_TRUE (f.taken.empty());
    }

    Fixture ten;
    EXPECT_EQ (ten.load (files.wav ("ten.wav", 10.0)), 0);
}

TEST (ReferenceFileLoaderModel, MetadataTitleCancelDuplicateAndSinkRefusal)
{
    Files files;
    Fixture f;
    EXPECT_EQ (f.load (files.wav ("titled.wav", 11.0, 440.0, "Reference Mix")), 0);
    EXPECT_EQ (f.taken.back()->title, "Reference Mix");

    // A refusal by the sink reaches the listeners as its code.
    f.sinkAnswer = 17;
    EXPECT_EQ (f.load (files.wav ("ninth.wav", 11.0)), 17);
    f.sinkAnswer = 0;

    // A second request for a file still loading is refused with 7 and does not disturb the first;
    // cancelling ends the running load with 8.
    const auto longFile = files.wav ("long.wav", 60.0);
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (longFile);
    f.events.results.clear();
    f.model.loadFile (longFile);
    f.model.loadFile (longFile);
    EXPECT_EQ (f.events.results[hash], 7);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 1);
    EXPECT_EQ (f.model.getPathAndTitle (hash).second, "long.wav");
    f.events.results.erase (hash);
    f.model.cancelAll();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 20000));
    EXPECT_EQ (f.events.results[hash], 8);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0);
    EXPECT_THROW (f.model.getPathAndTitle (hash), std::out_of_range);
}

namespace
{
/** Stands in for the spectrum analysis where a test needs to see the blocks: counts them and
    takes a millisecond for each, so that a long file is still being read when the test acts. */
struct CountingAnalyzer
{
    struct LTASProcessor
    {
        LTASProcessor (juce::String n, float, int) : name (std::move (n)) {}
        const juce::String& getName() const noexcept { return name; }
        const BandVector& getResult() const noexcept { return result; }
        void process (const zuvo::dsp::ProcessContextReadOnly<float>&) noexcept
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            ++blocks;
        }

        static inline std::atomic<int> blocks { 0 };
        juce::String name;
        BandVector result {};
    };
};

using CountingModel = Common::ReferenceFileLoaderModel<CountingAnalyzer, RecordedTarget>;

/** Records what reaches the listener of a counting model; outlives the model. */
struct CountingEvents : CountingModel::Listener
{
    std::atomic<int> calls { 0 };
    void numLoadingChanged (int) override { ++calls; }
    void loadingStarted (juce::int64) override { ++calls; }
    void loadingResult (juce::int64, const CountingModel::Result&) override { ++calls; }
    void loadingProgress (juce::int64, float) override { ++calls; ++progress; }
    std::atomic<int> progress { 0 };
};
} // namespace

TEST (ReferenceFileLoaderModel, DestroyedWhileLoadingStopsAtTheNextBlockAndReportsNothingMore)
{
    Files files;
    const auto a = files.wav ("a.wav", 120.0); // 323 blocks each
    const auto b = files.wav ("b.wav", 120.0);
    const int blocksPerFile = (int) std::ceil (120.0 * Files::rate / CountingModel::blockSize);

    for (bool waitForProgress : { false, true })
    {
        CountingEvents events;
        int sinkCalls = 0;
        CountingAnalyzer::LTASProcessor::blocks = 0;
        auto model = std::make_unique<CountingModel> ([&] (std::unique_ptr<RecordedTarget>&&) { ++sinkCalls; return 0; });
        model->addListener (&events);
        model->loadFile (a);
        model->loadFile (b);
        if (waitForProgress)
        {
            ASSERT_TRUE (arvo::test::pumpUntil ([&] { return events.progress > 0; }));
        }

        // Each read stops before its next block, so closing does not wait for the files to end.
        model.reset();
        EXPECT_LT (CountingAnalyzer::LTASProcessor::blocks.load(), blocksPerFile / 2) << waitForProgress;

        const int callsAtClose = events.calls;
        arvo::test::pumpMessages (50);
        EXPECT_EQ (events.calls, callsAtClose) << waitForProgress;
        EXPECT_EQ (sinkCalls, 0);
    }
}

TEST (ReferenceFileLoaderModel, DestroyedDuringALongAnalysisReturnsWithinABlock)
{
    Files files;
    const auto first = files.wav ("long0.wav", 120.0);
    const int blocksPerFile = (int) std::ceil (120.0 * Files::rate / CountingModel::blockSize);
    std::vector<juce::File> tracks { first };
    // More files than are decoded at once: the ones waiting their turn must stop too.
    for (int i = 1; i <= zuvo::AsyncAudioFileReader::getMaximumParallelReads(); ++i)
    {
        tracks.push_back (files.folder.getChildFile ("long" + juce::String (i) + ".wav"));
        ASSERT_TRUE (first.copyFileTo (tracks.back()));
    }

    CountingEvents events;
    int sinkCalls = 0;
    CountingAnalyzer::LTASProcessor::blocks = 0;
    auto model = std::make_unique<CountingModel> ([&] (std::unique_ptr<RecordedTarget>&&) { ++sinkCalls; return 0; });
    model->addListener (&events);
    for (const auto& track : tracks)
        model->loadFile (track);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return events.progress >= 3; }, 20000));

    // Closing waits for the blocks being read, never for a file to end: whatever the scheduler
    // does between here and the close, the reads together get nowhere near one more file's worth.
    const int blocksAtClose = CountingAnalyzer::LTASProcessor::blocks;
    model.reset();
    const int blocksWhileClosing = CountingAnalyzer::LTASProcessor::blocks - blocksAtClose;
    EXPECT_LT (blocksWhileClosing, blocksPerFile / 2);
    EXPECT_LT (CountingAnalyzer::LTASProcessor::blocks.load(), (int) tracks.size() * blocksPerFile / 2);

    const int callsAtClose = events.calls;
    arvo::test::pumpMessages (20); // nothing posted for the closed loader may run
    EXPECT_EQ (events.calls, callsAtClose);
    EXPECT_EQ (sinkCalls, 0);
}

TEST (ReferenceFileLoaderModel, AFileLoadedAgainRightAfterItsReadEndedIsANewLoad)
{
    Files files;
    const auto file = files.wav ("again.wav", 40.0);
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
    Fixture f;

    f.model.loadFile (file);
    // The read ends while the message thread is busy: its stop waits in the queue, unhandled.
    for (int i = 0; i < 60000 && f.model.isReading (hash); ++i)
        juce::Thread::sleep (1);
    ASSERT_FALSE (f.model.isReading (hash));

    f.model.loadFile (file);
    ASSERT_TRUE (f.model.isReading (hash));

    // The first load ends without waiting for the second read, which is a load of its own.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 20000));
    EXPECT_EQ (f.events.results[hash], 0);
    EXPECT_TRUE (f.model.isReading (hash));
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 1);

    f.events.results.erase (hash);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 20000));
    EXPECT_EQ (f.events.results[hash], 0);
    EXPECT_EQ (f.taken.size(), 2u);

    const std::vector<juce::String> expected { "count 1", "started", "count 2", "started", "result 0", "count 1", "result 0", "count 0" };
    EXPECT_EQ (f.events.log, expected);
}

TEST (ReferenceFileLoaderModel, ProgressIsReportedOncePerPercent)
{
    Files files;
    const auto file = files.wav ("long.wav", 75.0); // 202 blocks
    Fixture f;
    EXPECT_EQ (f.load (file), 0);

    std::vector<int> percents;
    for (auto fraction : f.events.fractions)
        percents.push_back (Model::toPercent (fraction));
    EXPECT_TRUE (std::adjacent_find (percents.begin(), percents.end()) == percents.end()) << "a percent was reported twice";
    EXPECT_LE (percents.size(), 101u);
    EXPECT_GE (percents.size(), 90u) << "progress steps may be skipped only when the hand-off is busy";
    EXPECT_EQ (percents.back(), 100);
}

TEST (ReferenceFileLoaderModel, LoadingNeverWaitsForTheFftPlanner)
{
    Files files;
    const auto file = files.wav ("planned.wav", 10.5);
    Fixture f;

    // Another thread holds FFTW's planner, as while it measures a plan for a new transform size.
    std::promise<void> locked;
    std::atomic<bool> loadReturned { false }, heldThroughLoad { false };
    std::thread holder ([&]
    {
        const std::lock_guard<std::mutex> planner (zuvo::dsp::fftwPlannerLock());
        locked.set_value();
        for (int i = 0; i < 5000 && ! loadReturned; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        heldThroughLoad = loadReturned.load();
    });
    locked.get_future().wait();

    f.model.loadFile (file);
    loadReturned = true;
    holder.join();

    EXPECT_TRUE (heldThroughLoad) << "loadFile waited for the planner";
    EXPECT_EQ (f.events.log, (std::vector<juce::String> { "count 1", "started" }));
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 20000));
    EXPECT_EQ (f.events.results[hash], 0);
}

namespace
{
/** Where a WAV file's sample frames start: after the header of its "data" chunk. */
size_t dataStartOf (const juce::MemoryBlock& wav)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    for (size_t pos = 12; pos + 8 <= wav.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + pos + 4);
        if (std::memcmp (bytes + pos, "data", 4) == 0)
            return pos + 8;
        pos += 8 + size + (size & 1);
    }
    return wav.getSize();
}

/** The offline analysis of the file's first numSamples, block by block as the loader feeds it. */
BandVector analyseDirectly (const juce::File& file, juce::int64 numSamples)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    const auto channels = (int) reader->numChannels;
    LTASAnalyzer::LTASProcessor direct ("x", (float) reader->sampleRate, channels);
    juce::AudioBuffer<float> block (channels, Model::blockSize);
    for (juce::int64 pos = 0; pos < numSamples; pos += Model::blockSize)
    {
        const auto n = (int) std::min<juce::int64> (Model::blockSize, numSamples - pos);
        reader->read (&block, 0, n, pos, true, true);
        const zuvo::dsp::ChannelBlock view (block.getArrayOfWritePointers(), (uint32_t) channels, 0, (uint64_t) n);
        direct.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
    }
    return direct.getResult();
}
} // namespace

// Damaged and forged headers, each of which used to hang a read for ever, allocate gigabytes or
// analyse hours of silence: every one ends promptly with a clear code, and a recording that was
// merely cut short is analysed up to where it stops.
TEST (ReferenceFileLoaderModel, ForgedHeadersEndPromptlyWithAClearCode)
{
    using Clock = std::chrono::steady_clock;
    Files files;

    // A recording cut off at 12 of its 20 seconds.
    const auto full = files.wav ("full.wav", 20.0);
    juce::MemoryBlock recording;
    full.loadFileAsData (recording);
    const auto truncatedLength = (juce::int64) (12.0 * Files::rate);
    recording.setSize (dataStartOf (recording) + (size_t) truncatedLength * 6); // stereo 24-bit frames

    // A FLAC file whose stream header claims 2^31 - 1 samples for its 11 seconds.
    const auto honestFlac = files.folder.getChildFile ("honest.flac");
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> source (formats.createReaderFor (files.wav ("eleven.wav", 11.0)));
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::FileOutputStream (honestFlac),
                                                                               Files::rate, 2, 16, {}, 0));
        writer->writeFromAudioReader (*source, 0, source->lengthInSamples);
    }
    juce::MemoryBlock forgedFlac;
    honestFlac.loadFileAsData (forgedFlac);
    // STREAMINFO follows "fLaC" and its block header; its 36-bit sample count takes the low
    // nibble of byte 13 and bytes 14 to 17.
    auto* streamInfo = static_cast<juce::uint8*> (forgedFlac.getData()) + 8;
    streamInfo[13] &= 0xf0;
    streamInfo[14] = 0x7f, streamInfo[15] = 0xff, streamInfo[16] = 0xff, streamInfo[17] = 0xff;

    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        int code;
    };
    // Wider frames or more channels than the analysis takes, rates no audio has: "not supported";
    // a length the bytes do not hold is cut to what is there: too short, or empty.
    const std::map<juce::String, int> forgedCodes { { "6000 channels of 8-bit", 3 },
                                                   { "4096 channels of 16-bit", 3 },
                                                   { "200 MHz", 3 },
                                                   { "4 Hz", 3 },
                                                   { "48 kHz claiming 2^31 - 1 samples", 16 },
                                                   { "nothing behind the header", 4 },
                                                   { "sampler chunk past the end", 3 } };
    std::vector<Case> cases;
    for (auto& forged : arvo::test::forgedHeaders())
        cases.push_back ({ juce::String (forged.name) + ".wav", forged.bytes, forgedCodes.at (forged.name) });
    cases.push_back ({ "truncated recording.wav", recording, 0 });
    cases.push_back ({ "claims 2^31 - 1 samples.flac", forgedFlac, 0 });

    for (const auto& c : cases)
    {
        const auto file = files.folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        Fixture f;
        const auto started = Clock::now();
        EXPECT_EQ (f.load (file), c.code) << c.name;
        EXPECT_LT (Clock::now() - started, std::chrono::seconds (10)) << c.name;
        EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0) << c.name;
        EXPECT_EQ (f.taken.size(), c.code == 0 ? 1u : 0u) << c.name;

        if (c.code == 0 && file.hasFileExtension ("wav"))
        {
            ASSERT_EQ (f.taken.size(), 1u);
            EXPECT_EQ (f.taken[0]->mean, analyseDirectly (full, truncatedLength)) << "the recording up to where it stops";
        }
        if (c.code == 0 && file.hasFileExtension ("flac"))
        {
            // The read ends where the decoder's data ends: the curve is the honest file's.
            Fixture honest;
            ASSERT_EQ (honest.load (honestFlac), 0);
            ASSERT_EQ (f.taken.size(), 1u);
            for (size_t band = 0; band < f.taken[0]->mean.size(); ++band)
                EXPECT_NEAR (f.taken[0]->mean[band], honest.taken[0]->mean[band], 0.5f) << band;
        }
    }
}


