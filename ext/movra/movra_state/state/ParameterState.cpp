// The parameter set's part of the plug-in state. The state classes are protobuf's lite classes
// (no descriptors, nothing registered with the process; see the .proto files), so the fields are
// reached through one table of accessors, one per parameter of the catalogue and in its order.
#include <movra_parameters/movra_parameters.h>

#include "Parameters.pb.h"

#include <cstddef>
#include <exception>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace movra
{
namespace
{
using Parameters = detail::state::Parameters;

template <typename T>
struct FieldAccess
{
    using ValueType = T;

    std::string_view name;
    bool (Parameters::*has)() const;
    T (Parameters::*get)() const;
    void (Parameters::*set) (T);
};

// The schema's field of each parameter, in catalogue order. The field names are the names saved
// projects and presets hold; the checks below compare them with the catalogue's ids when this
// file compiles, so a missing, extra, misordered or mistyped entry never reaches a host's save.
#define MOVRA_STATE_FIELD(type, name) FieldAccess<type> { #name, &Parameters::has_##name, &Parameters::name, &Parameters::set_##name }

constexpr std::tuple fields {
    MOVRA_STATE_FIELD (int, general_analyzer_resolution),
    MOVRA_STATE_FIELD (int, general_analyzer_speed),
    MOVRA_STATE_FIELD (bool, general_bypass),
    MOVRA_STATE_FIELD (bool, general_measurement_paused),
    MOVRA_STATE_FIELD (bool, general_processing_active),
    MOVRA_STATE_FIELD (int, general_quality_check_mode),
    MOVRA_STATE_FIELD (float, general_spectral_lower_limit),
    MOVRA_STATE_FIELD (float, general_spectral_upper_limit),
    MOVRA_STATE_FIELD (bool, hose_auto_follow_enabled),
    MOVRA_STATE_FIELD (float, hose_target_mean),
    MOVRA_STATE_FIELD (int, target_num_available_reference_tracks),
    MOVRA_STATE_FIELD (int, target_selected_factory_reference),
    MOVRA_STATE_FIELD (int, target_selected_references_tracks),
    MOVRA_STATE_FIELD (bool, target_use_reference_tracks_reference),
    MOVRA_STATE_FIELD (float, view_axis_y_offset),
    MOVRA_STATE_FIELD (bool, general_measurement_auto_reset),
    MOVRA_STATE_FIELD (bool, general_playhead_position_info_available),
    MOVRA_STATE_FIELD (float, hose_target_mean_internal),
};
#undef MOVRA_STATE_FIELD

using Catalogue = ParameterInstanceSet::AllParameters;
constexpr auto numFields = std::tuple_size_v<std::remove_cv_t<decltype (fields)>>;

static_assert (numFields == ParameterInstanceSet::numParameters,
               "the state schema needs one field per parameter of the catalogue");

template <std::size_t... I>
constexpr bool fieldNamesFollowTheCatalogue (std::index_sequence<I...>)
{
    return ((std::get<I> (fields).name == std::remove_reference_t<std::tuple_element_t<I, Catalogue>>::spec().id) && ...);
}
static_assert (fieldNamesFollowTheCatalogue (std::make_index_sequence<numFields>()),
               "the state fields must be named like the catalogue's parameters, in catalogue order");

template <std::size_t... I>
constexpr bool fieldTypesFollowTheCatalogue (std::index_sequence<I...>)
{
    return (std::is_same_v<typename std::remove_cv_t<std::remove_reference_t<decltype (std::get<I> (fields))>>::ValueType,
                           typename std::remove_reference_t<std::tuple_element_t<I, Catalogue>>::ValueType>
            && ...);
}
static_assert (fieldTypesFollowTheCatalogue (std::make_index_sequence<numFields>()),
               "each state field must hold its parameter's value type");

/** Calls function (instance, field) for every parameter in catalogue order. */
template <typename Instances, typename Function, std::size_t... I>
void forEachField (Instances& instances, Function&& function, std::index_sequence<I...>)
{
    (function (std::get<I> (instances), std::get<I> (fields)), ...);
}

template <typename Instances, typename Function>
void forEachField (Instances& instances, Function&& function)
{
    forEachField (instances, std::forward<Function> (function), std::make_index_sequence<numFields>());
}
} // namespace

std::unique_ptr<detail::state::Parameters> ParameterInstanceSet::createStateParameters() const
{
    auto message = std::make_unique<detail::state::Parameters>();
    forEachField (allParameters, [&] (const auto& instance, const auto& field) { ((*message).*(field.set)) (instance.get()); });
    return message;
}

void ParameterInstanceSet::applyStateParameters (const detail::state::Parameters& message)
{
    std::exception_ptr firstFailure;

    forEachField (allParameters, [&] (auto& instance, const auto& field) {
        try
        {
            instance.setValue ((message.*(field.has)) () ? (message.*(field.get)) () : instance.spec().defaultValue);
        }
        catch (...)
        {
            if (firstFailure == nullptr)
                firstFailure = std::current_exception();
        }
    });

    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);
}
} // namespace movra
