// Reference tracks loaded through the processor's requests, as the editor loads them.
#include "PluginProcessor.h"

#include "TestSupport.h"
#include "TrackFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace
{

using arvo::test::TrackFiles;

/** The bytes this process has read through read calls so far, -1 where the system does not say:
    what a file reader has read, counted rather than timed. The reads of the decoder processes it
    has reaped count too, and the samples they sent over their pipes count again. */
long long bytesReadSoFar()
{
    std::ifstream io ("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

/** Listens to the loader's notifications like the editor's reference-track view does. */
struct ViewSide
{
    explicit ViewSide (movra::Requests& r) : requests (r)
    {
        requests.registerListener ("set_num_reference_tracks_being_loaded", owner, [this] (const movra::Value& v) {
            log.push_back ("count " + std::to_string (std::get<std::int32_t> (v)));
        });
        requests.registerListener ("set_reference_track_loading_started", owner, [this] (const movra::Value& v) {
            const auto& m = std::get<std::map<std::int32_t, std::string>> (v);
            log.push_back ("started");
            started = m;
        });
        requests.registerListener ("set_reference_track_loading_result", owner, [this] (const movra::Value& v) {
            const auto& r = std::get<std::vector<std::int32_t>> (v);
            log.push_back ("result " + std::to_string (r.at (1)));
            results[r.at (0)] = r.at (1);
        });
        requests.registerListener ("set_reference_track_loading_progress", owner, [this] (const movra::Value& v) {
            percents.push_back (std::get<std::vector<std::int32_t>> (v).at (1));
        });
    }

    ~ViewSide()
    {
        for (const auto* id : { "set_num_reference_tracks_being_loaded", "set_reference_track_loading_started",
                                "set_reference_track_loading_result", "set_reference_track_loading_progress" })
            requests.unregisterListener (id, owner);
    }

    int load (const juce::File& file) { return load (file.getFullPathName().toStdString()); }

    /** The path's bytes as the editor sends them. */
    int load (const std::string& path)
    {
        const auto id = (std::int32_t) juce::String::fromUTF8 (path.data(), (int) path.size()).hashCode();
        requests.notify ("load_reference_track", movra::Value (path));
        EXPECT_TRUE (arvo::test::pumpUntil ([&] { return results.count (id) != 0; }, 30000)) << path;
        return results[id];
    }

    movra::Requests& requests;
    const std::string owner = "test view";
    std::vector<std::string> log;
    std::map<std::int32_t, std::int32_t> results;
    std::map<std::int32_t, std::string> started;
    std::vector<std::int32_t> percents;
};
} // namespace

TEST (ReferenceTrackLoading, RequestsNotificationsAndRefusals)
{
    TrackFiles files;
    PluginProcessor processor;
    auto& requests = processor.getProcessorMemory().requests;
    ViewSide view (requests);

    // Supported extensions, with or without the dot, in any case.
    for (const auto* ext : { "wav", ".WAV", "flac", "aiff", "aifc", ".AIFC" })
        EXPECT_TRUE (std::get<bool> (requests.request ("get_is_file_extension_supported", movra::Value (std::string (ext))))) << ext;
    for (const auto* ext : { "", "txt", "wma" })
        EXPECT_FALSE (std::get<bool> (requests.request ("get_is_file_extension_supported", movra::Value (std::string (ext))))) << ext;

    const auto first = files.wav ("one.wav", 11.0);
    EXPECT_EQ (view.load (first), 0);
    const std::vector<std::string> sequence { "count 1", "started", "result 0", "count 0" };
    EXPECT_EQ (view.log, sequence);
    ASSERT_EQ (view.started.size(), 1u);
    EXPECT_EQ (view.started.begin()->second, first.getFullPathName().toStdString() + std::string (1, '\0') + "one.wav");
    EXPECT_FALSE (view.percents.empty());
    EXPECT_EQ (view.percents.back(), 100);

    // Refused at once: count up, result, count down, no start.
    view.log.clear();
    EXPECT_EQ (view.load (files.folder), 1);
    EXPECT_EQ (view.log, (std::vector<std::string> { "count 1", "result 1", "count 0" }));
    EXPECT_EQ (view.load (files.wav ("short.wav", 9.9)), 16);

    // Same title as a held track: refused with 7 after the analysis.
    EXPECT_EQ (view.load (files.wav ("other.wav", 11.0, 330.0, "one.wav")), 7);

    // Eight tracks at most: the ninth is analysed and refused with 17.
    for (int i = 2; i <= 8; ++i)
        EXPECT_EQ (view.load (files.wav ("t" + juce::String (i) + ".wav", 10.5, 200.0 + 50.0 * i)), 0) << i;
    EXPECT_EQ (view.load (files.wav ("ninth.wav", 10.5, 900.0)), 17);

    EXPECT_EQ (std::get<std::int32_t> (requests.request ("get_num_reference_tracks_being_loaded", movra::Value())), 0);
}

// A file's name is bytes: one written in Latin-1 rather than UTF-8 loads like any other. JUCE
// sizes an unsized conversion by what it decodes, and "\xe0" (à) decodes as the end of the text.
TEST (ReferenceTrackLoading, ANameThatIsNotUtf8Loads)
{
    TrackFiles files;
    PluginProcessor processor;
    ViewSide view (processor.getProcessorMemory().requests);

    const auto written = files.wav ("written.wav", 10.5);
    const auto latin1 = written.getParentDirectory().getFullPathName().toStdString() + "/voil\xe0 un caf\xe9.wav";
    ASSERT_EQ (std::rename (written.getFullPathName().toRawUTF8(), latin1.c_str()), 0);
    // Removed by its bytes: JUCE's folder listing overruns its copy of such a name, too.
    struct RemovedAtEnd
    {
        ~RemovedAtEnd() { std::remove (path.c_str()); }
        std::string path;
    } removed { latin1 };

    EXPECT_EQ (view.load (latin1), 0);
    EXPECT_EQ (view.log, (std::vector<std::string> { "count 1", "started", "result 0", "count 0" }));
    // The path comes back as it was sent; the title is the name read as Latin-1, in UTF-8.
    ASSERT_EQ (view.started.size(), 1u);
    EXPECT_EQ (view.started.begin()->second, latin1 + std::string (1, '\0') + "voil\xc3\xa0 un caf\xc3\xa9.wav");
}

TEST (ReferenceTrackLoading, PercentsRoundHalvesToEven)
{
    using Controller = Common::ReferenceFileLoaderController<LTASAnalyzer, ReferenceFileTarget, TargetController>;
    EXPECT_EQ (Controller::toPercent (0.125f), 12);
    EXPECT_EQ (Controller::toPercent (0.375f), 38);
    EXPECT_EQ (Controller::toPercent (1.0f / 40.0f), 2);
}

TEST (ReferenceTrackLoading, ClosingWhileLoadingReturnsPromptly)
{
    if (bytesReadSoFar() < 0)
        GTEST_SKIP() << "needs the process's read count (/proc/self/io)";

    TrackFiles files;
    const auto a = files.wav ("a.wav", 150.0); // about 400 blocks each
    const auto b = files.wav ("b.wav", 150.0);

    for (int waitForPercents : { 0, 1, 3 })
    {
        auto processor = std::make_unique<PluginProcessor>();
        auto& requests = processor->getProcessorMemory().requests;
        int percent = -1;
        requests.registerListener ("set_reference_track_loading_progress", "test view", [&] (const movra::Value& v) {
            percent = std::max (percent, std::get<std::vector<std::int32_t>> (v).at (1));
        });

        requests.notify ("load_reference_track", movra::Value (a.getFullPathName().toStdString()));
        requests.notify ("load_reference_track", movra::Value (b.getFullPathName().toStdString()));
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return percent >= waitForPercents; }, 60000));

        // The reads stop at their next block: closing reads a block or so of each file, however
        // the scheduler runs the readers meanwhile, where waiting for the files would read the
        // tens of megabytes still to come. Each 16-bit sample is read three times over: two
        // bytes by its decoder from the file, four as a float from the decoder's pipe.
        const auto readBeforeClosing = bytesReadSoFar();
        processor.reset();
        EXPECT_LT (bytesReadSoFar() - readBeforeClosing, 3 * a.getSize() / 4) << "closed after " << waitForPercents << " percent";

        arvo::test::pumpMessages (20); // nothing posted for the closed processor may run
    }
}

TEST (ReferenceTrackLoading, LoadedTrackSurvivesTheState)
{
    TrackFiles files;
    juce::MemoryBlock state;
    BandVector mean;
    int colour = 0;
    {
        PluginProcessor processor;
        ViewSide view (processor.getProcessorMemory().requests);
        ASSERT_EQ (view.load (files.wav ("kept.wav", 11.0)), 0);
        processor.getStateInformation (state);
        const auto& targets = processor.getMainController().getTargetController();
        targets.readTrackTarget (0, [&] (const Target& track) { mean = track.ltas; });
        colour = targets.getReferenceTrackTargetColourARGB (0);
    }
    PluginProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto& targets = restored.getMainController().getTargetController();
    ASSERT_EQ (targets.getNumReferenceTracks(), 1u);
    EXPECT_TRUE (targets.hasReferenceTrackNamed ("kept.wav"));
    BandVector restoredMean {};
    targets.readTrackTarget (0, [&] (const Target& track) { restoredMean = track.ltas; });
    EXPECT_EQ (restoredMean, mean);
    EXPECT_EQ (targets.getReferenceTrackTargetColourARGB (0), colour);
    EXPECT_NE (colour, -1);
    EXPECT_EQ (targets.getReferenceTargets().getActiveTracks() & 1u, 1u);
}
