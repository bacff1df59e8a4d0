// What host automation and the host's transport do on the audio thread, and what the activity
// timer does on its own thread, posts no message and takes no lock: the work that belongs to the
// message thread (the target at a new resolution, the region limits, the host's notice that the
// plug-in state changed) is picked up there afterwards.
#include "PluginProcessor.h"

#include "AudioThreadScope.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A host's play head whose position report the test switches on and off. */
struct SwitchingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available.load())
            return {};
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
    std::atomic<bool> available { false };
};

/** The host side of JUCE's notification. Registered, it makes updateHostDisplay take the
    processor's listener lock. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.nonParameterStateChanged)
            return;
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;
        else
            ++elsewhere;
    }
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
};

juce::AudioProcessorParameter& hostParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return *parameter;
    throw std::logic_error ("no host parameter " + name.toStdString());
}
} // namespace

TEST (ProcessorRealtime, AutomationPlayHeadAndActivityChangesOffTheMessageThreadPostNothing)
{
    PluginProcessor processor;
    HostListener host;
    processor.addListener (&host);
    SwitchingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    auto& resolution = hostParameter (processor, "Analyzer Resolution");
    auto* lowerLimit = processor.getParameters()[4];
    auto* upperLimit = processor.getParameters()[5];
    ASSERT_EQ (lowerLimit->getName (64), juce::String ("Spectral Lower Limit")) << "registry index 4";
    ASSERT_EQ (upperLimit->getName (64), juce::String ("Spectral Upper Limit")) << "registry index 5";

    auto& analysis = processor.getMainController().getSpectralAnalysisController();
    auto& activity = analysis.getActivityController();
    auto& requests = processor.getProcessorMemory().requests;
    std::atomic<int> targetUpdates { 0 };
    requests.registerListener ("post_current_reference_target_updated", "MessagePostingTest",
                               [&] (const movra::Value&) { ++targetUpdates; });

    juce::AudioBuffer<float> noise (2, 512), silence (2, 512);
    silence.clear();
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    // The first blocks, outside the scope: what preparing left for the message thread is done.
    std::thread ([&] {
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
            processor.processBlock (noise, midi);
    }).join();
    arvo::test::pumpMessages (50);
    const int updatesBefore = targetUpdates.load();
    const int noticesBefore = host.onMessageThread.load();

    std::size_t locks = 0, writes = 0;
    std::thread audio ([&] {
        juce::MidiBuffer midi;
        arvo::test::AudioThreadScope scope;

        for (int round = 0; round < 8; ++round)
        {
            // Host automation arrives on the audio thread.
            resolution.setValue (round % 2 == 0 ? 1.0f : 0.0f);
            lowerLimit->setValue (round % 2 == 0 ? 0.3f : 0.1f);
            upperLimit->setValue (round % 2 == 0 ? 0.8f : 0.6f);

            // The host starts and stops reporting positions.
            playHead.available = ! playHead.available.load();
            for (int i = 0; i < 8; ++i)
                processor.processBlock (round % 2 == 0 ? silence : noise, midi);

            // The activity timer's ticks, on this thread: three silent ones turn "Audio Incoming"
            // off, the sound of the next round turns it on again.
            for (int tick = 0; tick < 3; ++tick)
                activity.hiResTimerCallback();
        }

        locks = scope.locks();
        writes = scope.writes();
    });
    audio.join();

    EXPECT_EQ (locks, 0u) << "a lock taken on the audio thread";
    EXPECT_EQ (writes, 0u) << "a message posted from the audio thread";
    EXPECT_EQ (host.elsewhere.load(), 0) << "the host was told on the audio thread";

    // The message thread, held up meanwhile, catches up: one target update and one host notice
    // for all the changes.
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return targetUpdates.load() > updatesBefore && host.onMessageThread.load() > noticesBefore; }));
    arvo::test::pumpMessages (50);
    EXPECT_EQ (targetUpdates.load() - updatesBefore, 1);
    EXPECT_EQ (host.onMessageThread.load() - noticesBefore, 1);
    EXPECT_EQ (processor.getModel().getSpectralAnalysisModel().getResolution(), std::get<int> (processor.getParameterLink().getValue ("general_analyzer_resolution")));

    requests.unregisterListener ("post_current_reference_target_updated", "MessagePostingTest");
    processor.setPlayHead (nullptr);
    processor.removeListener (&host);
    processor.releaseResources();
}
