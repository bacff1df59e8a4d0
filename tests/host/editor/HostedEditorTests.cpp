// The built VST3's editor in JUCE's VST3 hosting, as a DAW shows it: opened in a window while
// audio runs, closed and opened again.
#include "PluginHostSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Before JUCE touches the display: Xlib thread support and a tolerant error handler.
[[maybe_unused]] const bool xlibPrepared = (arvo::host::prepareXlibForConsoleProgram(), true);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Counts the host notifications that only non-parameter state changed (the editor's view state
    is part of the plug-in state, so closing the editor changes it). */
struct StateListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }
    int stateChanges = 0;
};

/** Feeds the plug-in audio in host-sized blocks for a while, running the message loop between
    blocks as a host's UI does. */
void runWithAudio (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& programme, int milliseconds)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (programme.getNumChannels(), blockSize);
    int position = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, programme, c, position, blockSize);
        position = (position + blockSize) % (programme.getNumSamples() - blockSize);
        plugin.processBlock (block, midi);
        arvo::test::pumpMessages (10);
    }
}
} // namespace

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
            EXPECT_GT (editor->getWidth(), 300) << "round " << round;
            EXPECT_GT (editor->getHeight(), 200) << "round " << round;

            window.clearContentComponent();
        }

        // Internal parameters that follow the audio (whether audio is incoming, the reference
        // zone's current target) report state changes too, at times of their own: count only
        // what the closing itself reports.
        const auto changesBeforeClosing = listener.stateChanges;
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
