// The controllers under the threads a host brings: the audio thread analysing and publishing, a
// host thread automating parameters and saving and restoring the state, the activity timer, the
// stream delivery and the message thread answering requests, all at once. Run under
// ThreadSanitizer by scripts/test.d/50-controllers-tsan.sh.
#include "ControllerTestSupport.h"
#include "ProcessorNoise.h"

#include "processing/ProcessingRequests.h"

#include <atomic>
#include <thread>

namespace
{
// Reports a position in which only the playing flag is filled in. The flag is atomic, so it may be
// read on another thread than the one that flips it.
struct TogglingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<bool> playing { false };
};
} // namespace

TEST (ProcessingConcurrency, AudioHostTimerAndMessageThreadsAtOnce)
{
    arvo::test::ProcessorFixture p;
    TogglingPlayHead playHead;
    p.processor->setPlayHead (&playHead);
    p.processor->prepareToPlay (48000.0, 512);
    p.link().setValue ("general_measurement_auto_reset", true);

    // Declared after the processor and therefore destroyed before it, so its stream consumers are
    // released while the processor memory still exists.
    arvo::test::StreamRecorder recorder (p.memory());
    for (auto id : { "magnitudes", "band_quality", "stereo_properties", "meter_levels" })
        ASSERT_TRUE (recorder.subscribe (id));

    // Taken before the threads start and constant afterwards, so the host thread can read it
    // without a lock.
    const auto initialState = [&] {
        juce::MemoryBlock block;
        p.processor->getStateInformation (block);
        return block;
    }();

    std::atomic<bool> audioDone { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (4);
        for (int block = 0; block < 400; ++block)
        {
            arvo::test::fillWithNoise (buffer, random, 0.1f);
            // Flips at blocks 0, 40 and so on up to 360: ten flips, so the transport starts and
            // stops five times with the automatic reset switched on.
            if (block % 40 == 0)
                playHead.playing = ! playHead.playing.load();
            p.processor->processBlock (buffer, midi);
        }
        // Ends both the host loop and the request loop, so the audio thread sets the length of the
        // test.
        audioDone = true;
    });

    std::thread host ([&] {
        auto& link = p.link();
        // The different moduli keep the combinations of values changing. The lower limit moves
        // within 100 to 400 and the upper within 2000 to 6000, so the two never cross.
        for (int round = 0; ! audioDone.load(); ++round)
        {
            link.setValue ("general_analyzer_resolution", round % 3);
            link.setValue ("general_analyzer_speed", (round + 1) % 3);
            link.setValue ("general_spectral_lower_limit", 100.0f + (float) (round % 7) * 50.0f);
            link.setValue ("general_spectral_upper_limit", 2000.0f + (float) (round % 5) * 1000.0f);
            link.setValue ("hose_auto_follow_enabled", round % 4 != 0);
            link.setValue ("hose_target_mean", -40.0f + (float) (round % 10));
            link.setValue ("general_measurement_paused", round % 9 == 0);

            juce::MemoryBlock saved;
            p.processor->getStateInformation (saved);
            // Even rounds restore the state just saved, odd rounds the one from before the
            // automation, which throws back the values this round has set.
            const auto& restore = round % 2 == 0 ? saved : initialState;
            p.processor->setStateInformation (restore.getData(), (int) restore.getSize());
            juce::Thread::sleep (2);
        }
    });

    auto& requests = p.memory().requests;
    // Runs on the test's own thread, which pumps messages between the requests. The replies must
    // have their full size at any moment, even in the middle of a restore.
    while (! audioDone.load())
    {
        EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetLtas, -1).size(), 332u);
        EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetStd, 3).size(), 332u);
        requests.notify (ProcessingRequests::resetMagnitudeIntegration);
        arvo::test::pumpMessages (3);
    }

    // Both threads use the processor, so they must have ended before it is checked and its
    // resources are released.
    audio.join();
    host.join();
    arvo::test::pumpMessages (20);

    EXPECT_FALSE (p.main().isRestoringState());
    EXPECT_FALSE (recorder.packetsOf ("magnitudes").empty());
    p.processor->releaseResources();
    // The play head is destroyed before the processor, which must not be left with a pointer to
    // it.
    p.processor->setPlayHead (nullptr);
}
