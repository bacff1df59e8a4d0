// The ten host parameters and the parameter registry of the processor, as the host meets them.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace movra;

namespace
{
// Linear mapping of a plain value to the host's 0 to 1: 4000 Hz on 20 to 20000 is 3980 / 19980,
// about 0.199.
float normalised (float v, float min, float max) { return (v - min) / (max - min); }

// Finds the host's parameter for one spec. The spec's address is a template argument, so each
// parameter has a type of its own and the dynamic_cast matches just that one. The processor keeps
// ownership, so the reference must not outlive it.
template <typename T, const ParameterSpecConstants<T>* Spec>
JUCEBridgedParameter<T, Spec>& bridged (PluginProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* typed = dynamic_cast<JUCEBridgedParameter<T, Spec>*> (parameter))
            return *typed;
    // Reached for a spec that is not among the host's parameters; the exception fails the test, as
    // there is no reference to return.
    throw std::logic_error ("not a host parameter");
}

/** Counts what JUCE tells the host: value changes, gestures and processor changes. */
struct HostSide : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    // Registers with the processor only. A test that wants parameterValues or gestures filled must
    // also add this object to the parameter itself, and remove it again. The destructor uses the
    // processor, which therefore has to be declared first.
    explicit HostSide (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostSide() override { processor.removeListener (this); }

    void parameterValueChanged (int, float value) override { parameterValues.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { hostValues.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // A processor change can carry several flags; the others are left out of the count.
        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    juce::AudioProcessor& processor;
    std::vector<float> parameterValues;
    std::vector<bool> gestures;
    std::vector<std::pair<int, float>> hostValues;
    int nonParameterStateChanges = 0;
};

// What the host is to see of one parameter. The position of a row in its table is the host index,
// so the order of the rows matters.
struct HostRow
{
    const char* id;
    const char* name;
    int numSteps;
    bool discrete, boolean;
    float defaultValue;
    std::vector<std::pair<float, const char*>> texts; // normalised value -> text
};
} // namespace

TEST (ParameterRegistry, NumbersAllEighteenAndTheHostSeesTen)
{
    PluginProcessor processor;
    const auto& registry = processor.getParameterRegistry();
    // Indices start at 0, so the last one is 17 with eighteen entries in both maps.
    EXPECT_EQ (registry.lastIndex, 17);
    ASSERT_EQ (registry.indexToId.size(), 18u);
    ASSERT_EQ (registry.idToIndex.size(), 18u);

    const std::pair<const char*, int> pairs[] = {
        { "general_analyzer_resolution", 0 }, { "general_bypass", 2 }, { "hose_target_mean", 7 },
        { "target_use_reference_tracks_reference", 9 }, { "general_processing_active", 10 },
        { "view_axis_y_offset", 14 }, { "hose_target_mean_internal", 17 },
    };
    // The two maps must be inverses of each other: id to index and back.
    for (const auto& [id, index] : pairs)
    {
        EXPECT_EQ (registry.idToIndex.at (id), index) << id;
        EXPECT_EQ (registry.indexToId.at (index), id);
    }

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 10);
    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getParameterIndex(), i);
        // The host index i is looked up in the registry unchanged, which holds only while the
        // host's ten come first there. The length of 100 is large enough not to cut a name.
        EXPECT_EQ (parameters[i]->getName (100), processor.getParameterInstances().instancesById.at (registry.indexToId.at (i))->getName().data());
    }
    EXPECT_EQ (processor.getBypassParameter(), parameters[2]);
}

TEST (HostParameters, NormaliseNameAndShowEachParameterAsTheHostSeesIt)
{
    // Texts are asked for by normalised value. With three steps 0.75 * 2 = 1.5 is cut to step 1,
    // "medium"; a switch is on for anything above 0, hence 0.3 gives "On"; and 0.5 on the range
    // from -96 to 0 gives "-48". Parameters that are not discrete report the largest int as their
    // number of steps.
    const HostRow rows[] = {
        { "general_analyzer_resolution", "Analyzer Resolution", 3, true, false, 0.0f, { { 0.0f, "smooth" }, { 0.75f, "medium" }, { 1.0f, "detailed" } } },
        { "general_analyzer_speed", "Analyzer Speed", 3, true, false, 1.0f, { { 0.5f, "mid" }, { 1.0f, "fast" } } },
        { "general_bypass", "Bypass On/Off", 2, true, true, 0.0f, { { 0.0f, "Off" }, { 0.3f, "On" } } },
        { "general_measurement_paused", "Pause Measurement", 2, true, true, 0.0f, { { 1.0f, "On" } } },
        { "general_spectral_lower_limit", "Spectral Lower Limit", 2147483647, false, false, normalised (150, 20, 20000),
          { { normalised (999, 20, 20000), "999 Hz" }, { normalised (1000, 20, 20000), "1.0 kHz" }, { normalised (999.5f, 20, 20000), "value out of range" }, { 1.0f, "20.0 kHz" } } },
        { "general_spectral_upper_limit", "Spectral Upper Limit", 2147483647, false, false, normalised (4000, 20, 20000), { { 0.0f, "20 Hz" } } },
        { "hose_auto_follow_enabled", "Reference Zone Mode", 2, true, true, 1.0f, { { 0.0f, "Manual" }, { 1.0f, "Automatic" } } },
        { "hose_target_mean", "Reference Zone Value", 2147483647, false, false, 0.5f, { { 0.5f, "-48" }, { 1.0f, "0" }, { 0.0f, "-96" } } },
        { "target_selected_factory_reference", "Spectral Reference Item", 64, true, false, 0.0f, { { 40.0f / 63.0f, "n/a" } } },
        { "target_use_reference_tracks_reference", "Reference Target Selector", 2, true, true, 0.0f, { { 0.0f, "Factory" }, { 1.0f, "Tracks" } } },
    };

    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    // Fatal on a mismatch, because the loop indexes rows by the parameter's position and could run
    // past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (rows));
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = rows[i];
        const auto* p = parameters[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getNumSteps(), row.numSteps);
        EXPECT_EQ (p->isDiscrete(), row.discrete);
        EXPECT_EQ (p->isBoolean(), row.boolean);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), row.defaultValue);
        EXPECT_FLOAT_EQ (p->getValue(), row.defaultValue) << "starts at the default";
        for (const auto& [value, text] : row.texts)
            EXPECT_EQ (p->getText (value, 0), text) << value;
    }

    // The second argument limits the length, so "20.0 kHz" is cut after three characters. A length
    // of 0 differs between the two calls: getText gave the full text in the loop above, getName
    // gives an empty one.
    EXPECT_EQ (parameters[4]->getText (1.0f, 3), "20.");
    EXPECT_EQ (parameters[4]->getName (0), "");
    EXPECT_EQ (parameters[4]->getName (8), "Spectral");
}

TEST (HostParameters, TextsTypedIntoTheHostParseTableFirstThenNumbers)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    struct Case
    {
        int index;
        const char* text;
        float expected;
    };
    // A text is looked up first, ignoring case: "MEDIUM" is step 1 of 0 to 2, so 0.5. "1" is not
    // in the table and is read as a number with the same result. "5k" counts as 5000, a text that
    // gives no usable number ends at 0, and a number outside the range is clamped: 48 on -96 to 0
    // becomes 0, normalised 1.
    const Case cases[] = {
        { 0, "MEDIUM", 0.5f }, { 0, "1", 0.5f }, { 0, "abc", 0.0f },
        { 2, "on", 1.0f }, { 2, "1", 1.0f }, { 2, "off", 0.0f },
        { 5, "5k", normalised (5000, 20, 20000) }, { 5, "nan", 0.0f }, { 4, "Hz", 0.0f },
        { 7, "48", 1.0f }, { 7, "-96", 0.0f },
        { 9, "tracks", 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parameters[c.index]->getValueForText (c.text), c.expected) << c.index << " '" << c.text << "'";
}

TEST (HostParameters, HostWritesReachTheInstancesTruncatedAndQuantised)
{
    PluginProcessor processor;
    auto& set = processor.getParameterInstances();
    auto& resolution = bridged<int, &Parameters::general_analyzer_resolution> (processor);
    // The value is scaled by 2 and cut, not rounded: 0.99 gives 1.98 and so 1. Only a full 1.0
    // reaches the last step.
    const std::pair<float, int> resolutionCases[] = { { 0.3f, 0 }, { 0.75f, 1 }, { 0.99f, 1 }, { 1.0f, 2 }, { 0.0f, 0 } };
    for (const auto& [x, stored] : resolutionCases)
    {
        resolution.setValue (x);
        EXPECT_EQ (set.general_analyzer_resolution.get(), stored) << x;
    }

    auto& bypass = bridged<bool, &Parameters::general_bypass> (processor);
    // Just above zero already counts as on, so there is no threshold at one half.
    bypass.setValue (0.0001f);
    EXPECT_TRUE (set.general_bypass.get());
    bypass.setValue (0.0f);
    EXPECT_FALSE (set.general_bypass.get());

    auto& mean = bridged<float, &Parameters::hose_target_mean> (processor);
    // 0.123 of the range is -84.192 dB, on the 0.1 dB grid -84.2: the float nearest it, exactly.
    mean.setValue (0.123f);
    EXPECT_EQ (set.hose_target_mean.get(), -84.2f);
    // Reading back gives the stored grid value, (-84.2 + 96) / 96, and not the 0.123 the host
    // wrote.
    EXPECT_FLOAT_EQ (mean.getValue(), 11.8f / 96.0f);
    mean.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (set.hose_target_mean.get(), -84.2f) << "a not-a-number from the host is ignored";

    auto& factory = bridged<int, &Parameters::target_selected_factory_reference> (processor);
    // The host may write back what it has read. v / 63 in float, scaled up again, could land just
    // below v, and cutting would then lose a step; so every index has to survive the round trip.
    for (int v = 0; v <= 63; ++v)
    {
        set.target_selected_factory_reference.setValue (v);
        factory.setValue (factory.getValue());
        EXPECT_EQ (set.target_selected_factory_reference.get(), v);
    }
}

TEST (HostParameters, TheHostHearsEveryChangeButItsOwnWrites)
{
    PluginProcessor processor;
    auto& mean = bridged<float, &Parameters::hose_target_mean> (processor);
    HostSide host (processor);
    mean.addListener (&host);

    mean.setValue (0.25f); // a host write
    EXPECT_TRUE (host.parameterValues.empty());
    EXPECT_TRUE (host.hostValues.empty());

    // A change through the link does not come from the host and must be announced on both listener
    // paths, with the normalised value: (-12 + 96) / 96 = 0.875.
    processor.getParameterLink().setValue ("hose_target_mean", ParameterValue (std::in_place_type<float>, -12.0f));
    ASSERT_EQ (host.hostValues.size(), 1u);
    EXPECT_EQ (host.hostValues[0].first, 7);
    EXPECT_FLOAT_EQ (host.hostValues[0].second, 84.0f / 96.0f);
    EXPECT_EQ (host.parameterValues.size(), 1u);

    // Unchanged: nobody hears anything.
    processor.getParameterLink().setValue ("hose_target_mean", ParameterValue (std::in_place_type<float>, -12.0f));
    // Writing back its own value changes nothing either; the count stays at the one change from
    // before.
    mean.setValue (mean.getValue());
    EXPECT_EQ (host.hostValues.size(), 1u);

    processor.getParameterLink().notifyGesture ("hose_target_mean", ParameterGesture::started);
    processor.getParameterLink().notifyGesture ("hose_target_mean", ParameterGesture::ended);
    EXPECT_EQ (host.gestures, (std::vector<bool> { true, false }));

    // A host listener writing back from inside the notification is dropped.
    struct WritesBack : juce::AudioProcessorParameter::Listener
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        // Runs inside the notification for -24, so this setValue re-enters the parameter. Were it
        // accepted, the instance would end near -9.6.
        void parameterValueChanged (int, float) override { parameter->setValue (0.9f); }
        void parameterGestureChanged (int, bool) override {}
    } writesBack;
    writesBack.parameter = &mean;
    mean.addListener (&writesBack);
    processor.getParameterLink().setValue ("hose_target_mean", ParameterValue (std::in_place_type<float>, -24.0f));
    EXPECT_EQ (processor.getParameterInstances().hose_target_mean.get(), -24.0f);
    // Both listeners are locals that are destroyed before the processor, so they are taken off the
    // parameter first.
    mean.removeListener (&writesBack);
    mean.removeListener (&host);
}

TEST (HostParameters, AChangeFromAnotherThreadDuringAHostWriteStillReachesTheHost)
{
    PluginProcessor processor;
    auto& set = processor.getParameterInstances();
    auto& mean = bridged<float, &Parameters::hose_target_mean> (processor);
    HostSide host (processor);

    // While the host's write runs on this thread, the editor changes the value on another one.
    struct EditorMeanwhile : ParameterListener
    {
        PluginProcessor* processor = nullptr;
        bool done = false;
        void parameterValueChanged (std::string_view, const ParameterValue&) override
        {
            // The editor's own setValue calls this listener again, on the editor thread. The flag
            // is set before that thread starts and ends the recursion, which would otherwise start
            // thread after thread.
            if (std::exchange (done, true))
                return;
            std::thread editor ([this] { processor->getParameterLink().setValue ("hose_target_mean", ParameterValue (std::in_place_type<float>, -6.0f)); });
            // Waiting here holds the host's write open until the editor's change is complete, so
            // the two overlap on every run instead of by chance.
            editor.join();
        }
    } editorMeanwhile;
    editorMeanwhile.processor = &processor;
    // Added to the instance, not to the bridged parameter, to be called from within the write.
    set.hose_target_mean.addListener (&editorMeanwhile);

    mean.setValue (0.25f);
    ASSERT_EQ (host.hostValues.size(), 1u) << "the editor's change is not taken for the host's echo";
    // The single entry is the editor's -6, (96 - 6) / 96 = 0.9375. The host's own 0.25 is not
    // reported back, so suppressing the echo must tell the writing thread from others.
    EXPECT_FLOAT_EQ (host.hostValues[0].second, 90.0f / 96.0f);
    EXPECT_EQ (set.hose_target_mean.get(), -6.0f);
    set.hose_target_mean.removeListener (&editorMeanwhile);
}

TEST (HostParameters, InternalChangesReachTheHostAsNonParameterStateOnly)
{
    PluginProcessor processor;
    HostSide host (processor);
    auto& link = processor.getParameterLink();

    // This parameter has registry index 14, beyond the host's ten, so there is no host index to
    // report; the host only learns that some other state changed.
    link.setValue ("view_axis_y_offset", ParameterValue (std::in_place_type<float>, -20.0f));
    EXPECT_EQ (host.nonParameterStateChanges, 1);
    link.setValue ("view_axis_y_offset", ParameterValue (std::in_place_type<float>, -20.0f));
    EXPECT_EQ (host.nonParameterStateChanges, 1) << "unchanged";
    EXPECT_TRUE (host.hostValues.empty());

    // The counterpart: a host parameter is reported by its index and leaves the other count alone.
    link.setValue ("general_bypass", ParameterValue (std::in_place_type<bool>, true));
    EXPECT_EQ (host.nonParameterStateChanges, 1);
    EXPECT_EQ (host.hostValues.size(), 1u);
}

TEST (HostParameters, AnUncoupledParameterNoLongerTouchesItsInstance)
{
    ParameterInstanceSet set;
    // Built straight on an instance, without a processor. The set is declared first so that it
    // outlives the parameter that refers to it.
    JUCEBridgedParameter<int, &Parameters::general_analyzer_resolution> parameter (set.general_analyzer_resolution);
    set.general_analyzer_resolution.setValue (1);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.5f);

    parameter.decouple();
    // A second call must do no harm.
    parameter.decouple();
    // The instance still holds 1, which read as 0.5 before; an uncoupled parameter answers 0
    // without asking it.
    EXPECT_EQ (parameter.getValue(), 0.0f);
    EXPECT_EQ (parameter.getText (1.0f, 0), "");
    parameter.setValue (1.0f);
    EXPECT_EQ (set.general_analyzer_resolution.get(), 1);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("detailed"), 0.0f) << "no table once uncoupled";
    // Numbers still parse: 2 on the range 0 to 2 is 1.0, so the range does not depend on the
    // coupling.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("2"), 1.0f);
}
