// The controllers that publish the measurement: streams, analysis parameters, resets, target
// curves, state, activity and the corridor level.
#include "ControllerTestSupport.h"

#include "analysis/MagnitudeFrequencySmootherModel.h"
#include "processing/ProcessingRequests.h"

#include <cmath>
#include <thread>

namespace
{
using arvo::test::NotificationCounter;
using arvo::test::ProcessorFixture;
using arvo::test::StreamRecorder;

/** A play head whose position the test sets. */
struct TestPlayHead : juce::AudioPlayHead
{
    // An empty result stands for a host that reports no position. Otherwise just the playing flag
    // is filled in.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! positionsAvailable)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool positionsAvailable = true;
    bool playing = false;
};

/** Lets the average take a frame, which consumes a pending reset. */
void consumePendingReset (SpectralAnalysisModel& model)
{
    // The level of the frame is unimportant here. The ASSERT below leaves this helper alone, so a
    // calling test carries on after it fails.
    model.getLongTermAverage().addFrame (filledBandVector (-20.0f));
    ASSERT_FALSE (model.getLongTermAverage().isResetPending());
}

// Stream packets hold plain vectors, so band vectors are copied into one before they are compared.
std::vector<float> toVector (const BandVector& v) { return { v.begin(), v.end() }; }

void runBlock (PluginProcessor& processor)
{
    // 64 silent samples are far less than an analysis frame of 4096 at 48 kHz, so a few of these
    // blocks let the processor see the play head without a frame consuming the reset under test.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Streams a stereo 1 kHz tone (or silence) of the given length through the processor at 48 kHz
    in blocks of 512. */
void runAudio (PluginProcessor& processor, double seconds, float amplitude = 0.25f)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Rounds up to whole blocks: 0.1 s is 4800 samples, or 9.4 blocks, so 10 blocks and 5120
    // samples are sent.
    const int blocks = (int) std::ceil (seconds * 48000.0 / 512.0);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase comes from the sample position within the whole run, which keeps the tone
            // continuous across block borders. A click there would add energy at other
            // frequencies.
            const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (b * 512 + i) / 48000.0);
            buffer.setSample (0, i, x);
            // Half the amplitude puts the right channel about 6 dB below the left.
            buffer.setSample (1, i, 0.5f * x);
        }
        processor.processBlock (buffer, midi);
    }
}
} // namespace

TEST (SpectralAnalysisController, EveryStreamIsPublishedWithItsShapeWhenAudioRuns)
{
    ProcessorFixture p;
    p.processor->prepareToPlay (48000.0, 512);
    StreamRecorder recorder (p.memory());
    // Each list gives the length of every channel in a packet: three band curves, four figures for
    // each of three regions, one channel of twelve stereo figures, and six RMS and six peak
    // levels.
    const std::pair<std::string, std::vector<std::size_t>> shapes[] = {
        { "magnitudes", { 332, 332, 332 } },
        { "band_quality", { 4, 4, 4 } },
        { "stereo_properties", { 12 } },
        { "meter_levels", { 6, 6 } },
    };

    // Nobody listens yet: the frames are dropped without complaint.
    runAudio (*p.processor, 0.2);

    // Subscribing after the first run means that the packets counted below stem from the second
    // run.
    for (const auto& [id, shape] : shapes)
    {
        ASSERT_TRUE (recorder.subscribe (id)) << id;
        EXPECT_EQ (recorder.rateOf (id), 60.0f) << "the rate asked for is granted";
    }

    runAudio (*p.processor, 0.5); // five frames of 4096 samples
    // The second run is 47 blocks, or 24064 samples, which complete at least five frames of 4096
    // whatever remained from the first run. Packets are waited for before they are read.
    ASSERT_TRUE (recorder.waitForPackets ({ "magnitudes", "band_quality", "stereo_properties", "meter_levels" }, 5));

    for (const auto& [id, shape] : shapes)
    {
        const auto packets = recorder.packetsOf (id);
        EXPECT_GE (packets.size(), 5u) << id << ": one packet per frame";
        for (const auto& packet : packets)
        {
            std::vector<std::size_t> sizes;
            for (const auto& channel : packet.channels)
                sizes.push_back (channel.size());
            EXPECT_EQ (sizes, shape) << id;
        }
    }

    // A stereo input: the first two meter entries follow the signal, the others stay at the floor.
    const auto levels = recorder.packetsOf ("meter_levels").back().channels;
    // Group 0 holds the RMS levels and group 1 the peaks. The left channel peaks at 0.25, about
    // -12 dB, and the right one must lie below it by less than 10 dB.
    for (std::size_t group = 0; group < 2; ++group)
    {
        EXPECT_GT (levels[group][0], -30.0f);
        EXPECT_GT (levels[group][1], levels[group][0] - 10.0f);
        EXPECT_LT (levels[group][1], levels[group][0]);
        // Nothing feeds these entries with a stereo input, so they must hold exactly the floor
        // value.
        for (std::size_t channel = 2; channel < 6; ++channel)
            EXPECT_EQ (levels[group][channel], -100.0f);
    }
    p.processor->releaseResources();
}

TEST (SpectralAnalysisController, PacketsCarryTheModelsResultsInChannelOrder)
{
    ProcessorFixture p;
    StreamRecorder recorder (p.memory());
    for (auto id : { "magnitudes", "band_quality", "stereo_properties", "meter_levels" })
        ASSERT_TRUE (recorder.subscribe (id));

    // No audio runs in this test. Calling the controllers by hand publishes the model as it
    // stands, and nothing changes it before the comparison. The meter levels need their own call,
    // since a different controller sends them.
    p.spectral().newAnalysisData (p.model());
    p.main().getLevelMeterController().newAnalysisData (p.model());
    ASSERT_TRUE (recorder.waitForPackets ({ "magnitudes", "band_quality", "stereo_properties", "meter_levels" }));

    const auto magnitudes = recorder.packetsOf ("magnitudes")[0].channels;
    // The position in the packet is what tells a view which curve it gets, so the order matters as
    // much as the values.
    EXPECT_EQ (magnitudes[0], toVector (p.model().getCurrentSpectrum()));
    EXPECT_EQ (magnitudes[1], toVector (p.model().getSmoothedAverage()));
    EXPECT_EQ (magnitudes[2], toVector (p.model().getMonoDifference()));

    const auto quality = recorder.packetsOf ("band_quality")[0].channels;
    for (std::size_t region = 0; region < 3; ++region)
    {
        // The stream carries floats, so the tolerance flag travels as 1 or 0 behind the three
        // levels.
        const auto& expected = p.model().getBandQualityRegions()[region];
        EXPECT_EQ (quality[region], (std::vector<float> { expected.measuredMean, expected.targetMean, expected.toleranceMean,
                                                          expected.isWithinTolerance ? 1.0f : 0.0f }));
    }

    // Correlations and widths share one channel, with the correlations first. Swapping them would
    // keep the packet's shape but change its meaning.
    const auto figures = p.model().getStereoFigures();
    std::vector<float> expectedStereo (figures.correlations.begin(), figures.correlations.end());
    expectedStereo.insert (expectedStereo.end(), figures.widths.begin(), figures.widths.end());
    EXPECT_EQ (recorder.packetsOf ("stereo_properties")[0].channels[0], expectedStereo);

    const auto levels = recorder.packetsOf ("meter_levels")[0].channels;
    EXPECT_EQ (levels[0], std::vector<float> (p.model().getRmsLevels().begin(), p.model().getRmsLevels().end()));
    EXPECT_EQ (levels[1], std::vector<float> (p.model().getPeakLevels().begin(), p.model().getPeakLevels().end()));
}

TEST (SpectralAnalysisController, ResetRequestRestartsTheAverage)
{
    ProcessorFixture p;
    // Clears any reset that is already pending, so the flag seen below can come from the request
    // alone.
    consumePendingReset (p.model());

    p.memory().requests.notify (ProcessingRequests::resetMagnitudeIntegration);
    EXPECT_TRUE (p.model().getLongTermAverage().isResetPending());
}

TEST (SpectralAnalysisController, PlaybackStartResetsOnlyWithAutoResetAndReportedPositions)
{
    struct Case
    {
        bool autoReset, positionsAvailable;
        int expectedResets;
    };
    // Either condition missing means no reset at all, even though the transport goes through the
    // same two starts.
    const Case cases[] = { { true, true, 2 }, { false, true, 0 }, { true, false, 0 } };

    for (const auto& c : cases)
    {
        ProcessorFixture p;
        TestPlayHead playHead;
        playHead.positionsAvailable = c.positionsAvailable;
        p.processor->setPlayHead (&playHead);
        p.processor->prepareToPlay (48000.0, 64);
        p.link().setValue ("general_measurement_auto_reset", c.autoReset);

        // stopped, play, keep playing, stop, play again: two starts.
        int resets = 0;
        for (bool playing : { false, true, true, false, true })
        {
            // The pending flag stays up until a frame is taken. Clearing it before each block lets
            // the sum count resets per block: for false, true, true, false, true just the second
            // and fifth blocks may add one.
            consumePendingReset (p.model());
            playHead.playing = playing;
            runBlock (*p.processor);
            resets += p.model().getLongTermAverage().isResetPending() ? 1 : 0;
        }

        EXPECT_EQ (resets, c.expectedResets) << "auto reset " << c.autoReset << ", positions " << c.positionsAvailable;
        // The processor holds a plain pointer to the play head, which is destroyed before the
        // fixture, so it is detached first.
        p.processor->setPlayHead (nullptr);
    }
}

TEST (SpectralAnalysisController, AnalysisParametersReachTheModel)
{
    ProcessorFixture p;
    auto& average = p.model().getLongTermAverage();
    EXPECT_EQ (average.getSpeed(), 4.0f) << "default speed fast";
    EXPECT_EQ (p.model().getResolution(), 0);

    // Ends on choice 2, which leaves the speed at 4.0 for the check after the refused values.
    const std::pair<int, float> speeds[] = { { 0, 0.3f }, { 1, 1.0f }, { 2, 4.0f } };
    for (const auto& [value, speed] : speeds)
    {
        p.link().setValue ("general_analyzer_speed", value);
        EXPECT_EQ (average.getSpeed(), speed);
    }

    p.link().setValue ("general_measurement_paused", true);
    EXPECT_TRUE (average.isPaused());
    p.link().setValue ("general_measurement_auto_reset", true);
    EXPECT_TRUE (p.spectral().isAutoResetEnabled());

    // Values of a type the parameter does not have, as from a faulty caller, change nothing and
    // raise nothing.
    EXPECT_NO_THROW (p.spectral().parameterValueChanged ("general_analyzer_speed", 1.5f));
    // 7 lies outside the choices 0 to 2 and must not lead to a read past the known speeds.
    EXPECT_NO_THROW (p.spectral().parameterValueChanged ("general_analyzer_speed", 7));
    EXPECT_EQ (average.getSpeed(), 4.0f);

    // The corridor level reaches the band quality through the resource.
    EXPECT_EQ (p.model().getBandQuality().getTargetLevel(), -48.0f);
    // Written straight to the resource, without a parameter, so this covers the link from the
    // resource to the band quality by itself.
    p.memory().resources.setResource (movra::ResourceSpecs::hoseTargetMean, -30.0f);
    EXPECT_EQ (p.model().getBandQuality().getTargetLevel(), -30.0f);
}

TEST (SpectralAnalysisController, ResolutionChangeTellsTheViewsOnceOnTheMessageThread)
{
    ProcessorFixture p;
    // Created after the fixture, so notifications sent while the processor was being built are not
    // counted.
    NotificationCounter updated (p.memory().requests, "post_current_reference_target_updated");

    p.link().setValue ("general_analyzer_resolution", 2);
    EXPECT_EQ (p.model().getResolution(), 2);
    // Set on the message thread, the change is announced before setValue returns, without any
    // messages being pumped.
    EXPECT_EQ (updated.count, 1);

    // From another thread the resolution applies at once, the views hear about it later on the
    // message thread.
    std::thread automation ([&] { p.link().setValue ("general_analyzer_resolution", 1); });
    // After the join the change has been made, but no messages have been pumped since, so the
    // count must still be 1.
    automation.join();
    EXPECT_EQ (p.model().getResolution(), 1);
    EXPECT_EQ (updated.count, 1);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return updated.count == 2; }));
    // Pumps a little longer so that a second, surplus notification would have time to arrive and
    // be counted.
    arvo::test::pumpMessages (20);
    EXPECT_EQ (updated.count, 2);
}

TEST (SpectralAnalysisController, TargetCurveRequests)
{
    ProcessorFixture p;
    // A resolution other than the default 0, so the smoothing of the curves is part of what is
    // compared.
    p.link().setValue ("general_analyzer_resolution", 1);
    auto& requests = p.memory().requests;

    // -1: the current target at the resolution, as the band quality uses it.
    EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetStd, -1), toVector (p.model().getTargetToleranceAtResolution()));
    EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetLtas, -1), toVector (p.model().getTargetMeanAtResolution()));

    // An empty slot and an index outside the slots give the combined target, smoothed.
    const auto& combined = p.main().getTargetController().getReferenceTargets().getCombinedTarget();
    // Smoothing works in place, so it is done on copies and the controller's combined target stays
    // as it is.
    auto expectedStd = combined.std;
    MagnitudeFrequencySmootherModel::smooth (expectedStd, 1);
    auto expectedLtas = combined.ltas;
    MagnitudeFrequencySmootherModel::smooth (expectedLtas, 1);
    // Includes -2 to show that -1 alone selects the current target, and that other negative
    // indexes are treated like those past the last slot.
    for (int index : { 0, 3, 7, 8, 12, -2 })
    {
        EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetStd, index), toVector (expectedStd)) << index;
        EXPECT_EQ (requests.request (ProcessingRequests::getReferenceTargetLtas, index), toVector (expectedLtas)) << index;
    }

    // The index has to arrive as a number. Text is not converted, even when it reads like one, and
    // the caller gets the exception.
    EXPECT_THROW (requests.request ("get_reference_target_ltas", movra::makeValue (std::string ("3"))), std::bad_variant_access);
}

TEST (SpectralAnalysisController, ModelStateIsSavedAndRestoredUnderItsAttribute)
{
    ProcessorFixture source;
    // One frame gives the source an average that a new processor does not have, so the restore has
    // something to carry over.
    source.model().getLongTermAverage().addFrame (filledBandVector (-30.0f));
    const auto attributes = source.spectral().getStateAttributes();
    ASSERT_EQ (attributes.size(), 1);
    ASSERT_TRUE (attributes.contains ("spectralAnalysisModelId"));

    ProcessorFixture target;
    // A copy taken before the refused values, against which each of them is compared.
    const auto before = target.model().getLongTermAverage().getAverage();

    // Anything but an array of two parts changes nothing.
    const juce::var notTwo[] = { juce::var(), juce::var (1), juce::Array<juce::var> { 1, 2, 3 } };
    for (const auto& value : notTwo)
    {
        juce::NamedValueSet bad;
        // Uses the correct attribute name, so it is the value that gets refused and not an unknown
        // key.
        bad.set ("spectralAnalysisModelId", value);
        target.spectral().restoreStateAttributes (bad);
        EXPECT_EQ (target.model().getLongTermAverage().getAverage(), before);
    }
    target.spectral().restoreStateAttributes ({});
    EXPECT_EQ (target.model().getLongTermAverage().getAverage(), before);

    // Comes last to show that the refused attempts have not kept the controller from accepting a
    // valid state.
    target.spectral().restoreStateAttributes (attributes);
    EXPECT_EQ (target.model().getLongTermAverage().getAverage(), source.model().getLongTermAverage().getAverage());
}

TEST (SpectralAnalysisController, RegionLimitsFollowTheParametersThroughTheRangeModel)
{
    ProcessorFixture p;
    // The limits reach the model by way of the message thread, so the defaults can be read after
    // pumping.
    arvo::test::pumpMessages (20);
    EXPECT_EQ (p.model().getStereoAnalysis().getLowLimit(), 150.0f);
    EXPECT_EQ (p.model().getStereoAnalysis().getHighLimit(), 4000.0f);

    // The requested lower limit lies above the current upper one of 4000. The range model then
    // moves both: the upper limit goes to 20000 and the lower one settles near 10023.7 instead of
    // the 12000 asked for.
    p.link().setValue ("general_spectral_lower_limit", 12000.0f);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return p.model().getStereoAnalysis().getHighLimit() == 20000.0f; }));
    EXPECT_NEAR (p.model().getStereoAnalysis().getLowLimit(), 10023.7f, 0.1f);
}

TEST (ProcessorActivityController, AudioIncomingTurnsFalseOnTheThirdTickAfterTheLastSound)
{
    ProcessorFixture p;
    auto& activity = p.spectral().getActivityController();
    EXPECT_FALSE (activity.isTimerRunning()) << "idle until the analysis reports its frame interval";
    EXPECT_TRUE (p.value<bool> ("general_processing_active"));

    p.processor->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (activity.isTimerRunning());
    // 4096 / 48000 is 0.0853 s, which gives 85 ms.
    EXPECT_EQ (activity.getTimerInterval(), 85) << "4096 samples at 48 kHz";

    // The ticks are driven by hand from here on.
    activity.stopTimer();
    // Runs the callback on the test's own thread and notes the published value after each tick.
    // The timer must be stopped first, or its own ticks would add to the count.
    auto ticks = [&] (int count)
    {
        std::vector<bool> published;
        for (int i = 0; i < count; ++i)
        {
            activity.hiResTimerCallback();
            published.push_back (p.value<bool> ("general_processing_active"));
        }
        return published;
    };

    // 5120 samples complete one frame of 4096, which is enough for the sound to be noticed.
    runAudio (*p.processor, 0.1);
    // The flag survives two ticks without new sound and drops on the third, then stays down.
    EXPECT_EQ (ticks (4), (std::vector<bool> { true, true, false, false }));

    // Sound again: true at the next tick.
    runAudio (*p.processor, 0.1);
    EXPECT_EQ (ticks (1), std::vector<bool> { true });

    // Digital silence (levels restarted from the floor) does not count as sound: the count goes
    // on from the tick above.
    p.processor->prepareToPlay (48000.0, 512);
    // Preparing started the timer again, so it has to be stopped once more before ticking by hand.
    activity.stopTimer();
    runAudio (*p.processor, 0.5, 0.0f);
    // One tick has already passed since the last sound. The first tick here is therefore the
    // second in the count and still true, and the next one is the third and turns false. Had the
    // silence counted as sound, two ticks would be true.
    EXPECT_EQ (ticks (3), (std::vector<bool> { true, false, false }));
    p.processor->releaseResources();
}

TEST (ProcessorActivityController, OneChannelOfSixWithSoundCountsAsSound)
{
    ProcessorFixture p;
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::create5point1());
    buses.outputBuses.add (juce::AudioChannelSet::create5point1());
    ASSERT_TRUE (p.processor->setBusesLayout (buses));
    // A block of 4096 samples fills exactly one analysis frame at 48 kHz, so each processBlock
    // below delivers one measurement.
    p.processor->prepareToPlay (48000.0, 4096);
    auto& activity = p.spectral().getActivityController();
    activity.stopTimer();

    juce::AudioBuffer<float> buffer (6, 4096);
    buffer.clear();
    // Channel 4 is Left Surround in the 5.1 order. The other five stay silent, so activity cannot
    // be found by looking at the front channels.
    for (int i = 0; i < 4096; ++i)
        buffer.setSample (4, i, 0.1f * (float) std::sin (0.05 * i));
    juce::MidiBuffer midi;

    // Two ticks are as many as the flag survives without sound. If the surround channel were
    // ignored, the first tick of the second round would be the third in a row and turn the flag
    // false.
    for (int frame = 0; frame < 6; ++frame)
    {
        activity.hiResTimerCallback();
        activity.hiResTimerCallback();
        p.processor->processBlock (buffer, midi);
        EXPECT_TRUE (p.value<bool> ("general_processing_active")) << frame;
    }
    p.processor->releaseResources();
}

TEST (ProcessorActivityController, TimerPeriodRoundsHalvesToEven)
{
    // 0.0625 and 0.1875 are exact in binary, so 62.5 and 187.5 ms are true ties: the first goes
    // down to 62 and the second up to 188. An interval below half a millisecond gives 0.
    const std::pair<float, int> periods[] = { { 0.0625f, 62 }, { 0.1875f, 188 }, { 4096.0f / 44100.0f, 93 }, { 0.0004f, 0 } };
    for (const auto& [seconds, milliseconds] : periods)
        EXPECT_EQ (ProcessorActivityController::periodForInterval (seconds), milliseconds) << seconds;
}

TEST (TargetMeanController, CorridorLevelFromModeParameterAndAction)
{
    ProcessorFixture p;
    // Reads the resource anew at each call, so each check sees the level of that moment.
    auto level = [&] { return p.memory().resources.getResource (movra::ResourceSpecs::hoseTargetMean); };
    auto& meanModel = p.model().getTargetMeanModel();
    EXPECT_TRUE (meanModel.autoFollowEnabled.load());

    // Automatic: the parameter does not move the corridor.
    p.link().setValue ("hose_target_mean", -30.0f);
    // The level keeps its starting value of -48, although the parameter now says -30.
    EXPECT_EQ (level(), -48.0f);

    // Leaving automatic mode also has to raise isFirstUpdate in the model. From here on the
    // parameter sets the level directly.
    p.link().setValue ("hose_auto_follow_enabled", false);
    EXPECT_FALSE (meanModel.autoFollowEnabled.load());
    EXPECT_TRUE (meanModel.isFirstUpdate.load());
    p.link().setValue ("hose_target_mean", -36.0f);
    EXPECT_EQ (level(), -36.0f);

    // Just the float is a valid argument. The integer and the empty list are issued after it, so
    // if either were accepted it would replace the -20 expected at the end.
    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (-20.0f) });
    p.memory().actions.issueAction ("update_hose_target_mean", { movra::makeValue (3) });
    p.memory().actions.issueAction ("update_hose_target_mean", {});
    arvo::test::pumpMessages (30);
    EXPECT_EQ (level(), -20.0f);
}
