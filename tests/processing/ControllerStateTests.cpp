// The controller tree inside the whole plug-in state: the measurement travels with the host's
// project, old states are repaired when they are restored, presets are the same bytes.
#include "ControllerTestSupport.h"
#include "ProcessorNoise.h"

#include <cmath>
#include <functional>

namespace
{
using arvo::test::ProcessorFixture;

void runAudio (PluginProcessor& processor, double seconds)
{
    arvo::test::playNoise (processor, seconds, 0.15f, 3);
}

juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A state as a given version would have written it, with two corridor values. */
juce::MemoryBlock stateOfVersion (const movra::StateVersion& version, float hoseTargetMean, float hoseTargetMeanInternal)
{
    ProcessorFixture writer;
    writer.link().setValue ("hose_target_mean", hoseTargetMean);
    writer.link().setValue ("hose_target_mean_internal", hoseTargetMeanInternal);
    // The version is passed in by hand, so the bytes carry the stamp under test together with the
    // parameter values just set on the writer.
    const auto state = movra::PluginStateFormat::build ("arvoQuintel", version, writer.processor->getParameterInstances(),
                                                       nullptr, nullptr);
    juce::MemoryBlock bytes;
    juce::String error;
    EXPECT_TRUE (movra::PluginStateFormat::write (*state, bytes, error)) << error;
    return bytes;
}
} // namespace

TEST (ControllerState, TheMeasurementTravelsWithTheStateIntoASecondProcessor)
{
    ProcessorFixture source;
    source.processor->prepareToPlay (48000.0, 512);
    runAudio (*source.processor, 2.0);
    source.processor->releaseResources();
    const auto measured = source.model().getLongTermAverage().getAverage();
    // Shows that the audio really moved the average. Together with the inequality below it keeps
    // the later comparison from holding merely because both processors are untouched.
    ASSERT_GT (meanOf (measured), -90.0f);

    const auto saved = stateOf (*source.processor);

    ProcessorFixture target;
    ASSERT_NE (target.model().getLongTermAverage().getAverage(), measured);
    target.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    // The comparison is exact: the state has to carry the average without rounding it.
    EXPECT_EQ (target.model().getLongTermAverage().getAverage(), measured);
    EXPECT_FALSE (target.main().isRestoringState());
    EXPECT_EQ (target.main().getLoadedStateVersion(), (movra::StateVersion { 1, 0, 3 }));

    // The displayed average follows with the next frame.
    target.processor->prepareToPlay (48000.0, 512);
    // Preparing for playback must keep the restored measurement and not start a new one.
    EXPECT_EQ (target.model().getLongTermAverage().getAverage(), measured);
    target.processor->releaseResources();
}

TEST (ControllerState, RestoredStatesOf102TakeTheReferenceZoneFromTheInternalValue)
{
    struct Case
    {
        movra::StateVersion version;
        float expected;
    };
    // Both values are in each state, -30 in the parameter and -42 in the internal one. Versions
    // 1.0.0 and 1.0.2 get the internal value copied over; 1.0.3 keeps its own, and 0.0.0 is
    // treated like it and not as an old version.
    const Case cases[] = { { { 1, 0, 2 }, -42.0f }, { { 1, 0, 0 }, -42.0f }, { { 1, 0, 3 }, -30.0f }, { { 0, 0, 0 }, -30.0f } };

    for (const auto& c : cases)
    {
        const auto bytes = stateOfVersion (c.version, -30.0f, -42.0f);
        ProcessorFixture p;
        p.processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

        // The message shows only the last part of the version, so 1.0.0 and 0.0.0 both print 0;
        // the expected value tells them apart.
        EXPECT_EQ (p.value<float> ("hose_target_mean"), c.expected) << c.version.fix;
        EXPECT_EQ (p.value<float> ("hose_target_mean_internal"), -42.0f);
        if (c.expected == -42.0f)
        {
            // Where the value is replaced, the shared resource has to follow the parameter, or its
            // readers would go on with the old target.
            EXPECT_EQ (p.memory().resources.getResource (movra::ResourceSpecs::hoseTargetMean), -42.0f);
        }
        EXPECT_FALSE (p.main().isRestoringState());
    }
}

// Each case puts the folder into a known condition, builds a processor, and tells from the file's
// modification time whether the default was written. Whatever was there before, the file must hold
// the factory values afterwards.
TEST (ControllerState, ThePresetDefaultIsWrittenOnlyWhenItDoesNotHoldTheFactoryState)
{
    const auto folder = PresetController::getPresetFolder();
    const auto defaultPreset = folder.getChildFile ("default");
    const auto factoryBytes = [&]
    {
        // With the folder gone, the first processor has to write the default itself, and those
        // bytes serve as the factory state. The folder is emptied for real, so presets kept there
        // are lost.
        folder.deleteRecursively();
        ProcessorFixture first;
        juce::MemoryBlock bytes;
        EXPECT_TRUE (defaultPreset.loadFileAsData (bytes));
        return bytes;
    }();
    const auto otherValues = []
    {
        ProcessorFixture other;
        other.link().setValue ("hose_target_mean", -20.0f);
        // The false leaves the view tree out, as in a preset. What this instance leaves in the
        // folder does not matter, since each case starts by deleting it.
        const auto bytes = other.main().getStateAsBytes (false);
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }();

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool written;
    };
    // The steps capture the locals by reference and run later, one per pass of the loop, after the
    // folder has been emptied and created again.
    const Case cases[] = {
        { "missing", [&] { defaultPreset.deleteFile(); }, true },
        { "not a preset of ours", [&] { defaultPreset.replaceWithText ("saved by the user"); }, true },
        { "another state", [&] { defaultPreset.replaceWithData (otherValues.getData(), otherValues.getSize()); }, true },
        { "the factory state", [&] { defaultPreset.replaceWithData (factoryBytes.getData(), factoryBytes.getSize()); }, false },
        // Another preset moves "default" to another place in the listing, and so the selection
        // index a state carries; the values are the same.
        { "the factory state beside another preset",
          [&] {
              defaultPreset.replaceWithData (factoryBytes.getData(), factoryBytes.getSize());
              folder.getChildFile ("A first").replaceWithData (otherValues.getData(), otherValues.getSize());
          },
          false },
    };

    // A time no write of this run can give the file.
    const juce::Time past (2001, 0, 1, 0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        c.prepare();
        // The missing case has no file to set back in time. In the others the old time is what
        // makes a later write visible.
        if (defaultPreset.existsAsFile())
        {
            ASSERT_TRUE (defaultPreset.setLastModificationTime (past));
        }

        // Building the processor is the step under test; nothing else touches the file between
        // setting its time and reading it.
        ProcessorFixture instance;
        // A rewrite with identical bytes would also count as written, because the time is compared
        // and not the content. That the file exists at all is settled by the load below.
        EXPECT_EQ (defaultPreset.getLastModificationTime() != past, c.written);
        EXPECT_EQ (std::string (instance.memory().requests.request (PresetRequests::getSelectedPreset)), "default");

        juce::MemoryBlock bytes;
        ASSERT_TRUE (defaultPreset.loadFileAsData (bytes));
        const auto state = movra::PluginStateFormat::read (bytes.getData(), (int) bytes.getSize(), PluginProcessor::productName);
        ASSERT_NE (state, nullptr);
        EXPECT_FALSE (state->has_main_view_state()) << "presets carry no view tree";
        // The same two defaults are expected in each case, also where the file held -20 or plain
        // text before.
        EXPECT_EQ (state->parameters().hose_target_mean(), -48.0f);
        EXPECT_EQ (state->parameters().general_analyzer_speed(), 2);
    }
    folder.deleteRecursively();
}

TEST (ControllerState, APresetSavedThroughTheRequestsRestoresItsParametersWhenSelected)
{
    ProcessorFixture p;
    auto& requests = p.memory().requests;
    arvo::test::NotificationCounter errors (requests, "show_preset_error");

    // Both values differ from the defaults of 2 and -48, so the selections further down have
    // something to change.
    p.link().setValue ("general_analyzer_speed", 0);
    p.link().setValue ("hose_target_mean", -20.0f);
    EXPECT_TRUE (requests.request (PresetRequests::savePreset, std::string ("Bright")));
    EXPECT_EQ (requests.request (PresetRequests::getSelectedPreset), "Bright");

    // The name of the default preset and a name with a path separator are refused. Each refusal
    // sends one error; the total of 2 also shows that saving "Bright" sent none.
    EXPECT_FALSE (requests.request (PresetRequests::savePreset, std::string ("default")));
    EXPECT_FALSE (requests.request (PresetRequests::savePreset, std::string ("a/b")));
    EXPECT_EQ (errors.count, 2);

    // Going to the default first moves both parameters away from the saved values. Without this
    // step, selecting "Bright" could do nothing and still pass.
    EXPECT_TRUE (requests.request (PresetRequests::selectPreset, std::string ("default")));
    EXPECT_EQ (p.value<int> ("general_analyzer_speed"), 2);
    EXPECT_EQ (p.value<float> ("hose_target_mean"), -48.0f);

    EXPECT_TRUE (requests.request (PresetRequests::selectPreset, std::string ("Bright")));
    EXPECT_EQ (p.value<int> ("general_analyzer_speed"), 0);
    EXPECT_EQ (p.value<float> ("hose_target_mean"), -20.0f);
    EXPECT_EQ (requests.request (PresetRequests::getSelectedPreset), "Bright");

    // The suite's later instances start from an empty preset folder.
    EXPECT_TRUE (PresetController::getPresetFolder().getChildFile ("Bright").deleteFile());
}
