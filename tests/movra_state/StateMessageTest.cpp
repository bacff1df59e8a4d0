// The state schema against the catalogue, and the parameter set's part of the state.
#include "StateSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace movra;
using namespace movra::test;
using google::protobuf::FieldDescriptor;

TEST (StateSchema, ParameterFieldsFollowTheCatalogue)
{
    const auto* descriptor = detail::state::Parameters::descriptor();
    ASSERT_EQ (descriptor->field_count(), static_cast<int> (ParameterInstanceSet::numParameters));

    int number = 0;
    ParameterInstanceSet set;
    forEachInstance (set.allParameters, [&] (auto& instance) {
        using T = typename std::decay_t<decltype (instance)>::ValueType;
        const auto* field = descriptor->FindFieldByNumber (++number);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->name(), instance.getId());
        EXPECT_TRUE (field->has_presence()) << field->name();
        const auto expected = std::is_same_v<T, float> ? FieldDescriptor::TYPE_FLOAT
                              : std::is_same_v<T, int> ? FieldDescriptor::TYPE_INT32
                                                       : FieldDescriptor::TYPE_BOOL;
        EXPECT_EQ (field->type(), expected) << field->name();
    });
}

TEST (StateSchema, MessageFieldNumbersAreTheStoredContract)
{
    struct Field
    {
        const google::protobuf::Descriptor* message;
        const char* name;
        int number;
    };
    const Field fields[] = {
        { detail::state::PluginState::descriptor(), "product_name", 1 },
        { detail::state::PluginState::descriptor(), "product_version", 2 },
        { detail::state::PluginState::descriptor(), "parameters", 3 },
        { detail::state::PluginState::descriptor(), "processor_state", 4 },
        { detail::state::PluginState::descriptor(), "main_view_state", 5 },
        { detail::state::Version::descriptor(), "major", 1 },
        { detail::state::Version::descriptor(), "minor", 2 },
        { detail::state::Version::descriptor(), "fix", 3 },
        { detail::state::Tree::descriptor(), "attributes", 1 },
        { detail::state::Tree::descriptor(), "child_trees", 2 },
    };
    for (const auto& f : fields)
    {
        const auto* field = f.message->FindFieldByName (f.name);
        ASSERT_NE (field, nullptr) << f.name;
        EXPECT_EQ (field->number(), f.number) << f.name;
    }
    EXPECT_EQ (detail::state::PluginState::descriptor()->full_name(), "movra.detail.state.PluginState");

    // 1.0.3: major and fix only; a zero minor is not written.
    detail::state::Version version;
    StateVersion { 1, 0, 3 }.toMessage (version);
    EXPECT_EQ (serialise (version), std::string ("\x08\x01\x18\x03", 4));
}

TEST (ParameterState, EveryParameterRoundTripsThroughTheBytes)
{
    ParameterInstanceSet saved;
    changeEveryParameter (saved);
    saved.hose_target_mean.setValue (-12.3f);

    const auto bytes = serialise (*saved.createStateParameters());
    detail::state::Parameters parsed;
    ASSERT_TRUE (parsed.ParseFromString (bytes));

    ParameterInstanceSet restored;
    restored.applyStateParameters (parsed);

    const auto* reflection = parsed.GetReflection();
    for (int i = 0; i < parsed.GetDescriptor()->field_count(); ++i)
        EXPECT_TRUE (reflection->HasField (parsed, parsed.GetDescriptor()->field (i))) << "every field is written, also 0 and false";

    for (const auto& [id, instance] : saved.instancesById)
        EXPECT_EQ (restored.instancesById.at (id)->getValue(), instance->getValue()) << id;
}

TEST (ParameterState, AbsentFieldsTakeTheirDefaultsAndEqualValuesNotifyNobody)
{
    ParameterInstanceSet set;
    changeEveryParameter (set);

    // Everything but hose_auto_follow_enabled is stored.
    auto message = set.createStateParameters();
    message->clear_hose_auto_follow_enabled();
    message->set_general_analyzer_speed (1);

    struct Counter : ParameterListener
    {
        void parameterValueChanged (std::string_view id, const ParameterValue&) override { changed.push_back (std::string (id)); }
        std::vector<std::string> changed;
    } counter;
    for (const auto& [id, instance] : set.instancesById)
        instance->addListener (&counter);

    set.applyStateParameters (*message);
    EXPECT_TRUE (set.hose_auto_follow_enabled.get());
    EXPECT_EQ (set.general_analyzer_speed.get(), 1);
    EXPECT_EQ (counter.changed, (std::vector<std::string> { "general_analyzer_speed", "hose_auto_follow_enabled" }));

    // No parameters at all: every parameter back to its default.
    set.applyStateParameters (detail::state::Parameters());
    forEachInstance (set.allParameters, [] (auto& instance) { EXPECT_EQ (instance.get(), instance.spec().defaultValue) << instance.getId(); });

    for (const auto& [id, instance] : set.instancesById)
        instance->removeListener (&counter);
}

TEST (ParameterState, AFailingListenerStopsNeitherTheOtherParametersNorTheFailure)
{
    ParameterInstanceSet set;
    struct Thrower : ParameterListener
    {
        void parameterValueChanged (std::string_view, const ParameterValue&) override { throw std::runtime_error ("listener failed"); }
    } thrower;
    set.general_bypass.addListener (&thrower);

    ParameterInstanceSet source;
    changeEveryParameter (source);
    EXPECT_THROW (set.applyStateParameters (*source.createStateParameters()), std::runtime_error);
    for (const auto& [id, instance] : source.instancesById)
        EXPECT_EQ (set.instancesById.at (id)->getValue(), instance->getValue()) << id;
    set.general_bypass.removeListener (&thrower);
}
