// The state schema against the catalogue, and the parameter set's part of the state.
#include "StateSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace movra;
using namespace movra::test;

// The state classes carry no descriptors: the schema is checked on the wire, where it counts.
TEST (StateSchema, ParameterFieldsFollowTheCatalogue)
{
    ParameterInstanceSet set;
    std::vector<WireField> expected;
    forEachInstance (set.allParameters, [&] (auto& instance) {
        using T = typename std::decay_t<decltype (instance)>::ValueType;
        // The size is read before the push, so the fields are numbered 1, 2, 3 and so on in
        // catalogue order. Floats are expected as four bytes, bools and integers as varints.
        expected.push_back ({ (int) expected.size() + 1, std::is_same_v<T, float> ? 5 : 0 });
    });
    // Makes sure the catalogue tuple and the declared count agree before either is used to judge
    // the bytes.
    ASSERT_EQ (expected.size(), ParameterInstanceSet::numParameters);

    // Every field of the catalogue in its place, also the ones at 0 or false, and nothing else.
    EXPECT_EQ (wireFields (serialise (*set.createStateParameters())), expected);

    // Each parameter lands in its own field: moved alone from its default, it alone reads back moved.
    forEachInstance (set.allParameters, [&] (auto& instance) {
        ParameterInstanceSet moved;
        // Finds the same parameter in the other set by its type. This compiles only while each
        // instance in the tuple has a type of its own.
        auto& same = std::get<std::decay_t<decltype (instance)>&> (moved.allParameters);
        same.setValue (otherValue (same));
        detail::state::Parameters parsed;
        ASSERT_TRUE (parsed.ParseFromString (serialise (*moved.createStateParameters())));
        // A fresh set holds the defaults, so a value stored in the wrong field shows up twice: the
        // moved parameter is back at its default and another one has changed.
        ParameterInstanceSet restored;
        restored.applyStateParameters (parsed);
        for (const auto& [id, restoredInstance] : restored.instancesById)
            EXPECT_EQ (restoredInstance->getValue(), moved.instancesById.at (id)->getValue()) << id << " after moving " << instance.getId();
    });
}

// Stored states are read by field number and wire type, so changing either here would make
// existing states unreadable.
TEST (StateSchema, MessageFieldNumbersAreTheStoredContract)
{
    using namespace detail::state;
    // Fills one part of an otherwise empty state, so the fields found on the wire come from that
    // part alone.
    const auto only = [] (auto fill) {
        PluginState state;
        fill (state);
        return wireFields (serialise (state));
    };
    struct Case
    {
        const char* name;
        std::vector<WireField> fields, expected;
    };
    // Calling a mutable accessor is enough to make a submessage present: it is written with length
    // 0 even when nothing in it is set.
    const Case cases[] = {
        { "product_name", only ([] (auto& s) { s.set_product_name ("x"); }), { { 1, 2 } } },
        { "product_version", only ([] (auto& s) { s.mutable_product_version(); }), { { 2, 2 } } },
        { "parameters", only ([] (auto& s) { s.mutable_parameters(); }), { { 3, 2 } } },
        { "processor_state", only ([] (auto& s) { s.mutable_processor_state(); }), { { 4, 2 } } },
        { "main_view_state", only ([] (auto& s) { s.mutable_main_view_state(); }), { { 5, 2 } } },
        { "attributes and child_trees", only ([] (auto& s) {
              // Both maps sit inside the tree, so the state itself still shows just field 4; their
              // own numbers are checked on a bare tree below.
              auto& tree = *s.mutable_processor_state();
              (*tree.mutable_child_trees())["child"];
              (*tree.mutable_attributes())["key"] = "value";
          }), { { 4, 2 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.fields, c.expected) << c.name;

    // The child is added first, yet the attributes must come out first: the order written follows
    // the field numbers, not the order of filling.
    Tree tree;
    (*tree.mutable_child_trees())["child"];
    (*tree.mutable_attributes())["key"] = "value";
    EXPECT_EQ (wireFields (serialise (tree)), (std::vector<WireField> { { 1, 2 }, { 2, 2 } })) << "attributes before children";
    EXPECT_EQ (PluginState().GetTypeName(), "movra.detail.state.PluginState");

    // 1.0.3: major and fix only; a zero minor is not written.
    Version version;
    StateVersion { 1, 0, 3 }.toMessage (version);
    // A tag byte is the field number times 8 plus the wire type: 0x08 is field 1 with value 1,
    // 0x18 is field 3 with value 3.
    EXPECT_EQ (serialise (version), std::string ("\x08\x01\x18\x03", 4));
    version.set_minor (2);
    EXPECT_EQ (wireFields (serialise (version)), (std::vector<WireField> { { 1, 0 }, { 2, 0 }, { 3, 0 } }));
}

TEST (ParameterState, EveryParameterRoundTripsThroughTheBytes)
{
    ParameterInstanceSet saved;
    changeEveryParameter (saved);
    // The other parameters sit at a range end or are switches; this one checks that a value with a
    // fraction survives as well.
    saved.hose_target_mean.setValue (-12.3f);

    const auto bytes = serialise (*saved.createStateParameters());
    detail::state::Parameters parsed;
    ASSERT_TRUE (parsed.ParseFromString (bytes));

    ParameterInstanceSet restored;
    restored.applyStateParameters (parsed);

    EXPECT_EQ (wireFields (bytes).size(), ParameterInstanceSet::numParameters) << "every field is written, also 0 and false";

    for (const auto& [id, instance] : saved.instancesById)
        EXPECT_EQ (restored.instancesById.at (id)->getValue(), instance->getValue()) << id;
}

TEST (ParameterState, AbsentFieldsTakeTheirDefaultsAndEqualValuesNotifyNobody)
{
    ParameterInstanceSet set;
    changeEveryParameter (set);

    // Everything but hose_auto_follow_enabled is stored.
    auto message = set.createStateParameters();
    // The set holds false here, so falling back to the default of true counts as a change. Apart
    // from the speed below, the rest of the message equals what the set already has.
    message->clear_hose_auto_follow_enabled();
    message->set_general_analyzer_speed (1);

    struct Counter : ParameterListener
    {
        // The id arrives as a view, so its text is copied to keep it beyond the call.
        void parameterValueChanged (std::string_view id, const ParameterValue&) override { changed.push_back (std::string (id)); }
        std::vector<std::string> changed;
    } counter;
    for (const auto& [id, instance] : set.instancesById)
        instance->addListener (&counter);

    set.applyStateParameters (*message);
    EXPECT_TRUE (set.hose_auto_follow_enabled.get());
    EXPECT_EQ (set.general_analyzer_speed.get(), 1);
    // Two entries for a whole message: listeners hear only of values that really changed, and in
    // the order they were applied.
    EXPECT_EQ (counter.changed, (std::vector<std::string> { "general_analyzer_speed", "hose_auto_follow_enabled" }));

    // No parameters at all: every parameter back to its default.
    set.applyStateParameters (detail::state::Parameters());
    forEachInstance (set.allParameters, [] (auto& instance) { EXPECT_EQ (instance.get(), instance.spec().defaultValue) << instance.getId(); });

    // The counter is declared after the set and destroyed before it, so it must be taken off while
    // it still exists.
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
    // With every value away from its default, a parameter skipped after the exception would be
    // noticed, and general_bypass is sure to call the failing listener.
    changeEveryParameter (source);
    // The exception must reach the caller, but only after all values are in place, including that
    // of the parameter whose listener threw.
    EXPECT_THROW (set.applyStateParameters (*source.createStateParameters()), std::runtime_error);
    for (const auto& [id, instance] : source.instancesById)
        EXPECT_EQ (set.instancesById.at (id)->getValue(), instance->getValue()) << id;
    set.general_bypass.removeListener (&thrower);
}
