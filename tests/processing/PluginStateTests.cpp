// Saving and restoring the processor's state as a host does, including bytes that are no state.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace movra;

namespace
{
/** Moves every parameter away from its default through the link, as controllers and views do. */
void changeEveryParameter (PluginProcessor& processor, bool other = true)
{
    // With other set, a parameter that is not a bool goes to its maximum, or to its minimum if the
    // maximum is its default. With other cleared it goes to the opposite end, so two processors
    // filled with different flags differ in these parameters. A bool is set to the opposite of its
    // default under both flags.
    auto& set = processor.getParameterInstances();
    std::apply ([other] (auto&... instance) {
        const auto change = [other] (auto& i) {
            using T = typename std::decay_t<decltype (i)>::ValueType;
            const auto& spec = i.spec();
            if constexpr (std::is_same_v<T, bool>)
                i.setValue (! spec.defaultValue);
            else
                i.setValue (other == (spec.defaultValue != spec.maxValue) ? spec.maxValue : spec.minValue);
        };
        (change (instance), ...);
    },
                set.allParameters);
    // These come last because they replace the range ends that the loop above has just set.
    set.hose_target_mean.setValue (other ? -3.3f : -77.7f);
    set.general_spectral_lower_limit.setValue (other ? 1234.0f : 321.0f);
}

// A snapshot that can be compared with that of another processor, since the keys compare by their
// text. The keys are views, so the id text has to outlive the map.
std::map<std::string_view, ParameterValue> valuesOf (PluginProcessor& processor)
{
    std::map<std::string_view, ParameterValue> values;
    for (const auto& [id, instance] : processor.getParameterInstances().instancesById)
        values.emplace (id, instance->getValue());
    return values;
}

// The size is passed on explicitly because the serialized bytes may contain zeros, which would
// otherwise end the string early.
std::string stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** Records the order of a restore: registry notifications, parameter changes and the restoring flag. */
struct RestoreRecorder : MemoryViewParameterHelpers::Listener, ParameterListener
{
    // The ids are collected before the link is asked to listen, and kept as a member so that the
    // destructor can unregister the same list. The recorder holds a reference to the processor, so
    // it must be destroyed first; the tests declare it after the processor for that reason.
    explicit RestoreRecorder (PluginProcessor& p) : processor (p)
    {
        processor.getParameterRegistry().addListener (this);
        for (const auto& [id, instance] : processor.getParameterInstances().instancesById)
            ids.push_back (id);
        processor.getParameterLink().addListener (ids, this);
    }
    ~RestoreRecorder() override
    {
        processor.getParameterLink().removeListener (ids, this);
        processor.getParameterRegistry().removeListener (this);
    }

    void parameterRestoreStarted() override { events.push_back ("started"); }
    void parameterRestoreEnded() override { events.push_back ("ended"); }
    void parameterValueChanged (std::string_view id, const ParameterValue&) override
    {
        // The flag is read during the call itself, so the suffix shows whether the value arrived
        // inside the restore. The event is stored before the throw below, so a call that raises is
        // still recorded.
        events.push_back (std::string (id) + (processor.getMainController().isRestoringState() ? " (restoring)" : ""));
        if (throwOn == id)
            throw std::runtime_error ("listener failed");
    }

    PluginProcessor& processor;
    std::vector<std::string_view> ids;
    std::vector<std::string> events;
    std::string throwOn;
};
} // namespace

TEST (PluginState, EveryParameterRoundTripsIntoASecondProcessor)
{
    PluginProcessor first, second;
    changeEveryParameter (first);
    const auto bytes = stateOf (first);
    ASSERT_FALSE (bytes.empty());

    second.setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_EQ (valuesOf (second), valuesOf (first));
    // Compares what the host reads through JUCE's own parameter objects, which valuesOf does not
    // cover.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (second.getParameters()[i]->getValue(), first.getParameters()[i]->getValue()) << i;

    // The bytes are parsed as the message too, because a round trip alone would also pass if
    // writing and reading shared the same mistake.
    detail::state::PluginState state;
    ASSERT_TRUE (state.ParseFromString (bytes));
    EXPECT_EQ (state.product_name(), "arvoQuintel");
    EXPECT_EQ (StateVersion::fromMessage (state.product_version()), (StateVersion { 1, 0, 3 }));
    EXPECT_TRUE (state.has_processor_state());
    EXPECT_FALSE (state.has_main_view_state()) << "no editor was ever open";
    EXPECT_EQ (second.getMainController().getLoadedStateVersion(), (StateVersion { 1, 0, 3 }));
}

TEST (PluginState, AbsentParametersTakeTheirDefaults)
{
    PluginProcessor first, second;
    changeEveryParameter (first);
    // The second processor gets values of its own first. Its hose_auto_follow_enabled is then
    // false, so the true expected below can only come from the restore.
    changeEveryParameter (second, false);

    detail::state::PluginState state;
    ASSERT_TRUE (state.ParseFromString (stateOf (first)));
    // Clearing removes the field from the message, which is not the same as storing the default
    // value in it.
    state.mutable_parameters()->clear_hose_auto_follow_enabled();
    state.mutable_parameters()->clear_view_axis_y_offset();
    const auto bytes = state.SerializeAsString();
    second.setStateInformation (bytes.data(), (int) bytes.size());

    auto expected = valuesOf (first);
    expected.at ("hose_auto_follow_enabled") = ParameterValue (std::in_place_type<bool>, true);
    expected.at ("view_axis_y_offset") = ParameterValue (std::in_place_type<float>, -18.0f);
    EXPECT_EQ (valuesOf (second), expected);
}

TEST (PluginState, PartialStatesRestoreTheirPartsAndDefaultTheRest)
{
    PluginProcessor source;
    changeEveryParameter (source);
    // What a 1.0.2 state needs repaired: the zone value kept in the internal parameter.
    source.getParameterInstances().hose_target_mean_internal.setValue (-20.0f);
    source.getParameterInstances().hose_target_mean.setValue (-10.0f);
    // The complete state serves as a template: each case copies it and strips its own copy.
    detail::state::PluginState full;
    ASSERT_TRUE (full.ParseFromString (stateOf (source)));

    PluginProcessor defaults;
    const auto defaultValues = valuesOf (defaults);

    struct Case
    {
        const char* name;
        std::function<void (detail::state::PluginState&)> strip;
        bool keepsParameters;
        // The expected hose_target_mean: -10 when the saved value is taken as it is, -20 when the
        // repair for 1.0.2 fetches it from the internal parameter, and -48 when the parameters are
        // absent and the default applies.
        float zoneValue;
    };
    const Case cases[] = {
        // Without a version the state reads as 0.0.0, so the repair of 1.0.2 states does not run.
        { "no version", [] (auto& s) { s.clear_product_version(); }, true, -10.0f },
        { "version 1.0.2", [] (auto& s) { s.mutable_product_version()->set_fix (2); }, true, -20.0f },
        { "no parameters", [] (auto& s) { s.clear_parameters(); }, false, -48.0f },
        { "no processor tree", [] (auto& s) { s.clear_processor_state(); }, true, -10.0f },
        { "only the name", [] (auto& s) { s.clear_product_version(); s.clear_parameters(); s.clear_processor_state(); }, false, -48.0f },
    };

    for (const auto& c : cases)
    {
        // A new target for each case, moved off the source's values, so that neither an earlier
        // case nor a skipped restore can produce the expected result.
        PluginProcessor target;
        changeEveryParameter (target, false);
        auto partial = full;
        c.strip (partial);
        const auto bytes = partial.SerializeAsString();
        target.setStateInformation (bytes.data(), (int) bytes.size());

        // Parameters are restored all together or not at all in these cases; hose_target_mean is
        // the one value that also depends on the version, so it is replaced separately.
        auto expected = c.keepsParameters ? valuesOf (source) : defaultValues;
        expected.at ("hose_target_mean") = ParameterValue (std::in_place_type<float>, c.zoneValue);
        EXPECT_EQ (valuesOf (target), expected) << c.name;
        EXPECT_EQ (target.getMainController().getLoadedStateVersion(),
                   StateVersion::fromMessage (partial.product_version())) << c.name;
    }
}

TEST (PluginState, EmptyRandomAndForeignBytesChangeNothingAndRaiseNothing)
{
    // Both processors are changed, but in different directions, so a foreign state that was
    // applied by mistake would show in the values.
    PluginProcessor source, target;
    changeEveryParameter (source);
    changeEveryParameter (target, false);
    const auto before = valuesOf (target);

    // A complete and parsable state of the source. The product name is the only thing altered in
    // it, so the name alone must cause the refusal.
    detail::state::PluginState foreign;
    ASSERT_TRUE (foreign.ParseFromString (stateOf (source)));
    std::vector<std::string> inputs { std::string() };
    for (const char* name : { "", "otherProduct" })
    {
        foreign.set_product_name (name);
        inputs.push_back (foreign.SerializeAsString());
    }
    // Cut inside a field, the state does not parse.
    const auto bytes = stateOf (source);
    inputs.push_back (bytes.substr (0, 7));
    inputs.push_back (bytes.substr (0, bytes.size() - 1));
    // The fixed seed gives the same 500 inputs in each run, so a failure can be repeated. Their
    // lengths run from 1 to 200 bytes.
    std::mt19937 random (5);
    for (int round = 0; round < 500; ++round)
    {
        std::string noise (1 + random() % 200, '\0');
        for (auto& c : noise)
            c = static_cast<char> (random());
        inputs.push_back (noise);
    }

    // Registered only after the target has its values, so the list stays empty unless one of the
    // inputs starts a restore or changes a parameter.
    RestoreRecorder recorder (target);
    for (const auto& input : inputs)
    {
        EXPECT_NO_THROW (target.setStateInformation (input.data(), (int) input.size()));
        // The same input goes through the second entry point as well, which takes the bytes as a
        // span instead of a pointer and an int.
        EXPECT_NO_THROW (target.setStateFromBytes ({ reinterpret_cast<const std::byte*> (input.data()), input.size() }));
    }
    // A null pointer with a size above zero must be turned away before the bytes are read.
    target.setStateInformation (nullptr, 100);
    EXPECT_EQ (valuesOf (target), before);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FALSE (target.getMainController().isRestoringState());
}

TEST (PluginState, RestoreTellsTheRegistryAroundTheValuesAndLowersTheFlagOnEveryPath)
{
    // Only two values of the source are moved off their defaults and the target is left untouched,
    // so exactly two parameter events are expected between "started" and "ended".
    PluginProcessor source, target;
    source.getParameterInstances().general_bypass.setValue (true);
    source.getParameterInstances().view_axis_y_offset.setValue (-30.0f);
    const auto bytes = stateOf (source);

    RestoreRecorder recorder (target);
    target.setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "general_bypass (restoring)", "view_axis_y_offset (restoring)", "ended" }));
    EXPECT_FALSE (target.getMainController().isRestoringState());

    // Restoring equal values tells the registry but changes no parameter.
    recorder.events.clear();
    target.setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "ended" }));

    // A listener that raises stops neither the other parameters nor the end of the restore.
    PluginProcessor reset;
    const auto defaults = stateOf (reset);
    recorder.events.clear();
    // Both parameters change back here. In the list above general_bypass is heard first, so its
    // exception comes before view_axis_y_offset is announced, and that one must still reach its
    // default of -18.
    recorder.throwOn = "general_bypass";
    EXPECT_NO_THROW (target.setStateInformation (defaults.data(), (int) defaults.size()));
    EXPECT_EQ (recorder.events.back(), "ended");
    EXPECT_EQ (target.getParameterInstances().view_axis_y_offset.get(), -18.0f);
    EXPECT_FALSE (target.getMainController().isRestoringState());
}

TEST (PluginState, PresetBytesLeaveTheViewTreeOut)
{
    PluginProcessor processor;
    changeEveryParameter (processor);
    const auto preset = processor.getStateAsBytes (false);
    detail::state::PluginState state;
    ASSERT_TRUE (state.ParseFromArray (preset.data(), (int) preset.size()));
    EXPECT_FALSE (state.has_main_view_state());

    PluginProcessor other;
    // A preset without the view tree still carries the whole set of parameters, so a fresh
    // processor ends up with equal values.
    other.setStateFromBytes ({ preset.data(), preset.size() });
    EXPECT_EQ (valuesOf (other), valuesOf (processor));
}
