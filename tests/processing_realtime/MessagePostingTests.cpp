// What host automation and the host's transport do on the audio thread, and what the activity
// timer does on its own thread, posts no message, takes no lock and allocates nothing, with the
// editor open: the work that belongs to the message thread (the target selection and the
// parameter notices it causes, the target at a new resolution, the region limits, the host's
// notice that the plug-in state changed) is picked up there afterwards, and it ends where the
// same changes made on the message thread end.
#include "PluginProcessor.h"

#include "AllocationCounter.h"
#include "AudioThreadScope.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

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

/** The host side of JUCE's notifications. Registered, it makes every notice take the processor's
    listener lock. It keeps the last value the plug-in announced for each host parameter. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
        {
            ++elsewhere;
            return;
        }
        announced[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.nonParameterStateChanged)
            return;
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;
        else
            ++elsewhere;
    }

    std::map<int, float> announced; // message thread only
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
};

/** One host automation write: a host parameter and its normalised value. */
struct Automation
{
    int index;
    float value;
};

int hostIndex (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter->getParameterIndex();
    throw std::logic_error ("no host parameter " + name.toStdString());
}

/** Every host parameter automated over its range, once with the "Reference Target Selector" off
    and once with it on; the selector itself is set before each run (and is one of the
    parameters). */
std::vector<Automation> automationOfEveryParameter (juce::AudioProcessor& processor)
{
    const int selector = hostIndex (processor, "Reference Target Selector");
    std::vector<Automation> writes;

    for (auto* parameter : processor.getParameters())
        for (const float selectorState : { 0.0f, 1.0f })
        {
            writes.push_back ({ selector, selectorState });
            // Factory reference 63 x 0.1 = item 6, x 0.5 = item 31 (no such target), 0: the first.
            for (const float value : { 0.1f, 1.0f, 0.5f, 0.0f, 0.7f })
                writes.push_back ({ parameter->getParameterIndex(), value });
        }
    return writes;
}

/** Two reference tracks, both active: the selector then picks their combination. */
void loadTwoTracks (PluginProcessor& processor)
{
    auto& targets = processor.getMainController().getTargetController();
    BandVector low, high;
    for (std::size_t band = 0; band < low.size(); ++band)
    {
        low[band] = -60.0f + 0.1f * (float) band;
        high[band] = -20.0f - 0.1f * (float) band;
    }
    ASSERT_EQ (targets.addReferenceTarget (std::make_unique<ReferenceFileTarget> ("Low", low)), TargetController::TrackAdded::added);
    ASSERT_EQ (targets.addReferenceTarget (std::make_unique<ReferenceFileTarget> ("High", high)), TargetController::TrackAdded::added);
}

/** What a run leaves behind that the changes decide. */
struct Outcome
{
    std::map<std::string, std::string> parameters;
    std::string currentTarget;
    bool usingTracks = false;
    std::uint64_t factoryKey = 0;
    int resolution = 0;
    BandVector targetMean {};
    float lowLimit = 0.0f, highLimit = 0.0f;

    static Outcome of (PluginProcessor& processor)
    {
        Outcome o;
        auto& link = processor.getParameterLink();
        for (const auto id : movra::ParameterInstanceSet::catalogueIds())
            o.parameters[std::string (id)] = std::visit ([] (auto v) { return std::to_string (v); }, link.getValue (id));

        auto& targets = processor.getMainController().getTargetController();
        o.currentTarget = targets.readCurrentTarget ([] (const Target& t) { return std::string (t.getName()); });
        o.usingTracks = targets.isUsingReferenceTracks();
        o.factoryKey = targets.getSelectedFactoryKey();

        auto& model = processor.getModel().getSpectralAnalysisModel();
        o.resolution = model.getResolution();
        o.targetMean = model.getTargetMeanAtResolution();
        o.lowLimit = model.getStereoAnalysis().getLowLimit();
        o.highLimit = model.getStereoAnalysis().getHighLimit();
        return o;
    }
};

/** A prepared processor with two reference tracks, a host and a play head, as a DAW holds it. */
struct HostedProcessor
{
    HostedProcessor()
    {
        processor.addListener (&host);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 512);
        loadTwoTracks (processor);
    }

    ~HostedProcessor()
    {
        editor.reset();
        processor.setPlayHead (nullptr);
        processor.removeListener (&host);
        processor.releaseResources();
    }

    void openEditor()
    {
        zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", false);
        editor.reset (processor.createEditorIfNeeded());
    }

    /** The host's side of a session, on the calling thread: the automation, with blocks of
        sound or silence between, the host starting and stopping to report positions, and the
        activity timer's ticks (three silent ones turn "Audio Incoming" off, the sound of the
        next run turns it on again). */
    void play (const std::vector<Automation>& writes)
    {
        juce::MidiBuffer midi;

        for (std::size_t i = 0; i < writes.size(); ++i)
        {
            processor.getParameters()[writes[i].index]->setValue (writes[i].value);

            if (i % 6 != 5)
                continue;

            playHead.available = ! playHead.available.load();
            const bool sound = i % 12 == 5;
            for (int block = 0; block < 4; ++block)
                processor.processBlock (sound ? noise : silence, midi);

            for (int tick = 0; tick < 3; ++tick)
                activity().hiResTimerCallback();
        }
    }

    ProcessorActivityController& activity() { return processor.getMainController().getSpectralAnalysisController().getActivityController(); }

    static juce::AudioBuffer<float> makeNoise()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    static juce::AudioBuffer<float> makeSilence()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        return buffer;
    }

    juce::AudioBuffer<float> noise = makeNoise(), silence = makeSilence();

    PluginProcessor processor;
    HostListener host;
    SwitchingPlayHead playHead;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (ProcessorRealtime, AutomationPlayHeadAndActivityChangesOffTheMessageThreadPostNothing)
{
    HostedProcessor hosted, reference;
    auto& processor = hosted.processor;
    hosted.openEditor();
    ASSERT_NE (hosted.editor, nullptr);

    const auto writes = automationOfEveryParameter (processor);
    ASSERT_EQ (processor.getParameters().size(), 10);

    auto& requests = processor.getProcessorMemory().requests;
    std::atomic<int> targetUpdates { 0 };
    requests.registerListener ("post_current_reference_target_updated", "MessagePostingTest",
                               [&] (const movra::Value&) { ++targetUpdates; });

    std::atomic<bool> warmedUp { false }, measure { false };
    std::size_t locks = 0, posts = 0, allocations = 0;

    std::thread audio ([&] {
        // The first blocks: the host's thread becomes the audio thread, and what preparing left
        // for the message thread is done before the counting starts.
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
            processor.processBlock (hosted.noise, midi);
        warmedUp = true;
        while (! measure.load())
            std::this_thread::yield();

        arvo::test::AudioThreadScope scope;
        arvo::test::AllocationCounter counter;
        hosted.play (writes);
        allocations = counter.count();
        locks = scope.locks();
        posts = scope.writes();
    });

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return warmedUp.load(); }, 30000));
    arvo::test::pumpMessages (50);
    const int updatesBefore = targetUpdates.load();
    const int noticesBefore = hosted.host.onMessageThread.load();
    measure = true;
    audio.join();

    EXPECT_EQ (locks, 0u) << "a lock taken on the audio thread";
    EXPECT_EQ (posts, 0u) << "a message posted from the audio thread";
    EXPECT_EQ (allocations, 0u) << "memory allocated on the audio thread";

    // The same session with every change made on the message thread.
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
            reference.processor.processBlock (reference.noise, midi);
    }
    reference.play (writes);

    // The message thread, held up meanwhile, catches up: the targets the changes chose, and one
    // host notice for all the changes of internal state.
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return targetUpdates.load() > updatesBefore && hosted.host.onMessageThread.load() > noticesBefore; }, 30000));
    arvo::test::pumpMessages (100);
    EXPECT_EQ (hosted.host.onMessageThread.load() - noticesBefore, 1);
    EXPECT_EQ (hosted.host.elsewhere.load(), 0) << "the host was told on another thread than the message thread";

    const auto onAudio = Outcome::of (processor);
    const auto onMessage = Outcome::of (reference.processor);
    EXPECT_EQ (onAudio.parameters, onMessage.parameters);
    EXPECT_EQ (onAudio.currentTarget, onMessage.currentTarget);
    EXPECT_EQ (onAudio.usingTracks, onMessage.usingTracks);
    EXPECT_EQ (onAudio.factoryKey, onMessage.factoryKey);
    EXPECT_EQ (onAudio.resolution, onMessage.resolution);
    EXPECT_EQ (onAudio.targetMean, onMessage.targetMean);
    EXPECT_EQ (onAudio.lowLimit, onMessage.lowLimit);
    EXPECT_EQ (onAudio.highLimit, onMessage.highLimit);

    // What the plug-in changed itself (the selector, when a factory item leaves the tracks) the
    // host heard of, on the message thread, ending at the parameter's value.
    const int selector = hostIndex (processor, "Reference Target Selector");
    ASSERT_EQ (hosted.host.announced.count (selector), 1u) << "the selector's own change reached the host";
    for (const auto& [index, value] : hosted.host.announced)
        EXPECT_EQ (value, processor.getParameters()[index]->getValue()) << processor.getParameters()[index]->getName (64);

    requests.unregisterListener ("post_current_reference_target_updated", "MessagePostingTest");
}

// Once the audio has stopped and the editor is closed, nothing of the instance wakes the message
// thread: the calls handed to it are done, so the one ticker they share is stopped. Only the
// activity timer keeps running, on a thread of its own, and its unchanged "Audio Incoming" posts
// nothing.
TEST (ProcessorRealtime, AnIdleInstanceWithItsEditorClosedWakesNothingButItsActivityTimer)
{
    HostedProcessor hosted;
    hosted.openEditor();
    ASSERT_NE (hosted.editor, nullptr);

    // A session with the editor open, on a host audio thread, that asks the message thread for
    // everything it can be asked for.
    std::thread audio ([&] { hosted.play (automationOfEveryParameter (hosted.processor)); });
    audio.join();
    arvo::test::pumpMessages (100);
    hosted.editor.reset();

    // The activity timer turns "Audio Incoming" off (its notice goes through the ticker), then
    // the ticker finds nothing more to do.
    auto& link = hosted.processor.getParameterLink();
    const auto settled = [&]
    {
        return ! std::get<bool> (link.getValue (Parameters::general_processing_active.id))
               && ! movra::CoalescedMessageThreadCall::isTickerRunning();
    };
    ASSERT_TRUE (arvo::test::pumpUntil (settled, 30000));
    arvo::test::pumpMessages (100);
    ASSERT_TRUE (settled());

    const auto postsBefore = arvo::test::writesOnEveryThread();
    const auto ticksBefore = movra::CoalescedMessageThreadCall::getNumTicks();
    arvo::test::pumpMessages (1000);

    EXPECT_EQ (arvo::test::writesOnEveryThread() - postsBefore, 0u) << "messages posted by an idle instance";
    EXPECT_EQ (movra::CoalescedMessageThreadCall::getNumTicks() - ticksBefore, 0u) << "ticks of the shared ticker";
    EXPECT_TRUE (hosted.activity().isTimerRunning()) << "the activity timer keeps watching for audio";
}
