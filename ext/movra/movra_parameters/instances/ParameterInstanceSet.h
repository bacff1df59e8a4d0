/*
 * Holds the live parameters as named, individually typed members and offers several views of them.
 * Code that knows a parameter at compile time uses the member, code that has only an id uses the
 * map, and code that handles a whole group walks a tuple without losing the types. The groups are
 * worked out at compile time from each spec's automatable flag. The map and the tuples own
 * nothing: they refer to the members of the same object and are valid as long as it lives.
 */
#pragma once

#include "../specs/Parameters.h"
#include "ParameterInstance.h"

#include <array>
#include <map>
#include <string_view>
#include <tuple>

namespace movra
{
namespace detail
{
// Gives a tuple of one reference or an empty tuple. The two return types can differ because if
// constexpr discards the branch not taken, which requires spec() to be usable in a constant
// expression.
template <bool Automatable, typename Instance>
auto selectIfAutomatable (Instance& instance)
{
    if constexpr (Instance::spec().automatable == Automatable)
        return std::tuple<Instance&> (instance);
    else
        return std::tuple<>();
}

/** The instances of a tuple whose spec says automatable (or internal), in the tuple's order. */
template <bool Automatable, typename... Instances>
auto selectByAutomatable (const std::tuple<Instances&...>& all)
{
    // Concatenation drops the empty tuples and keeps the order: with flags true, false, true for
    // A, B, C, selecting true gives references to A and C, and selecting false gives B alone.
    return std::apply ([] (Instances&... instances) { return std::tuple_cat (selectIfAutomatable<Automatable> (instances)...); }, all);
}
} // namespace detail

/** The processor's eighteen parameters in catalogue order, with a lookup by id and the groupings
    all, automatable (bridged to the host) and internal. Built on the thread that builds the
    processor; afterwards its structure never changes and other threads go through the instances'
    own operations. Neither copied nor moved: listeners, links and host bridges keep addresses. */
class ParameterInstanceSet
{
public:
    ParameterInstanceSet();

    // A copy's map and tuples would have to be rebuilt, since copied ones would still refer to the
    // source's instances. Declaring the copy operations also keeps the compiler from generating
    // moves.
    ParameterInstanceSet (const ParameterInstanceSet&) = delete;
    ParameterInstanceSet& operator= (const ParameterInstanceSet&) = delete;

    // A new parameter needs a member here, an entry at the same place in both AllParameters and
    // tieAll, and an initialiser in the constructor. If it is left out of both tuple lists the
    // code still compiles, but the parameter is missing from the map, the groupings and
    // catalogueIds().
    ParameterInstance<int, &Parameters::general_analyzer_resolution> general_analyzer_resolution;
    ParameterInstance<int, &Parameters::general_analyzer_speed> general_analyzer_speed;
    ParameterInstance<bool, &Parameters::general_bypass> general_bypass;
    ParameterInstance<bool, &Parameters::general_measurement_paused> general_measurement_paused;
    ParameterInstance<bool, &Parameters::general_processing_active> general_processing_active;
    ParameterInstance<int, &Parameters::general_quality_check_mode> general_quality_check_mode;
    ParameterInstance<float, &Parameters::general_spectral_lower_limit> general_spectral_lower_limit;
    ParameterInstance<float, &Parameters::general_spectral_upper_limit> general_spectral_upper_limit;
    ParameterInstance<bool, &Parameters::hose_auto_follow_enabled> hose_auto_follow_enabled;
    ParameterInstance<float, &Parameters::hose_target_mean> hose_target_mean;
    ParameterInstance<int, &Parameters::target_num_available_reference_tracks> target_num_available_reference_tracks;
    ParameterInstance<int, &Parameters::target_selected_factory_reference> target_selected_factory_reference;
    ParameterInstance<int, &Parameters::target_selected_references_tracks> target_selected_references_tracks;
    ParameterInstance<bool, &Parameters::target_use_reference_tracks_reference> target_use_reference_tracks_reference;
    ParameterInstance<float, &Parameters::view_axis_y_offset> view_axis_y_offset;
    // From here on the names no longer run alphabetically, so a position in the catalogue must not
    // be used as a position in instancesById, which is sorted.
    ParameterInstance<bool, &Parameters::general_measurement_auto_reset> general_measurement_auto_reset;
    ParameterInstance<bool, &Parameters::general_playhead_position_info_available> general_playhead_position_info_available;
    ParameterInstance<float, &Parameters::hose_target_mean_internal> hose_target_mean_internal;

    using AllParameters = std::tuple<decltype (general_analyzer_resolution)&,
                                     decltype (general_analyzer_speed)&,
                                     decltype (general_bypass)&,
                                     decltype (general_measurement_paused)&,
                                     decltype (general_processing_active)&,
                                     decltype (general_quality_check_mode)&,
                                     decltype (general_spectral_lower_limit)&,
                                     decltype (general_spectral_upper_limit)&,
                                     decltype (hose_auto_follow_enabled)&,
                                     decltype (hose_target_mean)&,
                                     decltype (target_num_available_reference_tracks)&,
                                     decltype (target_selected_factory_reference)&,
                                     decltype (target_selected_references_tracks)&,
                                     decltype (target_use_reference_tracks_reference)&,
                                     decltype (view_axis_y_offset)&,
                                     decltype (general_measurement_auto_reset)&,
                                     decltype (general_playhead_position_info_available)&,
                                     decltype (hose_target_mean_internal)&>;
    using AutomatableParameters = decltype (detail::selectByAutomatable<true> (std::declval<const AllParameters&>()));
    using InternalParameters = decltype (detail::selectByAutomatable<false> (std::declval<const AllParameters&>()));

    // Derived from the tuple type, so the size of the id array follows when a parameter is added.
    static constexpr std::size_t numParameters = std::tuple_size_v<AllParameters>;

    /** The ids of the catalogue, in catalogue order, read from the specs. */
    static constexpr std::array<std::string_view, numParameters> catalogueIds() { return idsOf (static_cast<AllParameters*> (nullptr)); }

    /** All eighteen by id, ordered by byte-wise comparison of the ids. */
    const std::map<std::string_view, ParameterInstanceBase*> instancesById;

    // The const fixes which instances are referred to, not their state: values can still be set
    // through these references. This tuple must stay declared before the two groupings, which are
    // computed from it during construction.
    const AllParameters allParameters;
    const AutomatableParameters automatableParameters;
    const InternalParameters internalParameters;

private:
    // Not const, because it hands out mutable references. The constructor calls it for the map as
    // well as for allParameters.
    AllParameters tieAll();

    // The pointer argument exists only so that the instance types can be deduced; it is null and
    // is never dereferenced. The ids come from the static specs, so no set has to exist.
    template <typename... Instances>
    static constexpr std::array<std::string_view, sizeof...(Instances)> idsOf (std::tuple<Instances&...>*)
    {
        return { Instances::spec().id... };
    }
};
} // namespace movra
