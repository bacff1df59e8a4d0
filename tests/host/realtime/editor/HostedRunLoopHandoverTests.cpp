// The built VST3 as a Linux host with its own run loop meets it. Until an editor attaches, JUCE's
// glue in the plug-in runs a message thread of its own; when the host's run loop attaches through
// the editor's frame, that thread ends and the host's thread becomes the message thread. glibc
// gives the next thread the host makes the ended thread's stack, and with it its pthread_t, the
// id JUCE and the C library know a thread by. When that thread is one of the host's audio threads,
// its process() calls, with the host's parameter changes in them, must not be taken for
// message-thread work.
#include "../AudioThreadProbes.h"
#include "../../HostedPlugin.h"
#include "PluginHostSupport.h"

#include "../../../zuvo_utilities/TemporaryHome.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);

// Before JUCE touches the display: Xlib thread support and a tolerant error handler.
[[maybe_unused]] const bool xlibPrepared = (arvo::host::prepareXlibForConsoleProgram(), true);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The thread the plug-in tells the host of its parameter changes on, when that is neither the
    test's own thread nor an audio thread: the plug-in's own message thread. */
struct NoticeThread : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { heard(); }
    void parameterGestureChanged (int, bool) override { heard(); }

    void heard()
    {
        if (arvo::test::AudioThreadHostListener::onAudioThread || pthread_equal (pthread_self(), hostThread) != 0)
            return;
        if (! known.load())
        {
            thread = pthread_self();
            known.store (true);
        }
    }

    const pthread_t hostThread = pthread_self();
    pthread_t thread {};
    std::atomic<bool> known { false };
};

/** Every parameter moves, as a host's automation writes them on its audio thread before a
    process() call: the plug-in meets the changes in that call (written on the host's message
    thread, JUCE's hosting hands them to the plug-in's controller side there first).
    "Reference Target Selector" on, so that the change of "Spectral Reference Item" sets off the
    target controller's own writes, which the plug-in tells the host of. */
void moveEveryParameter (juce::AudioPluginInstance& plugin, int round)
{
    auto& parameters = plugin.getParameters();
    for (int p = 0; p < parameters.size(); ++p)
        parameters[p]->setValue ((float) ((round * 7 + p * 3) % 11) / 10.0f);
    parameters[9]->setValue (1.0f);
}

/** The host's listeners on the plug-in and on each of its parameters, for as long as it lives. */
struct Listening
{
    Listening (juce::AudioPluginInstance& p, arvo::test::AudioThreadHostListener& h, NoticeThread& n)
        : plugin (p), host (h), notices (n)
    {
        plugin.addListener (&host);
        for (auto* parameter : plugin.getParameters())
        {
            parameter->addListener (&host);
            parameter->addListener (&notices);
        }
    }

    ~Listening()
    {
        for (auto* parameter : plugin.getParameters())
        {
            parameter->removeListener (&notices);
            parameter->removeListener (&host);
        }
        plugin.removeListener (&host);
    }

    juce::AudioPluginInstance& plugin;
    arvo::test::AudioThreadHostListener& host;
    NoticeThread& notices;
};

void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample (0, i, std::sin ((float) i * 0.05f) * 0.5f);
    plugin.processBlock (buffer, midi);
}
} // namespace

TEST (HostedRunLoopHandover, AnAudioThreadWithTheEndedMessageThreadsIdDoesNoMessageThreadWorkInItsProcessCall)
{
    // With OpenGL on, the editor's render threads start as it attaches and may take the ended
    // thread's stack first; the software path starts none.
    auto plugin = arvo::test::loadPreparedStereoWithUseOpenGL (ARVO_VST3_BUNDLE, sampleRate, blockSize, false);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getParameters().size(), 10);

    arvo::test::AudioThreadHostListener host;
    NoticeThread notices;
    const Listening listening (*plugin, host, notices);

    // The plug-in at work before any editor: its notices of the controller's writes reach the host
    // from the plug-in's own message thread, which the plug-in's code so knows as such.
    for (int round = 0; round < 20 && ! notices.known.load(); ++round)
    {
        std::thread audio ([&] {
            arvo::test::AudioThreadHostListener::onAudioThread = true;
            moveEveryParameter (*plugin, round);
            processOneBlock (*plugin);
        });
        audio.join();
        for (int wait = 0; wait < 100 && ! notices.known.load(); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ASSERT_TRUE (notices.known.load()) << "the plug-in told the host of no change from a message thread of its own";

    // The editor attaches in the host's window: the host's run loop takes over and the plug-in's
    // message thread ends. Nothing is dispatched on the host's thread before the audio comes.
    arvo::test::HostEditorWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    arvo::test::takeWatchedCalls();
    const auto heardOnAudioThreadsBefore = host.callsOnAudioThreads.load();

    // The host's next audio thread. glibc hands the ended thread's stack out again at once, once
    // the thread has left it; a few attempts cover that moment.
    constexpr int maxAttempts = 2000;
    int attempts = 0;
    bool reused = false;
    while (! reused && attempts < maxAttempts)
    {
        ++attempts;
        std::thread audio ([&] {
            if (pthread_equal (pthread_self(), notices.thread) == 0)
                return;
            reused = true;
            arvo::test::AudioThreadHostListener::onAudioThread = true;
            moveEveryParameter (*plugin, 20);
            const arvo::test::WatchedThreadScope watched;
            processOneBlock (*plugin);
        });
        audio.join();
        if (! reused)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    const auto outcome = arvo::test::attributeWatchedCalls (ARVO_VST3_BUNDLE);
    const auto heardOnAudioThreads = host.callsOnAudioThreads.load() - heardOnAudioThreadsBefore;

    ASSERT_TRUE (reused) << "no thread of " << attempts << " got the ended message thread's id";
    std::cout << "[ handover ] the ended message thread's id came back on attempt " << attempts << "\n";
    EXPECT_EQ (outcome.ours, 0) << "made by the product's code:" << arvo::test::describePlaces (outcome.oursByPlace);
    EXPECT_EQ (heardOnAudioThreads, 0) << "host listeners called from the audio thread";
    EXPECT_EQ (arvo::test::lostWatchedCalls(), 0u);
    EXPECT_GE (outcome.wrapper, 1) << "the counting sees JUCE's wrapper's own work in the call";

    // The deferred notices reach the host on the host's thread, now the message thread.
    arvo::test::pumpMessages (100);
}
