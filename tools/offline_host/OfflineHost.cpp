// The offline host: loads the built VST3 the way a DAW does, streams an audio file (or a generated
// test programme) through it in host-sized blocks, checks that the audio comes out untouched,
// saves the state and restores it into a second instance, and, with a display, opens the editor
// and saves a screenshot of its window.
#include "PluginHostSupport.h"
#include "SavedStateReader.h"

#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
struct Options
{
    juce::String pluginPath;
    juce::File audioFile;
    juce::File screenshot { juce::File::getCurrentWorkingDirectory().getChildFile ("out/arvoquintel-editor.png") };
    int blockSize = 512;
    bool withEditor = true;
};

void usage()
{
    std::cout << "usage: arvo_offline_host [--plugin PATH.vst3] [--block N] [--screenshot FILE.png] [--no-editor] [AUDIO_FILE]\n"
                 "Without AUDIO_FILE a 4 s stereo 48 kHz programme of pink noise and a 1 kHz tone is used.\n";
}

bool parse (int argc, char** argv, Options& options)
{
#ifdef ARVO_DEFAULT_VST3
    options.pluginPath = ARVO_DEFAULT_VST3;
#endif
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        auto next = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (arg == "--plugin") options.pluginPath = next();
        else if (arg == "--block") options.blockSize = next().getIntValue();
        else if (arg == "--screenshot") options.screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--no-editor") options.withEditor = false;
        else if (arg == "--help" || arg == "-h") return false;
        else options.audioFile = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }
    return options.pluginPath.isNotEmpty() && options.blockSize > 0;
}

bool readAudio (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + " as audio";
        return false;
    }
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
    {
        error = "file too long";
        return false;
    }
    sampleRate = reader->sampleRate;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return true;
}

juce::String levelsText (const juce::AudioBuffer<float>& buffer)
{
    juce::StringArray parts;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto rms = buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
        const auto peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples());
        parts.add ("ch" + juce::String (channel + 1) + " RMS " + juce::String (juce::Decibels::gainToDecibels (rms, -100.0f), 2)
                   + " dB, peak " + juce::String (juce::Decibels::gainToDecibels (peak, -100.0f), 2) + " dB");
    }
    return parts.joinIntoString ("; ");
}

/** Saves a picture of the window; whileWaiting runs repeatedly while the capture is taken. */
bool captureWindow (juce::Component& window, const juce::File& target, const std::function<void()>& whileWaiting)
{
    target.getParentDirectory().createDirectory();
    target.deleteFile();

    // An X-level capture also holds what OpenGL drew; a component snapshot is the fallback.
    const juce::File importTool ("/usr/bin/import");
    if (auto* peer = window.getPeer(); peer != nullptr && importTool.existsAsFile())
    {
        const auto windowId = juce::String::toHexString ((juce::pointer_sized_int) peer->getNativeHandle());
        juce::ChildProcess process;
        if (process.start (juce::StringArray { importTool.getFullPathName(), "-window", "0x" + windowId,
                                               target.getFullPathName() }))
        {
            const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
            while (process.isRunning() && juce::Time::getMillisecondCounter() < giveUp)
                whileWaiting();
            if (target.existsAsFile() && target.getSize() > 0)
                return true;
        }
    }

    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    juce::FileOutputStream stream (target);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** Streams the input through the plug-in in blocks, looping, at about real-time pace, running
    the message loop between blocks as a host's UI does. */
class Player
{
public:
    Player (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& in, int size, double rate)
        : plugin (p), input (in), blockSize (size), blockMs (1000.0 * size / rate), block (in.getNumChannels(), size)
    {
    }

    /** Plays one block when it is due, else runs the message loop until it is. */
    void step()
    {
        if (input.getNumSamples() <= blockSize)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            return;
        }

        const auto wait = start + (blocks + 1) * blockMs - juce::Time::getMillisecondCounterHiRes();
        if (wait > 0.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (std::max (1, (int) wait));
            return;
        }

        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        position = (position + blockSize) % (input.getNumSamples() - blockSize);
        plugin.processBlock (block, midi);
        ++blocks;
    }

    void playFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        while (juce::Time::getMillisecondCounterHiRes() < end)
            step();
    }

private:
    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& input;
    const int blockSize;
    const double blockMs;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    const double start = juce::Time::getMillisecondCounterHiRes();
    juce::int64 blocks = 0;
    int position = 0;
};

/** The offline run keeps its preferences in a folder of its own, deleted at the end: the user's
    own preferences stay untouched, and the first-start guided tour and consent question (which
    cover the editor until answered) are marked as seen there, so the screenshot shows the
    measurement. JUCE finds the preferences folder through HOME, so the run gets a private home
    whose Documents folder is the user's own: presets still go where the user keeps them. */
class PrivatePreferences
{
public:
    PrivatePreferences()
    {
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        home.createDirectory();
        documents.createDirectory();
        documents.createSymbolicLink (home.getChildFile ("Documents"), true);

        const auto file = home.getChildFile (".config/com.korvane.arvoquintel/com.korvane.arvoquintel.plist");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dict>\n"
                              "  <key>guidedTourTaken</key>\n  <string>true</string>\n"
                              "  <key>AnalyticsConsentGiven</key>\n  <string>false</string>\n</dict>\n");
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivatePreferences()
    {
        setenv ("HOME", userHome.toRawUTF8(), 1);
        home.getChildFile ("Documents").deleteFile(); // the link only
        home.deleteRecursively (false);
    }

private:
    juce::String userHome { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("arvo-offline-home", {}, false) };
};

int run (const Options& options)
{
    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    juce::String error;

    if (options.audioFile != juce::File())
    {
        if (! readAudio (options.audioFile, input, sampleRate, error))
        {
            std::cerr << "error: " << error << "\n";
            return 2;
        }
        std::cout << "input: " << options.audioFile.getFullPathName() << "\n";
    }
    else
    {
        input = arvo::host::makeTestProgramme (2, sampleRate, 4.0);
        std::cout << "input: generated programme (pink noise + 1 kHz tone)\n";
    }
    std::cout << "  " << input.getNumChannels() << " channel(s), " << sampleRate << " Hz, "
              << input.getNumSamples() << " samples (" << juce::String (input.getNumSamples() / sampleRate, 2) << " s)\n";

    auto plugin = arvo::host::loadVst3 (options.pluginPath, sampleRate, options.blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "error: cannot load plug-in: " << error << "\n";
        return 3;
    }
    std::cout << "plug-in: " << plugin->getName() << " from " << options.pluginPath << "\n";

    const auto layout = arvo::host::channelSetForCount (input.getNumChannels());
    if (layout.isDisabled() || ! arvo::host::setMainLayout (*plugin, layout))
    {
        std::cerr << "error: the plug-in accepts mono, stereo and 5.1; this input has "
                  << input.getNumChannels() << " channels\n";
        return 4;
    }
    std::cout << "  layout: " << layout.getDescription() << ", " << plugin->getParameters().size()
              << " host parameter(s)\n";

    plugin->prepareToPlay (sampleRate, options.blockSize);
    auto output = input;
    arvo::host::processInBlocks (*plugin, output, options.blockSize);
    const bool untouched = arvo::host::bitIdentical (input, output);
    std::cout << "processed in blocks of " << options.blockSize << ": audio "
              << (untouched ? "passed through bit-identical" : "WAS CHANGED") << "\n";
    std::cout << "measured: " << levelsText (input) << "\n";

    bool screenshotOk = true;
    if (options.withEditor && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::cout << "editor: none\n";
            screenshotOk = false;
        }
        else
        {
            juce::DocumentWindow window ("arvoquintel", juce::Colours::black, 0, true);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (editor.get(), true);
            window.setTopLeftPosition (40, 40);
            window.setVisible (true);

            // The editor shows what it receives while it is open: play the input again, at about
            // its own pace, also while the picture is taken, so that it holds the spectrum and
            // levels of audio that is playing.
            Player player (*plugin, input, options.blockSize, sampleRate);
            player.playFor (2500);
            screenshotOk = captureWindow (window, options.screenshot, [&] { player.step(); });
            window.clearContentComponent();
            window.setVisible (false);
            plugin->editorBeingDeleted (editor.get());
            editor.reset();
            std::cout << "editor: " << (screenshotOk ? "screenshot saved to " + options.screenshot.getFullPathName()
                                                     : juce::String ("screenshot FAILED")) << "\n";
        }
    }
    else
    {
        std::cout << "editor: skipped (no display)\n";
    }

    // Every host parameter to the end of its range farther from its default, so the restore below
    // proves each one travels (the range ends are exact values of every parameter).
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    {
        juce::AudioBuffer<float> silence (input.getNumChannels(), options.blockSize);
        silence.clear();
        arvo::host::processInBlocks (*plugin, silence, options.blockSize);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto second = arvo::host::loadVst3 (options.pluginPath, sampleRate, options.blockSize, error);
    bool restored = second != nullptr;
    if (restored)
    {
        second->setStateInformation (state.getData(), (int) state.getSize());
        for (int i = 0; i < plugin->getParameters().size() && restored; ++i)
            restored = plugin->getParameters()[i]->getValue() == second->getParameters()[i]->getValue();
    }
    std::cout << "state: " << state.getSize() << " bytes saved; restore into a second instance "
              << (restored ? "matched every parameter" : "FAILED") << "\n";
    if (second != nullptr)
    {
        juce::StringArray texts;
        for (auto* parameter : second->getParameters())
            texts.add (parameter->getName (64) + " = " + parameter->getCurrentValueAsText());
        std::cout << "  restored: " << texts.joinIntoString (", ") << "\n";
    }

    // The measurement travels in the state too: read the long-term average back from the saved
    // bytes, and from what the second instance saves after its restore.
    const auto average = arvo::host::readLongTermAverage (arvo::host::pluginStateFromHostState (state));
    bool averageRestored = false;
    if (average.has_value())
    {
        std::cout << "long-term average read back from the saved state (octave bands):\n ";
        for (const auto& octave : arvo::host::octaveLevels (*average))
            std::cout << " " << juce::String (octave.centre >= 1000.0 ? juce::String (octave.centre / 1000.0, 0) + "k"
                                                                      : juce::String (octave.centre, 0))
                      << " Hz " << juce::String (octave.level, 1) << " dB;";
        std::cout << "\n";

        if (second != nullptr)
        {
            juce::MemoryBlock secondState;
            second->getStateInformation (secondState);
            averageRestored = arvo::host::readLongTermAverage (arvo::host::pluginStateFromHostState (secondState)) == average;
        }
        std::cout << "  the second instance " << (averageRestored ? "holds the same long-term average" : "DIFFERS") << "\n";
    }
    else
    {
        std::cout << "long-term average: NOT FOUND in the saved state\n";
    }

    // Each instance writes the preset "default" into the user's preset folder; list what is there.
    const auto presetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getLinkedTarget()
                                  .getChildFile ("korvane/arvoQuintel/Presets");
    juce::StringArray presetNames;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
        if (const auto name = file.getRelativePathFrom (presetFolder); ! name.startsWithChar ('.') && ! name.contains ("/."))
            presetNames.add (name);
    presetNames.sortNatural();
    std::cout << "presets in " << presetFolder.getFullPathName() << ": "
              << (presetNames.isEmpty() ? juce::String ("none") : presetNames.joinIntoString (", ")) << "\n";

    plugin->releaseResources();
    return untouched && restored && averageRestored && screenshotOk ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        usage();
        return options.pluginPath.isEmpty() ? 2 : 0;
    }

    arvo::host::prepareXlibForConsoleProgram();
    const PrivatePreferences preferences;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return run (options);
}
