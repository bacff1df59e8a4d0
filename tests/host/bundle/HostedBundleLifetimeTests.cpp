// The built VST3 as hosts that keep plug-ins in their own process meet it: loaded, shown, played,
// closed and unloaded again and again, and beside a second copy of itself. The module is marked
// never to be unmapped, so after the host's last ModuleExit and dlclose it stays where it was,
// a later load finds the same mapping, and no thread of ours is left behind.
#include "../HostedPlugin.h"
#include "PluginHostSupport.h"
#include "RealtimeProgramme.h"
#include "SavedStateReader.h"
#include "TestSupport.h"
#include "XdndDrop.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iostream>
#include <string>

namespace
{
// Before JUCE touches the display: Xlib thread support and a tolerant error handler.
[[maybe_unused]] const bool xlibPrepared = (arvo::host::prepareXlibForConsoleProgram(), true);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::File moduleOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

/** How many of the process's mappings are of that file. */
int mappingsOf (const juce::File& file)
{
    const auto path = file.getLinkedTarget().getFullPathName().toStdString();
    std::ifstream maps ("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline (maps, line);)
        if (line.size() >= path.size() && line.compare (line.size() - path.size(), path.size(), path) == 0)
            ++count;
    return count;
}

int threadCount()
{
    int count = 0;
    if (auto* tasks = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir (tasks);
    }
    return count;
}

/** Resident memory of the process in bytes. */
juce::int64 residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    juce::int64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (juce::int64) sysconf (_SC_PAGESIZE);
}

/** JUCE's hosting keeps every module it opened until its shared objects are deleted at shutdown:
    deleting them now is what a host does when it closes the last instance of a plug-in, ModuleExit
    and dlclose. The host's own windowing objects go with them and come back when next used. */
void unloadModules()
{
    juce::DeletedAtShutdown::deleteAll();
    arvo::test::pumpMessages (20);
}

std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const juce::File& bundle)
{
    return arvo::test::loadPreparedStereo (bundle.getFullPathName(), sampleRate, blockSize);
}

using EditorWindow = arvo::test::HostEditorWindow;

arvo::RealtimeProgramme audioThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& programme)
{
    return { plugin, sampleRate, programme.getNumChannels(), blockSize, arvo::RealtimeProgramme::loop (programme) };
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

std::vector<float> hostParameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** Moves every host parameter to a value of its own for that copy. */
void moveHostParameters (juce::AudioPluginInstance& plugin, float towards)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (towards);
}

/** Reads one varint field of an encoded message; -1 when it is absent or the bytes break off. */
juce::int64 varintField (const std::string& message, int wanted, std::string* lengthDelimited = nullptr)
{
    std::size_t at = 0;
    const auto varint = [&] (juce::uint64& value) {
        value = 0;
        for (int shift = 0; at < message.size() && shift < 64; shift += 7)
        {
            const auto byte = (unsigned char) message[at++];
            value |= (juce::uint64) (byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    };
    juce::uint64 tag = 0, value = 0;
    while (at < message.size() && varint (tag))
    {
        const int field = (int) (tag >> 3), type = (int) (tag & 7);
        if (type == 0)
        {
            if (! varint (value))
                return -1;
            if (field == wanted)
                return (juce::int64) value;
        }
        else if (type == 2)
        {
            if (! varint (value) || value > message.size() - at)
                return -1;
            if (field == wanted && lengthDelimited != nullptr)
            {
                *lengthDelimited = message.substr (at, (std::size_t) value);
                return 0;
            }
            at += (std::size_t) value;
        }
        else
        {
            at += type == 5 ? 4 : type == 1 ? 8 : message.size();
        }
    }
    return -1;
}

/** How many reference tracks the plug-in's saved state says it holds: the state's parameters
    (field 3) hold the count as target_num_available_reference_tracks (field 11). */
int referenceTracksOf (juce::AudioPluginInstance& plugin)
{
    const auto state = arvo::host::pluginStateFromHostState (stateOf (plugin));
    std::string parameters;
    const std::string bytes (static_cast<const char*> (state.getData()), state.getSize());
    if (varintField (bytes, 3, &parameters) != 0)
        return -1;
    return (int) std::max<juce::int64> (0, varintField (parameters, 11));
}

/** A reference track a user would drop: twelve seconds of stereo noise (ten is the least taken). */
juce::File writeReferenceTrack (const juce::File& folder)
{
    const auto file = folder.getChildFile ("reference.wav");
    const auto audio = arvo::host::makeTestProgramme (2, sampleRate, 12.0, 7);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

/** A copy of the built bundle in a folder of its own, removed with it. */
struct BundleCopy
{
    explicit BundleCopy (const juce::String& name)
    {
        folder.getChildFile (name).createDirectory();
        bundle = folder.getChildFile (name).getChildFile (juce::File (ARVO_VST3_BUNDLE).getFileName());
        EXPECT_TRUE (juce::File (ARVO_VST3_BUNDLE).copyDirectoryTo (bundle)) << bundle.getFullPathName();
    }

    juce::TemporaryFile scratch;
    juce::File folder { scratch.getFile() };
    juce::File bundle;
};
} // namespace

TEST (HostedBundle, LoadsPlaysAndUnloadsTwentyTimesThenRunsBesideASecondCopy)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";
    const juce::File bundle (ARVO_VST3_BUNDLE);
    const auto module = moduleOf (bundle);
    ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();
    ASSERT_EQ (mappingsOf (module), 0) << "not loaded before the test";

    const auto programme = arvo::host::makeTestProgramme (2, sampleRate, 1.0);
    const juce::TemporaryFile tracks;
    ASSERT_TRUE (tracks.getFile().createDirectory());
    const auto track = writeReferenceTrack (tracks.getFile());
    int mappedAfterFirstUnload = 0, threadsAfterFirstUnload = 0;
    juce::int64 residentAfterFirstUnload = 0;

    for (int cycle = 1; cycle <= 20; ++cycle)
    {
        {
            auto plugin = loadPrepared (bundle);
            ASSERT_NE (plugin, nullptr) << "cycle " << cycle;
            {
                EditorWindow open (*plugin);
                ASSERT_NE (open.editor, nullptr) << "cycle " << cycle;
                const auto audio = audioThread (*plugin, programme);
                arvo::test::pumpMessages (300);

                // A reference track dropped on the editor is read on the plug-in's own threads.
                EXPECT_EQ (referenceTracksOf (*plugin), 0) << "cycle " << cycle;
                const auto dropped = arvo::test::dropFilesOnWindow ((unsigned long) (juce::pointer_sized_uint) open.window.getWindowHandle(),
                                                                    { track.getFullPathName().toStdString() },
                                                                    [] { arvo::test::pumpMessages (10); }, 30000);
                EXPECT_EQ (dropped, "") << "cycle " << cycle;
                EXPECT_TRUE (arvo::test::pumpUntil ([&] { return referenceTracksOf (*plugin) == 1; }, 60000))
                    << "cycle " << cycle << ": the dropped track was loaded";
            }

            auto buffer = programme;
            arvo::host::processInBlocks (*plugin, buffer, blockSize);
            EXPECT_TRUE (arvo::host::bitIdentical (buffer, programme)) << "cycle " << cycle;
            EXPECT_FALSE (arvo::host::readEditorViewState (arvo::host::pluginStateFromHostState (stateOf (*plugin))).isEmpty())
                << "cycle " << cycle;
            plugin->releaseResources();
        }
        unloadModules();

        // Unloaded, the module stays mapped, once: a load after the first finds it again.
        const int mapped = mappingsOf (module);
        EXPECT_GT (mapped, 0) << "cycle " << cycle << ": the module is marked never to be unmapped";
        if (cycle == 1)
        {
            mappedAfterFirstUnload = mapped;
            threadsAfterFirstUnload = threadCount();
            residentAfterFirstUnload = residentBytes();
        }
        EXPECT_EQ (mapped, mappedAfterFirstUnload) << "cycle " << cycle;
    }

    // No thread of ours is left behind by a cycle (threads that end on their own are given time).
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return threadCount() <= threadsAfterFirstUnload; }, 5000))
        << threadCount() << " threads after twenty cycles, " << threadsAfterFirstUnload << " after the first";
    std::cout << "after twenty cycles: " << mappingsOf (module) << " mappings of the module (" << mappedAfterFirstUnload
              << " after the first), " << threadCount() << " threads (" << threadsAfterFirstUnload << " after the first), "
              << (residentBytes() - residentAfterFirstUnload) / 1024 << " kB more resident memory than after the first"
              << std::endl;

    // Two copies of the bundle side by side, each with an instance, editor and audio of its own.
    BundleCopy first ("first"), second ("second");
    {
        auto a = loadPrepared (first.bundle);
        auto b = loadPrepared (second.bundle);
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        EXPECT_GT (mappingsOf (moduleOf (first.bundle)), 0);
        EXPECT_GT (mappingsOf (moduleOf (second.bundle)), 0);

        moveHostParameters (*a, 1.0f);
        moveHostParameters (*b, 0.0f);
        {
            EditorWindow openA (*a, 0), openB (*b, 720);
            ASSERT_NE (openA.editor, nullptr);
            ASSERT_NE (openB.editor, nullptr);
            const auto audioA = audioThread (*a, programme);
            const auto audioB = audioThread (*b, programme);
            arvo::test::pumpMessages (500);
        }

        // Each copy restores what the other saved, view state included, and saves it again.
        const auto savedA = stateOf (*a), savedB = stateOf (*b);
        const auto valuesA = hostParameterValues (*a), valuesB = hostParameterValues (*b);
        ASSERT_NE (valuesA, valuesB);
        const auto viewA = arvo::host::readEditorViewState (arvo::host::pluginStateFromHostState (savedA));
        ASSERT_FALSE (viewA.isEmpty());

        b->setStateInformation (savedA.getData(), (int) savedA.getSize());
        a->setStateInformation (savedB.getData(), (int) savedB.getSize());
        arvo::test::pumpMessages (50);
        EXPECT_EQ (hostParameterValues (*b), valuesA);
        EXPECT_EQ (hostParameterValues (*a), valuesB);
        EXPECT_EQ (arvo::host::readEditorViewState (arvo::host::pluginStateFromHostState (stateOf (*b))), viewA);
        EXPECT_EQ (stateOf (*b).getSize(), savedA.getSize());

        for (auto* plugin : { a.get(), b.get() })
        {
            auto buffer = programme;
            arvo::host::processInBlocks (*plugin, buffer, blockSize);
            EXPECT_TRUE (arvo::host::bitIdentical (buffer, programme));
            plugin->releaseResources();
        }
    }
    unloadModules();
    EXPECT_GT (mappingsOf (moduleOf (first.bundle)), 0);
    EXPECT_GT (mappingsOf (moduleOf (second.bundle)), 0);
}

// A measured run: fifty openings of one instance's editor while audio plays. The first opening
// learns the driver; the ones after it on a CPU rasteriser draw through the software path and
// make no OpenGL context, so what the process holds stays about where it was. The bound asserted
// is far above what is measured (a few MB), for a loaded machine.
TEST (HostedBundle, FiftyEditorOpeningsLeaveResidentMemoryAboutFlat)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";
    auto plugin = loadPrepared (juce::File (ARVO_VST3_BUNDLE));
    ASSERT_NE (plugin, nullptr);
    const auto programme = arvo::host::makeTestProgramme (2, sampleRate, 1.0);
    const auto audio = audioThread (*plugin, programme);

    juce::int64 afterFirst = 0, afterTenth = 0;
    for (int opening = 1; opening <= 50; ++opening)
    {
        {
            EditorWindow open (*plugin);
            ASSERT_NE (open.editor, nullptr) << "opening " << opening;
            arvo::test::pumpMessages (150);
        }
        arvo::test::pumpMessages (30);
        if (opening == 1)
            afterFirst = residentBytes();
        if (opening == 10)
            afterTenth = residentBytes();
    }
    const auto afterLast = residentBytes();
    const auto mb = [] (juce::int64 bytes) { return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MB"; };
    std::cout << "resident memory after the first opening " << mb (afterFirst) << ", after the 10th " << mb (afterTenth)
              << ", after the 50th " << mb (afterLast) << ": " << mb (afterLast - afterFirst) << " more over 49 openings"
              << std::endl;
    RecordProperty ("residentGrowthBytes", std::to_string (afterLast - afterFirst));
    EXPECT_LT (afterLast - afterFirst, (juce::int64) 40 * 1024 * 1024);
}
