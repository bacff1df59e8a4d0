// The built VST3's editor in JUCE's VST3 hosting, as a DAW shows it: opened in a window while
// audio runs, closed and opened again.
#include "../HostedPlugin.h"
#include "PluginHostSupport.h"
#include "RealtimeProgramme.h"
#include "SavedStateReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Before JUCE touches the display: Xlib thread support and a tolerant error handler.
[[maybe_unused]] const bool xlibPrepared = (arvo::host::prepareXlibForConsoleProgram(), true);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Counts the host notifications that only non-parameter state changed (the editor's view state
    is part of the plug-in state, so closing the editor changes it). The plug-in may report from
    its own message thread. */
struct StateListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }
    std::atomic<int> stateChanges { 0 };
};

/** A host's audio thread for as long as it lives: feeds the plug-in the programme in host-sized
    blocks, in time with the clock, while the test's thread runs the message loop as a host's UI
    thread does. The audio does not wait for the messages: on the software path the editor draws
    on the message thread, and a frame drawn under a sanitizer takes a third of a second and more,
    longer than the analysis takes to decide that no audio is coming in. */
arvo::RealtimeProgramme audioThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& programme)
{
    return { plugin, sampleRate, programme.getNumChannels(), blockSize, arvo::RealtimeProgramme::loop (programme) };
}

/** Plays the programme for a while with the message loop running. */
void runWithAudio (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& programme, int milliseconds)
{
    const auto audio = audioThread (plugin, programme);
    arvo::test::pumpMessages (milliseconds);
}
/** A loaded, prepared stereo instance. */
std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
{
    return arvo::test::loadPreparedStereo (ARVO_VST3_BUNDLE, sampleRate, blockSize);
}

using EditorWindow = arvo::test::HostEditorWindow;

/** The editor's view state as the plug-in saves it right now (with its editor open, the current one). */
juce::NamedValueSet currentViewState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return arvo::host::readEditorViewState (arvo::host::pluginStateFromHostState (state));
}

/** The spread of the displayed spectrum (curve 1) in dB: flat until audio was measured. */
double spectrumSpread (const juce::NamedValueSet& viewState)
{
    const auto& spectrum = viewState["plotControllerState"][0];
    if (spectrum.size() < 332)
        return 0.0;
    double low = 1000.0, high = -1000.0;
    for (int band = 0; band < 332; ++band)
    {
        low = std::min (low, (double) spectrum[band]);
        high = std::max (high, (double) spectrum[band]);
    }
    return high - low;
}

/** How many channels' RMS levels the displayed meters show above -40 dB. */
int loudChannels (const juce::NamedValueSet& viewState)
{
    const auto& levels = viewState["plotControllerState"][1];
    int loud = 0;
    for (int channel = 0; channel < 6 && channel < levels.size(); ++channel)
        loud += (double) levels[channel] > -40.0 ? 1 : 0;
    return loud;
}

/** Plays the audio, reading the view state every tenth of a second, until it satisfies the check
    or a minute has passed; returns the last view state read. The state is read while the audio
    goes on: the display lets the levels fall as soon as no audio arrives. The limit is in time:
    under ThreadSanitizer on a busy machine the first frames of the software path come late. */
template <typename Check>
juce::NamedValueSet playUntil (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& audio, Check done)
{
    const auto playing = audioThread (plugin, audio);
    juce::NamedValueSet viewState;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
    {
        arvo::test::pumpMessages (100);
        viewState = currentViewState (plugin);
        if (done (viewState))
            break;
    }
    return viewState;
}

/** Takes "UseOpenGL" out of the preferences file, as if it had never been set. */
void forgetUseOpenGL()
{
    auto xml = juce::XmlDocument::parse (arvo::test::preferencesFile());
    ASSERT_NE (xml, nullptr);
    auto* dict = xml->hasTagName ("dict") ? xml.get() : xml->getChildByName ("dict");
    ASSERT_NE (dict, nullptr);
    for (auto* key : dict->getChildWithTagNameIterator ("key"))
    {
        if (key->getAllSubText() == "UseOpenGL")
        {
            dict->removeChildElement (key->getNextElement(), true);
            dict->removeChildElement (key, true);
            break;
        }
    }
    ASSERT_TRUE (xml->writeTo (arvo::test::preferencesFile()));
}

/** An instance started with "UseOpenGL" stored as given. */
std::unique_ptr<juce::AudioPluginInstance> loadPreparedWithUseOpenGL (bool on)
{
    return arvo::test::loadPreparedStereoWithUseOpenGL (ARVO_VST3_BUNDLE, sampleRate, blockSize, on);
}
} // namespace

TEST (HostedEditor, PlotsFollowTheStreamsWithOpenGLOnAndOff)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";
    const auto programme = arvo::host::makeTestProgramme (2, sampleRate, 1.0);

    for (const bool openGL : { false, true })
    {
        auto plugin = loadPreparedWithUseOpenGL (openGL);
        ASSERT_NE (plugin, nullptr);

        EditorWindow open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_LT (spectrumSpread (currentViewState (*plugin)), 1.0) << "nothing measured yet";

        const auto mode = openGL ? "OpenGL" : "software";
        const auto viewState = playUntil (*plugin, programme, [] (const juce::NamedValueSet& state)
                                          { return spectrumSpread (state) > 10.0 && loudChannels (state) == 2; });
        EXPECT_GT (spectrumSpread (viewState), 10.0) << mode << ": the spectrum follows the audio";
        EXPECT_EQ (loudChannels (viewState), 2) << mode << ": both channels' levels reached the meters";
    }
    arvo::test::storeUseOpenGL (true);
}

// A new instance writes the default "true" of a preference the file lacks and tells every
// listener of the process: an editor open on the software path switches to OpenGL while audio
// plays, and its frames go on.
TEST (HostedEditor, UseOpenGLWrittenWhileTheEditorIsOpenSwitchesItOver)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";
    const auto programme = arvo::host::makeTestProgramme (2, sampleRate, 1.0);

    auto plugin = loadPreparedWithUseOpenGL (false);
    ASSERT_NE (plugin, nullptr);
    EditorWindow open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    runWithAudio (*plugin, programme, 300);

    forgetUseOpenGL();
    auto second = loadPrepared();
    ASSERT_NE (second, nullptr);

    // Frames after the switch: audio brings the levels up, silence lets them fall again.
    const auto loud = [] (const juce::NamedValueSet& state) { return loudChannels (state) == 2; };
    EXPECT_TRUE (loud (playUntil (*plugin, programme, loud)));

    juce::AudioBuffer<float> silence (2, programme.getNumSamples());
    silence.clear();
    const auto quiet = [] (const juce::NamedValueSet& state) { return loudChannels (state) == 0; };
    EXPECT_TRUE (quiet (playUntil (*plugin, silence, quiet))) << "the meters fall: frames are drawn after the switch";
    second.reset();
}

TEST (HostedEditor, TheViewStateRestoresTheSizeAndClampsAForgedOne)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    struct Case
    {
        juce::var width, height;
        int expected;
    };
    // A width and height that differ give a square of the width, as the resizer would.
    for (const auto& c : { Case { 900, 900, 900 }, Case { 900, 700, 900 }, Case { 5000, 5000, 1050 },
                           Case { -3, 0, 700 }, Case { juce::var ("900"), juce::var ("900"), 700 } })
    {
        juce::NamedValueSet forged;
        forged.set ("editorWidth", c.width);
        forged.set ("editorHeight", c.height);
        const auto edited = arvo::host::withEditorViewState (saved, forged);
        plugin->setStateInformation (edited.getData(), (int) edited.getSize());
        arvo::test::pumpMessages (20);

        EditorWindow open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        arvo::test::pumpMessages (100);
        EXPECT_EQ (open.editor->getWidth(), c.expected) << c.width.toString();
        EXPECT_EQ (open.editor->getHeight(), c.expected) << c.height.toString();
    }

    // The size kept at closing comes back with the project.
    {
        EditorWindow open (*plugin);
        arvo::test::pumpMessages (50);
    }
    juce::MemoryBlock kept;
    plugin->getStateInformation (kept);
    const auto viewState = arvo::host::readEditorViewState (arvo::host::pluginStateFromHostState (kept));
    EXPECT_EQ ((int) viewState["editorWidth"], 700);
    EXPECT_TRUE (viewState["plotControllerState"].isArray());
}

TEST (HostedEditor, OpensWhileAudioRunsAndClosesAndReopensCleanly)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display";

    juce::String error;
    auto plugin = arvo::host::loadVst3 (ARVO_VST3_BUNDLE, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (arvo::host::setMainLayout (*plugin, juce::AudioChannelSet::stereo()));
    plugin->prepareToPlay (sampleRate, blockSize);

    StateListener listener;
    plugin->addListener (&listener);
    const auto programme = arvo::host::makeTestProgramme (2, sampleRate, 1.0);

    for (int round = 1; round <= 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;

        {
            juce::DocumentWindow window ("arvoquintel", juce::Colours::black, 0, true);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);

            runWithAudio (*plugin, programme, 600);

            // The host's editor takes the size of the plug-in's view.
            EXPECT_EQ (editor->getWidth(), 700) << "round " << round;
            EXPECT_EQ (editor->getHeight(), 700) << "round " << round;

            window.clearContentComponent();
        }

        // Internal parameters that follow the audio (whether audio is incoming, the reference
        // zone's current target) report state changes too, at times of their own: once the audio
        // has stopped they settle ("audio incoming" turns off a few analysis intervals later),
        // and only then is what the closing itself reports counted.
        for (int quietFor = 0, waited = 0, last = listener.stateChanges.load(); quietFor < 1000 && waited < 10000;
             waited += 50)
        {
            arvo::test::pumpMessages (50);
            const int now = listener.stateChanges.load();
            quietFor = now == last ? quietFor + 50 : 0;
            last = now;
        }
        const int changesBeforeClosing = listener.stateChanges.load();
        editor.reset();
        EXPECT_EQ (listener.stateChanges - changesBeforeClosing, 1) << "closing tells the host once that the state changed";
        arvo::test::pumpMessages (50);
    }

    // The instance keeps working after its editors are gone.
    auto buffer = programme;
    arvo::host::processInBlocks (*plugin, buffer, blockSize);
    EXPECT_TRUE (arvo::host::bitIdentical (buffer, programme));

    plugin->removeListener (&listener);
    plugin->releaseResources();
}
