// The built VST3 as a host with a pool of audio threads meets it: every call of process() on a
// thread of its own that never called the plug-in before, with the host's parameter changes in
// the same call (applied by JUCE's wrapper before the plug-in's block, or alone when the block
// is empty). What the product's code does there is told from what JUCE's wrapper does around it
// by the call stacks.
#include "AudioThreadProbes.h"
#include "PluginHostSupport.h"

#include "../../zuvo_utilities/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);

using HostListener = arvo::test::AudioThreadHostListener;
} // namespace

class HostedRealtime : public ::testing::TestWithParam<int>
{
};

// Parameter 0: samples per call (0 is a flush of parameter changes with an empty block).
TEST_P (HostedRealtime, EveryCallOnAFreshThreadWithParameterChangesTakesNoLockAllocatesNothingAndCallsNoHostListenerOfOurs)
{
    juce::String error;
    auto plugin = arvo::host::loadVst3 (ARVO_VST3_BUNDLE, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    plugin->prepareToPlay (48000.0, 512);

    HostListener host;
    plugin->addListener (&host);
    for (auto* parameter : plugin->getParameters())
        parameter->addListener (&host);

    auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 10);
    // "Reference Target Selector" on: a change of "Spectral Reference Item" then sets off the
    // target controller's own writes.
    parameters[9]->setValue (1.0f);

    const int samples = GetParam();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    arvo::test::takeWatchedCalls();

    for (int call = 0; call < 60; ++call)
    {
        // The host's writes of this call: every parameter moves.
        for (int p = 0; p < parameters.size(); ++p)
            parameters[p]->setValue ((float) ((call * 7 + p * 3) % 11) / 10.0f);
        parameters[9]->setValue (call % 3 == 0 ? 0.0f : 1.0f);

        std::thread audio ([&] {
            HostListener::onAudioThread = true;
            buffer.setSize (2, samples, false, false, true);
            buffer.clear();
            for (int i = 0; i < samples; ++i)
                buffer.setSample (0, i, std::sin ((float) i * 0.05f) * 0.5f);

            const arvo::test::WatchedThreadScope watched;
            plugin->processBlock (buffer, midi);
        });
        audio.join();
    }

    plugin->releaseResources();
    const auto outcome = arvo::test::attributeWatchedCalls (ARVO_VST3_BUNDLE);
    EXPECT_EQ (outcome.ours, 0) << "made by the product's code:" << arvo::test::describePlaces (outcome.oursByPlace);
    EXPECT_EQ (host.callsOnAudioThreads.load(), 0);
    EXPECT_EQ (arvo::test::lostWatchedCalls(), 0u);
    EXPECT_GE (outcome.wrapper, 60) << "the counting sees JUCE's wrapper's own work in every call";

    // JUCE's wrapper, reported apart: its own work per call.
    std::cout << "[ JUCE VST3 wrapper ] " << outcome.wrapper << " of " << outcome.all << " calls on the audio threads in 60 process() calls:" << arvo::test::describePlaces (outcome.wrapperByPlace) << "\n";

    // The deferred notices reach the host on its message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    for (auto* parameter : plugin->getParameters())
        parameter->removeListener (&host);
    plugin->removeListener (&host);
}

INSTANTIATE_TEST_SUITE_P (Blocks, HostedRealtime, ::testing::Values (512, 0),
                          [] (const auto& info) { return info.param == 0 ? std::string ("ParameterFlush") : std::string ("AudioBlocks"); });
