#include "analysis/LTASAnalyzer.h"
#include "targets/ReferenceFileLoaderModel.h"

#include "BlockingFiles.h"
#include "ForgedAudioFiles.h"
#include "MpegAudioFiles.h"
#include "OggFiles.h"
#include "TestSupport.h"
#include "TrackFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <thread>
#include <utility>

#include <sys/resource.h>

namespace
{
/** The most memory the test process has held so far, in kilobytes. */
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/** What the loader hands the sink: title and curves. */
struct RecordedTarget
{
    RecordedTarget (const juce::String& t, const BandVector& m, const BandVector& s) : title (t), mean (m), tolerance (s) {}
    juce::String title;
    BandVector mean, tolerance;
};

/** The spectrum analysis of the product, counting the samples the loader feeds it. */
struct CountedAnalyzer
{
    struct LTASProcessor : LTASAnalyzer::LTASProcessor
    {
        using LTASAnalyzer::LTASProcessor::LTASProcessor;

        void process (const zuvo::dsp::ProcessContextReadOnly<float>& context) noexcept
        {
            samples += (juce::int64) context.getInputBlock().numSamples;
            LTASAnalyzer::LTASProcessor::process (context);
        }

        static inline std::atomic<juce::int64> samples { 0 };
    };
};

using Model = Common::ReferenceFileLoaderModel<CountedAnalyzer, RecordedTarget>;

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

    bool has (const juce::String& entry) const { return std::find (log.begin(), log.end(), entry) != log.end(); }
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

    /** Loads the file and waits for its result (a generous time-out for a loaded sanitizer run). */
    int load (const juce::File& file)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        events.results.erase (hash);
        model.loadFile (file);
        EXPECT_TRUE (arvo::test::pumpUntil ([&] { return events.results.count (hash) != 0; }, 60000)) << file.getFullPathName();
        return events.results[hash];
    }
};

/** The programme analysed straight from memory, in blocks of another size than the loader's:
    what the loader must find in a file that holds it. */
BandVector analysedFromMemory (const juce::AudioBuffer<float>& audio)
{
    LTASAnalyzer::LTASProcessor analysis ("memory", (float) Files::rate, audio.getNumChannels());
    constexpr int hop = 4410;
    for (int start = 0; start < audio.getNumSamples(); start += hop)
    {
        const auto n = std::min (hop, audio.getNumSamples() - start);
        const zuvo::dsp::ChannelBlock view (const_cast<float* const*> (audio.getArrayOfReadPointers()), (uint32_t) audio.getNumChannels(),
                                            (uint64_t) start, (uint64_t) n);
        analysis.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
    }
    return analysis.getResult();
}

float largestDifference (const BandVector& a, const BandVector& b, size_t firstBand = 0)
{
    float largest = 0.0f;
    for (size_t band = firstBand; band < a.size(); ++band)
        largest = std::max (largest, std::abs (a[band] - b[band]));
    return largest;
}

/** The AIFF file's audio as AIFC, uncompressed ("NONE"), as recorders write it: a version chunk
    and a "COMM" chunk with the compression field and its name. */
juce::MemoryBlock asAifc (const juce::MemoryBlock& aiff)
{
    const auto* bytes = static_cast<const char*> (aiff.getData());
    juce::MemoryOutputStream chunks;
    chunks.write ("FVER", 4), chunks.writeIntBigEndian (4), chunks.writeIntBigEndian ((int) 0xa2805140);
    for (size_t pos = 12; pos + 8 <= aiff.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::bigEndianInt (bytes + pos + 4);
        const auto padded = size + (size & 1);
        if (std::memcmp (bytes + pos, "COMM", 4) == 0)
        {
            const char name[] = "\x0enot compressed"; // a Pascal string, padded to an even size
            chunks.write ("COMM", 4), chunks.writeIntBigEndian ((int) (size + 4 + sizeof (name)));
            chunks.write (bytes + pos + 8, size);
            chunks.write ("NONE", 4), chunks.write (name, sizeof (name));
        }
        else
        {
            chunks.write (bytes + pos, 8 + padded);
        }
        pos += 8 + padded;
    }

    juce::MemoryOutputStream out;
    out.write ("FORM", 4), out.writeIntBigEndian ((int) (4 + chunks.getDataSize())), out.write ("AIFC", 4);
    out << chunks.getMemoryBlock();
    return out.getMemoryBlock();
}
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

    // The curve of the programme the file holds, within what 24-bit samples change.
    EXPECT_LT (largestDifference (f.taken[0]->mean, analysedFromMemory (Files::programme (12.0))), 0.01f);
    EXPECT_GT (meanOf (f.taken[0]->mean), -96.0f);

    const std::vector<juce::String> expected { "count 1", "started", "result 0", "count 0" };
    EXPECT_EQ (f.events.log, expected);

    // 12 s at 44.1 kHz in blocks of 16384: 33 blocks, the last progress before the result.
    ASSERT_FALSE (f.events.fractions.empty());
    EXPECT_FLOAT_EQ (f.events.fractions.back(), 1.0f);
    EXPECT_FLOAT_EQ (f.events.fractions.front(), 1.0f / 33.0f);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0);
}

TEST (ReferenceFileLoaderModel, RefusesBadFilesWithTheirCodes)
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
    const Case cases[] = { { shortFile, 16 }, { files.folder, 1 }, { juce::File(), 1 }, { emptyFile, 3 },
                           { textFile, 3 },   { files.folder.getChildFile ("missing.wav"), 2 } };

    for (const auto& c : cases)
    {
        Fixture f;
        EXPECT_EQ (f.load (c.file), c.code) << c.file.getFullPathName();
        // No read was started: no "started", no target.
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
    EXPECT_EQ (f.load (files.wav ("broadcast.wav", 11.0, 440.0, "Broadcast take", "bwav description")), 0);
    EXPECT_EQ (f.taken.back()->title, "Broadcast take");

    // A refusal by the sink reaches the listeners as its code.
    f.sinkAnswer = 17;
    EXPECT_EQ (f.load (files.wav ("ninth.wav", 11.0)), 17);
    f.sinkAnswer = 0;

    // A second request for a file still loading is refused with 7 at once and does not disturb
    // the first; cancelling ends the running load with 8.
    const auto longFile = files.wav ("long.wav", 60.0);
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (longFile);
    f.events.results.clear();
    f.events.log.clear();
    f.model.loadFile (longFile);
    f.model.loadFile (longFile);
    EXPECT_EQ (f.events.results[hash], 7);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 1);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.has ("started"); }, 60000));
    EXPECT_EQ (f.model.getPathAndTitle (hash).second, "long.wav");
    f.events.results.erase (hash);
    f.model.cancelAll();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 60000));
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
            ASSERT_TRUE (arvo::test::pumpUntil ([&] { return events.progress > 0; }, 60000));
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
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return events.progress >= 3; }, 60000));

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
    // The read ends while the message thread is busy: its start and stop wait in the queue.
    for (int i = 0; i < 60000 && f.model.isReading (hash); ++i)
        juce::Thread::sleep (1);
    ASSERT_FALSE (f.model.isReading (hash));

    f.model.loadFile (file);
    ASSERT_TRUE (f.model.isReading (hash));
    EXPECT_EQ (f.events.log, (std::vector<juce::String> { "count 1", "count 2" }));

    // The first load ends without waiting for the second read, which is a load of its own.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 60000));
    EXPECT_EQ (f.events.results[hash], 0);
    EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 1);

    f.events.results.erase (hash);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 60000));
    EXPECT_EQ (f.events.results[hash], 0);
    EXPECT_EQ (f.taken.size(), 2u);

    // Each load was started once and ended once; the second one's start may come before the
    // first one's result.
    EXPECT_EQ (std::count (f.events.log.begin(), f.events.log.end(), "started"), 2);
    EXPECT_EQ (std::count (f.events.log.begin(), f.events.log.end(), "result 0"), 2);
    EXPECT_EQ (f.events.log[2], "started");
    EXPECT_EQ (f.events.log.back(), "count 0");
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
    EXPECT_EQ (f.events.log, (std::vector<juce::String> { "count 1" }));
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 60000));
    EXPECT_EQ (f.events.results[hash], 0);
}

namespace
{
/** Counts the message loop's turns: a timer that fires as long as nothing holds the thread. */
struct TickCounter : juce::Timer
{
    TickCounter() { startTimer (1); }
    ~TickCounter() override { stopTimer(); }
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

/** Lets a pipe go after a long wait, so a test whose code under test blocks on it fails rather
    than hangs; says whether it had to. */
struct PipeWatchdog
{
    explicit PipeWatchdog (arvo::test::NamedPipe& p)
        : pipe (p), thread ([this]
          {
              for (int i = 0; i < 30000 && ! done; ++i)
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
              if (! done)
                  released = pipe.release();
          })
    {
    }

    ~PipeWatchdog() { stop(); }

    bool stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
        return released;
    }

    arvo::test::NamedPipe& pipe;
    std::atomic<bool> done { false }, released { false };
    std::thread thread;
};
} // namespace

// A file whose open blocks (a pipe here, a stalled network share in the field) holds only its
// decoder process: the message thread goes on turning while the open waits, and the load ends
// with its code once the open returns. Counted in turns of the message loop, not in time.
TEST (ReferenceFileLoaderModel, TheMessageThreadNeverWaitsForAFile)
{
    Files files;
    arvo::test::NamedPipe pipe (files.folder.getChildFile ("pipe.wav"));
    ASSERT_TRUE (pipe.exists());
    const auto hash = zuvo::AsyncAudioFileReader::getPathHash (pipe.file);
    Fixture f;

    {
        PipeWatchdog watchdog (pipe);
        f.model.loadFile (pipe.file);
        ASSERT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numChildrenWaitingToOpenAPipe() == 1; }, 30000));

        TickCounter counter;
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return counter.ticks >= 50; }, 30000));
        EXPECT_EQ (arvo::test::numChildrenWaitingToOpenAPipe(), 1);
        EXPECT_EQ (f.events.results.count (hash), 0u);
        EXPECT_FALSE (watchdog.stop()) << "the message thread waited for the open";
    }

    // The pipe holds nothing: not a file any format reads.
    ASSERT_TRUE (pipe.release());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return f.events.results.count (hash) != 0; }, 60000));
    EXPECT_EQ (f.events.results[hash], 3);
    EXPECT_EQ (f.events.log, (std::vector<juce::String> { "count 1", "result 3", "count 0" }));
}

// Closing while a file is being opened returns at once and reports nothing; the decoder stuck
// in the open is ended, and the read thread finishes without touching the closed loader.
TEST (ReferenceFileLoaderModel, ClosingWhileAFileIsBeingOpenedReturns)
{
    Files files;
    arvo::test::NamedPipe pipe (files.folder.getChildFile ("pipe.wav"));
    ASSERT_TRUE (pipe.exists());
    const auto other = files.wav ("waiting.wav", 11.0);

    Events events;
    int sinkCalls = 0;
    auto model = std::make_unique<Model> ([&] (std::unique_ptr<RecordedTarget>&&) { ++sinkCalls; return 0; });
    model->addListener (&events);
    model->loadFile (pipe.file);
    model->loadFile (other);
    ASSERT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numChildrenWaitingToOpenAPipe() == 1; }, 30000));

    {
        PipeWatchdog watchdog (pipe);
        model.reset();
        EXPECT_FALSE (watchdog.stop()) << "closing waited for the open";
    }
    const auto logAtClose = events.log;

    EXPECT_EQ (arvo::test::numChildProcesses(), 0);
    EXPECT_TRUE (arvo::test::pumpUntil ([] { return arvo::test::numThreadsNamed (zuvo::AsyncAudioFileReader::threadName) == 0; }, 30000)) << "the read threads end";
    arvo::test::pumpMessages (20); // nothing posted for the closed loader may run
    EXPECT_EQ (events.log, logAtClose);
    EXPECT_EQ (sinkCalls, 0);
}

// Every kind of file the loader reads loads with the curve of the audio it holds: the lossless
// kinds of the same samples give exactly the same curve, whichever parser reads them.
TEST (ReferenceFileLoaderModel, ValidFilesOfEveryKindLoadWithTheirCurves)
{
    Files files;
    const auto programme = Files::programme (10.5, 330.0);
    const auto surround = Files::programme (10.5, 330.0, 6);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // RF64 is how long recordings are written; JUCE writes it only past 4 GB, so by hand here.
    juce::MemoryBlock wav16, aiff16;
    files.write ("16.wav", wav, programme, 16).loadFileAsData (wav16);
    files.write ("16.aiff", aiff, programme, 16).loadFileAsData (aiff16);
    juce::MemoryOutputStream rf64;
    {
        const auto* bytes = static_cast<const char*> (wav16.getData());
        const auto table = [&]
        {
            juce::MemoryInputStream in (wav16, false);
            return zuvo::AudioFileChunkTable::scan (in);
        }();
        rf64.write ("RF64", 4), rf64.writeInt (-1), rf64.write ("WAVE", 4);
        rf64.write ("ds64", 4), rf64.writeInt (28);
        rf64.writeInt64 (4 + 36 + 24 + 8 + table.audioDataBytes), rf64.writeInt64 (table.audioDataBytes), rf64.writeInt64 (0), rf64.writeInt (0);
        rf64.write ("fmt ", 4), rf64.writeInt (16), rf64 << table.formatChunk;
        rf64.write ("data", 4), rf64.writeInt (-1);
        rf64.write (bytes + table.audioDataStart, (size_t) table.audioDataBytes);
    }

    // MP3 as LAME encodes it (without its low-pass filter, so the top bands keep the programme's
    // noise), and the same frames between tags of every kind taggers write.
    const auto mp3 = files.folder.getChildFile ("320.mp3");
    ASSERT_TRUE (arvo::test::encodeWithLame (files.folder.getChildFile ("16.wav"), mp3, { "-b", "320", "--lowpass", "-1" })) << "LAME (scripts/setup.sh)";
    juce::MemoryBlock mp3Bytes;
    mp3.loadFileAsData (mp3Bytes);
    const auto taggedMp3 = files.withBytes ("tagged.mp3", arvo::test::joined ({ arvo::test::id3v2Tag ("Tagged", 5000), mp3Bytes, arvo::test::apeTag(),
                                                                               arvo::test::id3v1Tag ("Tagged") }));

    struct Case
    {
        const char* name;
        juce::File file;
        const char* sameAs; // the kind whose curve it must equal exactly, or empty for the programme's curve
        float tolerance;    // dB from the programme's curve
        size_t firstBand = 0;
    };
    const Case cases[] = {
        { "WAV 16-bit", files.write ("16.wav", wav, programme, 16), "", 0.05f },
        { "FLAC 16-bit", files.write ("16.flac", flac, programme, 16), "WAV 16-bit", 0.0f },
        { "AIFF 16-bit", files.write ("16.aiff", aiff, programme, 16), "WAV 16-bit", 0.0f },
        { "AIFC 16-bit", files.withBytes ("16.aifc", asAifc (aiff16)), "WAV 16-bit", 0.0f },
        { "RF64 16-bit", files.withBytes ("rf64.wav", rf64.getMemoryBlock()), "WAV 16-bit", 0.0f },
        { "WAV with 2 MB of empty label records", files.withBytes ("labels.wav", arvo::test::withChunkBeforeAudio (wav16, arvo::test::emptyLabelRecords (262144))),
          "WAV 16-bit", 0.0f },
        { "WAV 24-bit", files.write ("24.wav", wav, programme, 24), "", 0.01f },
        { "FLAC 24-bit", files.write ("24.flac", flac, programme, 24), "WAV 24-bit", 0.0f },
        { "AIFF 24-bit", files.write ("24.aiff", aiff, programme, 24), "WAV 24-bit", 0.0f },
        { "WAV 32-bit floating point", files.write ("32.wav", wav, programme, 32), "", 0.0001f },
        // JUCE's 8-bit samples sit half a step off zero: a DC the lowest bands see.
        { "WAV 8-bit", files.write ("8.wav", wav, programme, 8), "", 0.5f, 10 },
        { "AIFF 8-bit", files.write ("8.aif", aiff, programme, 8), "WAV 8-bit", 0.0f },
        { "Ogg Vorbis", files.write ("lossy.ogg", ogg, programme, 32, {}, ogg.getQualityOptions().size() - 1), "", 1.0f },
        { "MP3 320 kbit/s", mp3, "", 1.5f },
        { "MP3 between ID3v2, APE and ID3v1 tags", taggedMp3, "MP3 320 kbit/s", 0.0f },
    };

    std::map<juce::String, BandVector> curves;
    const auto expected = analysedFromMemory (programme);
    for (const auto& c : cases)
    {
        Fixture f;
        ASSERT_EQ (f.load (c.file), 0) << c.name;
        ASSERT_EQ (f.taken.size(), 1u) << c.name;
        const auto& curve = curves[c.name] = f.taken[0]->mean;
        if (juce::String (c.sameAs).isEmpty())
            EXPECT_LT (largestDifference (curve, expected, c.firstBand), c.tolerance) << c.name;
        else
            EXPECT_EQ (curve, curves.at (c.sameAs)) << c.name;
    }

    // Six channels, as WAV writes them (WAVE_FORMAT_EXTENSIBLE with its channel mask).
    Fixture six;
    ASSERT_EQ (six.load (files.write ("six.wav", wav, surround, 24)), 0);
    EXPECT_LT (largestDifference (six.taken[0]->mean, analysedFromMemory (surround)), 0.01f);
}

// Damaged and forged files, each of which once hung a read for ever, allocated gigabytes, held
// the host's window for seconds or built a track from memory nobody filled: every one ends with a
// clear code, and no more audio is analysed than the file holds. A recording that was merely cut
// short is analysed up to where it stops.
TEST (ReferenceFileLoaderModel, ForgedHeadersEndWithTheirCodeAndReadNoMoreThanTheFileHolds)
{
    Files files;
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const auto blockSize = (juce::int64) Model::blockSize;

    // A recording cut off at 12 of its 20 seconds, and the honest file of those 12 seconds.
    juce::MemoryBlock recording;
    files.write ("full.wav", wav, Files::programme (20.0), 24).loadFileAsData (recording);
    const auto dataStart = [&]
    {
        juce::MemoryInputStream in (recording, false);
        return zuvo::AudioFileChunkTable::scan (in).audioDataStart;
    }();
    const auto twelveSeconds = (juce::int64) (12.0 * Files::rate);
    recording.setSize ((size_t) (dataStart + twelveSeconds * 6)); // stereo 24-bit frames
    auto honestTwelve = recording;
    {
        // The same bytes with the sizes of what they hold.
        auto* bytes = static_cast<juce::uint8*> (honestTwelve.getData());
        const auto riffSize = (juce::uint32) honestTwelve.getSize() - 8, dataSize = (juce::uint32) (twelveSeconds * 6);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (riffSize >> (8 * i)), bytes[dataStart - 4 + i] = (juce::uint8) (dataSize >> (8 * i));
    }

    // FLAC files of 11 seconds: one whose stream header claims 2^31 - 1 samples, one that claims
    // 1 bit per sample and 1.9 billion samples at 1544 Hz, and one cut after 1.2 seconds of its
    // bytes, like the same cut of a WAV file.
    const auto elevenSeconds = (juce::int64) (11.0 * Files::rate);
    const auto honestFlac = files.write ("honest.flac", flac, Files::programme (11.0), 16);
    juce::MemoryBlock flacBytes, elevenWav;
    honestFlac.loadFileAsData (flacBytes);
    files.write ("eleven.wav", wav, Files::programme (11.0), 16).loadFileAsData (elevenWav);
    auto cutFlac = flacBytes, cutWav = elevenWav;
    cutFlac.setSize (cutFlac.getSize() * 12 / 110);
    cutWav.setSize (cutWav.getSize() * 12 / 110);

    // A minute of a constant level, which FLAC codes in a few bytes a frame: more samples than
    // any real audio's bytes give, so its decoder's audio counts only up to that.
    juce::AudioBuffer<float> level (2, (int) (60.0 * Files::rate));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (level.getWritePointer (c), 0.25f, level.getNumSamples());
    juce::MemoryBlock levelFlac;
    files.write ("level.flac", flac, level, 16).loadFileAsData (levelFlac);
    const auto levelFrames = zuvo::AsyncAudioFileReader::maximumSamplesPerCompressedByte * (juce::int64) levelFlac.getSize() / 2;

    // An MP3 file of 11 seconds as LAME encodes it (joint stereo), with one frame switched to
    // intensity stereo, with its table of contents claiming 2^31 - 1 frames, and cut after 1.2
    // seconds of its bytes.
    const auto honestMp3 = files.folder.getChildFile ("honest.mp3");
    ASSERT_TRUE (arvo::test::encodeWithLame (files.folder.getChildFile ("eleven.wav"), honestMp3, { "-m", "j" })) << "LAME (scripts/setup.sh)";
    juce::MemoryBlock mp3Bytes;
    honestMp3.loadFileAsData (mp3Bytes);
    auto intensityMp3 = mp3Bytes, claimingMp3 = mp3Bytes, cutMp3 = mp3Bytes;
    cutMp3.setSize (cutMp3.getSize() * 12 / 110);
    {
        // The encoder's table comes first; the audio's frames follow, one after the other.
        juce::MemoryInputStream in (mp3Bytes, false);
        const auto frames = zuvo::Mp3FrameTable::scan (in, zuvo::AsyncAudioFileReader::maximumLengthInSamples);
        ASSERT_EQ (frames.spans.size(), 1u);
        auto* bytes = static_cast<juce::uint8*> (intensityMp3.getData());
        auto frame = (size_t) frames.spans[0].start;
        for (int i = 0; i < 100; ++i)
            frame += (size_t) zuvo::Mp3FrameTable::getFrameBytes (juce::ByteOrder::bigEndianInt (bytes + frame));
        bytes[frame + 3] = (juce::uint8) ((bytes[frame + 3] & 0x0f) | 0x50); // joint stereo, intensity on

        auto* table = static_cast<char*> (claimingMp3.getData()) + 36;
        ASSERT_TRUE (std::memcmp (table, "Info", 4) == 0 || std::memcmp (table, "Xing", 4) == 0);
        table[7] |= 1;
        table[8] = 0x7f, table[9] = table[10] = table[11] = (char) 0xff;
    }
    const auto mp3Length = elevenSeconds + 3 * 1152; // the encoder's delay and last frame's padding

    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        int code;
        juce::int64 maximumSamplesAnalysed;
    };
    // Wider frames or more channels than the readers and the analysis take, rates no audio has,
    // depths no decoder turns into samples, chunks that claim more than the file or more chunks
    // than any file has: "not supported". A length the bytes do not hold is cut to what is
    // there: too short, or empty. Metadata the parser skips costs nothing.
    const std::map<juce::String, int> forgedCodes { { "48 kHz claiming 2^31 - 1 samples", 16 },
                                                   { "nothing behind the header", 4 },
                                                   { "empty label records", 0 } };
    std::vector<Case> cases;
    for (auto& forged : arvo::test::forgedHeaders())
    {
        const auto code = forgedCodes.count (forged.name) != 0 ? forgedCodes.at (forged.name) : 3;
        cases.push_back ({ juce::String (forged.name) + forged.extension, forged.bytes, code, code == 0 ? 2000 * 11 : 0 });
    }
    cases.push_back ({ "4 million empty chunks.wav", arvo::test::withChunkBeforeAudio (elevenWav, arvo::test::emptyJunkChunks (4 << 20)), 3, 0 });
    cases.push_back ({ "truncated recording.wav", recording, 0, twelveSeconds });
    cases.push_back ({ "claims 2^31 - 1 samples.flac", arvo::test::withFlacStreamInfo (flacBytes, 16, 44100, 2147483647u), 0,
                       elevenSeconds + blockSize });
    cases.push_back ({ "one bit, 1.9 billion samples at 1544 Hz.flac", arvo::test::withFlacStreamInfo (flacBytes, 1, 1544, 1900000000u), 3, 0 });
    cases.push_back ({ "cut after 1.2 seconds.flac", cutFlac, 16, 2 * blockSize + elevenSeconds * 12 / 110 });
    cases.push_back ({ "cut after 1.2 seconds.wav", cutWav, 16, 0 });
    cases.push_back ({ "a minute of a constant level.flac", levelFlac, 16, levelFrames });
    cases.push_back ({ "intensity stereo in one frame.mp3", intensityMp3, 3, 0 });
    cases.push_back ({ "a table of contents claiming 2^31 - 1 frames.mp3", claimingMp3, 0, mp3Length });
    cases.push_back ({ "cut after 1.2 seconds.mp3", cutMp3, 16, 0 });

    // A FLAC stream header may give no length: the read goes as far as the bytes allow.
    cases.push_back ({ "no length.flac", arvo::test::withFlacStreamInfo (flacBytes, 16, 44100, 0), 0, elevenSeconds + blockSize });
    cases.push_back ({ "a minute of a constant level, no length.flac", arvo::test::withFlacStreamInfo (levelFlac, 16, 44100, 0), 16, levelFrames });

    // Ogg Vorbis of 12 seconds as JUCE's writer makes it, with one codebook more in its setup
    // header (libvorbis sets a codebook up on the read thread's stack, 12 bytes an entry), as
    // 6000 chained links of 50 ms, and with 300,000 empty pages of another stream before its
    // audio; and the same Ogg data in a WAV file, whose reader would hand it to libvorbis.
    juce::OggVorbisAudioFormat ogg;
    juce::MemoryBlock oggBytes;
    files.write ("twelve.ogg", ogg, Files::programme (12.0), 16).loadFileAsData (oggBytes);
    const auto track = arvo::test::OggFile::parse (oggBytes);
    auto oggInWav = arvo::test::forgedWav (2, 44100, 16, (juce::uint32) oggBytes.getSize(), 0);
    static_cast<juce::uint8*> (oggInWav.getData())[20] = 0x4f, static_cast<juce::uint8*> (oggInWav.getData())[21] = 0x67;
    oggInWav.append (oggBytes.getData(), oggBytes.getSize());
    cases.push_back ({ "one codebook of 2^20 entries.ogg", track.withCodebook (1u << 20).file (track.serial), 3, 0 });
    cases.push_back ({ "one codebook of 2^24 - 1 entries.ogg", track.withCodebook ((1u << 24) - 1).file (track.serial), 3, 0 });
    cases.push_back ({ "Ogg Vorbis in a WAV file.wav", oggInWav, 3, 0 });
    cases.push_back ({ "6000 chained links of 50 ms.ogg", arvo::test::OggFile::parse (arvo::test::OggFile::written (0.05)).chained (6000), 3, 0 });
    cases.push_back ({ "300,000 empty pages before the audio.ogg", track.file (track.serial, arvo::test::OggFile::emptyPages (300000, track.serial + 1)),
                       3, 0 });

    for (const auto& c : cases)
    {
        const auto file = files.withBytes (c.name, c.bytes);
        const auto peakBefore = peakResidentKilobytes();
        Fixture f;
        CountedAnalyzer::LTASProcessor::samples = 0;
        EXPECT_EQ (f.load (file), c.code) << c.name;
        // Generous: a decoder that met what these files hold took hundreds of megabytes.
        EXPECT_LT (peakResidentKilobytes() - peakBefore, 128 * 1024) << c.name;
        EXPECT_LE (CountedAnalyzer::LTASProcessor::samples.load(), c.maximumSamplesAnalysed) << c.name;
        EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0) << c.name;
        EXPECT_EQ (f.taken.size(), c.code == 0 ? 1u : 0u) << c.name;

        if (c.code == 0 && c.name == "truncated recording.wav")
        {
            // The recording up to where it stops: the curve of the honest file of that audio.
            Fixture honest;
            ASSERT_EQ (honest.load (files.withBytes ("honest twelve.wav", honestTwelve)), 0);
            ASSERT_EQ (f.taken.size(), 1u);
            EXPECT_EQ (f.taken[0]->mean, honest.taken[0]->mean);
        }
        if (c.code == 0 && file.hasFileExtension ("flac"))
        {
            // The read ends where the decoder's data ends: the curve is the honest file's.
            Fixture honest;
            ASSERT_EQ (honest.load (honestFlac), 0);
            ASSERT_EQ (f.taken.size(), 1u);
            EXPECT_LT (largestDifference (f.taken[0]->mean, honest.taken[0]->mean), 0.5f);
        }
    }
}

namespace
{
/** Holds the message thread in its first count notice until the file's read has ended, as a
    listener that takes its time, or a message thread the system preempts, does. */
struct HoldingListener : Model::Listener
{
    HoldingListener (Model& m, juce::int64 hash) : model (m), held (hash) {}

    void numLoadingChanged (int) override
    {
        if (! std::exchange (holding, false))
            return;
        for (int i = 0; i < 60000 && model.isReading (held); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        std::this_thread::sleep_for (std::chrono::milliseconds (20)); // and the reader has let go of it
    }
    void loadingResult (juce::int64, const Model::Result&) override {}

    Model& model;
    const juce::int64 held;
    bool holding = true;
};
} // namespace

// A read that ends while loadFile is still telling its listeners is a load like any other: the
// track is made, the result is the read's, and it comes after the start.
TEST (ReferenceFileLoaderModel, AReadThatEndsBeforeLoadFileReturnsMakesItsTrack)
{
    Files files;
    juce::FlacAudioFormat flac;
    juce::MemoryBlock cutFlac;
    files.write ("eleven.flac", flac, Files::programme (11.0), 16).loadFileAsData (cutFlac);
    cutFlac.setSize (cutFlac.getSize() * 12 / 110);
    const auto textFile = files.folder.getChildFile ("text.wav");
    textFile.replaceWithText ("this is not audio");

    struct Case
    {
        const char* name;
        juce::File file;
        int code;
        bool started;
    };
    const Case cases[] = {
        { "a track", files.wav ("track.wav", 10.5), 0, true },
        { "a FLAC file cut after 1.2 of its 11 seconds", files.withBytes ("cut.flac", cutFlac), 16, true },
        { "a file too short", files.wav ("short.wav", 9.9), 16, false },
        { "not audio", textFile, 3, false },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        HoldingListener holder (f.model, zuvo::AsyncAudioFileReader::getPathHash (c.file));
        f.model.addListener (&holder);
        EXPECT_EQ (f.load (c.file), c.code) << c.name;
        arvo::test::pumpMessages (20); // anything still on its way
        f.model.removeListener (&holder);

        std::vector<juce::String> expected { "count 1", "result " + juce::String (c.code), "count 0" };
        if (c.started)
            expected.insert (expected.begin() + 1, "started");
        EXPECT_EQ (f.events.log, expected) << c.name;
        EXPECT_EQ (f.taken.size(), c.code == 0 ? 1u : 0u) << c.name;
        EXPECT_EQ (f.model.getNumFilesBeingLoaded(), 0) << c.name;
    }
}

// NaN, infinities and levels whose energy overflows leave no measurable frame: such a file is
// refused rather than made a track at the floor. Digital silence is a level, if the lowest.
TEST (ReferenceFileLoaderModel, AudioWithoutFiniteEnergyIsRefused)
{
    Files files;
    juce::WavAudioFormat wav;
    const auto filled = [] (float (*sample) (int))
    {
        juce::AudioBuffer<float> audio (2, (int) (10.5 * Files::rate));
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, sample (i));
        return audio;
    };

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        int code;
    };
    const Case cases[] = {
        { "NaN", filled ([] (int) { return std::numeric_limits<float>::quiet_NaN(); }), 20 },
        { "infinity", filled ([] (int) { return std::numeric_limits<float>::infinity(); }), 20 },
        { "minus infinity", filled ([] (int) { return -std::numeric_limits<float>::infinity(); }), 20 },
        { "plus and minus 3e38", filled ([] (int i) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; }), 20 },
        { "digital silence", filled ([] (int) { return 0.0f; }), 0 },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        EXPECT_EQ (f.load (files.write (juce::String (c.name) + ".wav", wav, c.audio, 32)), c.code) << c.name;
        EXPECT_EQ (f.taken.size(), c.code == 0 ? 1u : 0u) << c.name;
    }
}

namespace
{
/** Counts the analyses the loader has begun to build (before any of their parts is built). */
struct BuildStarts
{
    BuildStarts() { ++started; }
    static inline std::atomic<int> started { 0 };
};

struct NotingAnalyzer
{
    struct LTASProcessor : BuildStarts, LTASAnalyzer::LTASProcessor
    {
        using LTASAnalyzer::LTASProcessor::LTASProcessor;
    };
};
} // namespace

// A file's analysis is built inside the read's callback, which closing waits for. At 768 kHz its
// transforms have 65536 points, and a measured plan of that size takes FFTW's planner about a
// second: closing during a file's first block must not wait for one.
TEST (ReferenceFileLoaderModel, ClosingDuringTheFirstBlockOfA768kHzFileReturnsWithinABlock)
{
    Files files;
    constexpr double rate = 768000.0;
    const auto file = files.folder.getChildFile ("768k.wav");
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> noise (1, (int) rate);
        juce::Random random (768);
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (0, i, 0.2f * (random.nextFloat() - 0.5f));
        for (int second = 0; second < 11; ++second)
            writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    using NotingModel = Common::ReferenceFileLoaderModel<NotingAnalyzer, RecordedTarget>;
    BuildStarts::started = 0;
    int sinkCalls = 0;
    auto model = std::make_unique<NotingModel> ([&] (std::unique_ptr<RecordedTarget>&&) { ++sinkCalls; return 0; });
    model->loadFile (file);
    for (int i = 0; i < 30000 && BuildStarts::started == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_EQ (BuildStarts::started.load(), 1);

    // Closing waits for the rest of the analysis being built and a block at most: compared with
    // building one and analysing a block here, on the same machine under the same load, rather
    // than with a time (a measured plan of this size took about a second, far beyond this).
    const auto closing = std::chrono::steady_clock::now();
    model.reset();
    const auto closingTime = std::chrono::steady_clock::now() - closing;
    EXPECT_EQ (sinkCalls, 0);

    const auto building = std::chrono::steady_clock::now();
    {
        LTASAnalyzer::LTASProcessor analysis ("768k", (float) rate, 1);
        juce::AudioBuffer<float> block (1, NotingModel::blockSize);
        block.clear();
        const zuvo::dsp::ChannelBlock view (block.getArrayOfWritePointers(), 1, 0, (uint64_t) block.getNumSamples());
        analysis.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
    }
    const auto buildingTime = std::chrono::steady_clock::now() - building;
    EXPECT_LT (closingTime, 4 * buildingTime + std::chrono::milliseconds (250));
}
