// The catalogue as the product defines it, checked against the specs, the live set and the groupings.
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace movra;
using movra::test::forEachIndexed;

namespace
{
// The expected values are written out here and not read from the specs, so a changed spec fails
// the comparison. Default, limits and step are held as ParameterValue, so their type is compared
// too.
struct CatalogueRow
{
    const char* id;
    const char* name;
    ParameterValue defaultValue;
    std::optional<ParameterValue> minValue, maxValue, step; // none for flags
    bool automatable;
    std::uint32_t kind;
    int registryIndex;
};

// Rows pass int literals, as in f (150); the function parameter turns them into float before the
// value is built.
ParameterValue f (float v) { return ParameterValue (std::in_place_type<float>, v); }
ParameterValue i (int v) { return ParameterValue (std::in_place_type<int>, v); }
ParameterValue b (bool v) { return ParameterValue (std::in_place_type<bool>, v); }

// In catalogue order. The registry index is the host index for the ten automatable parameters.
const CatalogueRow catalogue[] = {
    { "general_analyzer_resolution", "Analyzer Resolution", i (0), i (0), i (2), i (1), true, 1, 0 },
    { "general_analyzer_speed", "Analyzer Speed", i (2), i (0), i (2), i (1), true, 1, 1 },
    { "general_bypass", "Bypass On/Off", b (false), {}, {}, {}, true, 1, 2 },
    { "general_measurement_paused", "Pause Measurement", b (false), {}, {}, {}, true, 1, 3 },
    { "general_processing_active", "Audio Incoming", b (true), {}, {}, {}, false, 1, 10 },
    { "general_quality_check_mode", "Quality Check Mode", i (0), i (0), i (2), i (1), false, 1, 11 },
    { "general_spectral_lower_limit", "Spectral Lower Limit", f (150), f (20), f (20000), f (1), true, 1, 4 },
    { "general_spectral_upper_limit", "Spectral Upper Limit", f (4000), f (20), f (20000), f (1), true, 1, 5 },
    { "hose_auto_follow_enabled", "Reference Zone Mode", b (true), {}, {}, {}, true, 1, 6 },
    { "hose_target_mean", "Reference Zone Value", f (-48), f (-96), f (0), f (0.1f), true, 1, 7 },
    { "target_num_available_reference_tracks", "Available Reference Tracks", i (0), i (0), i (8), i (1), false, 1, 12 },
    { "target_selected_factory_reference", "Spectral Reference Item", i (0), i (0), i (63), i (1), true, 1, 8 },
    { "target_selected_references_tracks", "Active Reference Tracks", i (0), i (0), i (255), i (1), false, 1, 13 },
    { "target_use_reference_tracks_reference", "Reference Target Selector", b (false), {}, {}, {}, true, 1, 9 },
    { "view_axis_y_offset", "Axis Y Offset", f (-18), f (-36), f (0), f (0.1f), false, 1, 14 },
    { "general_measurement_auto_reset", "Auto-reset Measurement", b (false), {}, {}, {}, false, 2, 15 },
    { "general_playhead_position_info_available", "Playhead Position Available", b (true), {}, {}, {}, false, 2, 16 },
    { "hose_target_mean_internal", "Reference Zone Current Target", f (-48), f (-96), f (0), f (0.1f), false, 2, 17 },
};

// Field 0 is the minimum, 1 the maximum and 2 the step. A flag gives nullopt, which equals the
// empty optional in its row, so the same three comparisons serve flags and numbers.
template <typename Instance>
std::optional<ParameterValue> specField (const Instance&, int field)
{
    using T = typename Instance::ValueType;
    // This has to be if constexpr: the branch not taken is not instantiated, so the range fields
    // are not asked of the spec of a flag.
    if constexpr (std::is_same_v<T, bool>)
        return std::nullopt;
    else
    {
        const auto& spec = Instance::spec();
        const T values[] = { spec.minValue, spec.maxValue, spec.step };
        return ParameterValue (std::in_place_type<T>, values[field]);
    }
}
} // namespace

TEST (ParameterSet, EveryParameterMatchesTheCatalogueInOrder)
{
    ParameterInstanceSet set;
    // ASSERT ends the test on a mismatch: with more parameters than rows, catalogue[index] below
    // would read past the end.
    ASSERT_EQ (std::tuple_size_v<ParameterInstanceSet::AllParameters>, std::size (catalogue));

    forEachIndexed (set.allParameters, [] (auto& instance, std::size_t index) {
        const auto& row = catalogue[index];
        const auto& spec = std::decay_t<decltype (instance)>::spec();
        // Adds the id to the failure messages of this pass, since the checks below are shared by
        // all the parameters.
        SCOPED_TRACE (row.id);
        EXPECT_EQ (spec.id, row.id);
        EXPECT_EQ (instance.getId(), row.id);
        EXPECT_EQ (instance.getName(), row.name);
        EXPECT_EQ (instance.isAutomatable(), row.automatable);
        EXPECT_EQ (spec.kind, row.kind);
        // Wrapped in the type of the parameter, so an int 0 does not pass for a float 0 or for
        // false.
        EXPECT_EQ (ParameterValue (std::in_place_type<typename std::decay_t<decltype (instance)>::ValueType>, spec.defaultValue), row.defaultValue);
        EXPECT_EQ (instance.getValue(), row.defaultValue) << "starts at the default";
        EXPECT_EQ (specField (instance, 0), row.minValue);
        EXPECT_EQ (specField (instance, 1), row.maxValue);
        EXPECT_EQ (specField (instance, 2), row.step);
    });
}

TEST (ParameterSet, GroupingsGiveTheRegistryIndicesOfTheCatalogue)
{
    // Registration numbers the automatable parameters first (host indices), then the internal ones.
    ParameterInstanceSet set;
    std::map<std::string_view, int> registry;
    int next = 0;
    // The counter runs on across both loops: the automatable parameters get 0 to 9, the internal
    // ones 10 to 17. general_processing_active is fifth in the catalogue but the first internal
    // one, so it gets 10.
    forEachIndexed (set.automatableParameters, [&] (auto& instance, std::size_t) {
        EXPECT_TRUE (instance.isAutomatable());
        registry[instance.getId()] = next++;
    });
    EXPECT_EQ (next, 10);
    forEachIndexed (set.internalParameters, [&] (auto& instance, std::size_t) {
        EXPECT_FALSE (instance.isAutomatable());
        registry[instance.getId()] = next++;
    });
    EXPECT_EQ (next, 18);

    // A row whose id is in neither group makes at throw, which fails the test as well.
    for (const auto& row : catalogue)
        EXPECT_EQ (registry.at (row.id), row.registryIndex) << row.id;
}

TEST (ParameterSet, InstancesByIdHoldsAllEighteenInByteWiseOrder)
{
    ParameterInstanceSet set;
    // This order is not that of the catalogue: general_measurement_auto_reset moves up from
    // sixteenth to fourth place. An id that is the start of another sorts first, as
    // hose_target_mean does before hose_target_mean_internal.
    const std::vector<std::string_view> expected = {
        "general_analyzer_resolution", "general_analyzer_speed", "general_bypass",
        "general_measurement_auto_reset", "general_measurement_paused",
        "general_playhead_position_info_available", "general_processing_active",
        "general_quality_check_mode", "general_spectral_lower_limit", "general_spectral_upper_limit",
        "hose_auto_follow_enabled", "hose_target_mean", "hose_target_mean_internal",
        "target_num_available_reference_tracks", "target_selected_factory_reference",
        "target_selected_references_tracks", "target_use_reference_tracks_reference", "view_axis_y_offset"
    };

    std::vector<std::string_view> ids;
    for (const auto& [id, instance] : set.instancesById)
    {
        ids.push_back (id);
        EXPECT_EQ (instance->getId(), id);
    }
    // Comparing whole vectors checks count, order and spelling at once.
    EXPECT_EQ (ids, expected);

    // The map points at the members of the set itself, so a value set by id is the one read from
    // the member. The spec getters likewise give the address of the shared constant in Parameters,
    // and null when asked for another type.
    EXPECT_EQ (set.instancesById.at ("hose_target_mean"), &set.hose_target_mean);
    EXPECT_EQ (set.instancesById.at ("general_bypass")->getBoolSpec(), &Parameters::general_bypass);
    EXPECT_EQ (set.instancesById.at ("general_bypass")->getIntSpec(), nullptr);
    EXPECT_EQ (set.instancesById.at ("view_axis_y_offset")->getFloatSpec(), &Parameters::view_axis_y_offset);
    EXPECT_EQ (set.instancesById.at ("general_analyzer_speed")->getIntSpec(), &Parameters::general_analyzer_speed);
}

TEST (ParameterSet, StepIsTheFloatNearestATenth)
{
    EXPECT_EQ (Parameters::hose_target_mean.step, 0.1f);
    // Widening 0.1f to double keeps its rounding error of about 1.5e-9, so it cannot equal the
    // double 0.1. The step matters to the last bit, because quantised values are compared exactly
    // elsewhere in these tests.
    EXPECT_NE (static_cast<double> (Parameters::hose_target_mean.step), 0.1);
}
