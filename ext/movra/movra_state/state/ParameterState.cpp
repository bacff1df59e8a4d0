// The parameter set's part of the plug-in state. The state classes are protobuf's lite classes
// (no descriptors, nothing registered with the process; see the .proto files), so the fields are
// reached through one table of accessors, keyed by the field name, which is the parameter id.
#include <movra_parameters/movra_parameters.h>

#include "Parameters.pb.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace movra
{
namespace
{
using Parameters = detail::state::Parameters;

template <typename T>
struct FieldAccess
{
    std::string_view name;
    bool (Parameters::*has)() const;
    T (Parameters::*get)() const;
    void (Parameters::*set) (T);
};

// Every field of the schema, by its value type. A parameter of the catalogue without a field of
// its type here is a programming error, reported when its value is first written or read.
#define MOVRA_STATE_FIELD(type, name) FieldAccess<type> { #name, &Parameters::has_##name, &Parameters::name, &Parameters::set_##name }

constexpr FieldAccess<int> intFields[] = {
    MOVRA_STATE_FIELD (int, general_analyzer_resolution),
    MOVRA_STATE_FIELD (int, general_analyzer_speed),
    MOVRA_STATE_FIELD (int, general_quality_check_mode),
    MOVRA_STATE_FIELD (int, target_num_available_reference_tracks),
    MOVRA_STATE_FIELD (int, target_selected_factory_reference),
    MOVRA_STATE_FIELD (int, target_selected_references_tracks),
};
constexpr FieldAccess<float> floatFields[] = {
    MOVRA_STATE_FIELD (float, general_spectral_lower_limit),
    MOVRA_STATE_FIELD (float, general_spectral_upper_limit),
    MOVRA_STATE_FIELD (float, hose_target_mean),
    MOVRA_STATE_FIELD (float, view_axis_y_offset),
    MOVRA_STATE_FIELD (float, hose_target_mean_internal),
};
constexpr FieldAccess<bool> boolFields[] = {
    MOVRA_STATE_FIELD (bool, general_bypass),
    MOVRA_STATE_FIELD (bool, general_measurement_paused),
    MOVRA_STATE_FIELD (bool, general_processing_active),
    MOVRA_STATE_FIELD (bool, hose_auto_follow_enabled),
    MOVRA_STATE_FIELD (bool, target_use_reference_tracks_reference),
    MOVRA_STATE_FIELD (bool, general_measurement_auto_reset),
    MOVRA_STATE_FIELD (bool, general_playhead_position_info_available),
};
#undef MOVRA_STATE_FIELD

template <typename T>
constexpr const auto& fieldsOfType()
{
    if constexpr (std::is_same_v<T, float>)
        return floatFields;
    else if constexpr (std::is_same_v<T, int>)
        return intFields;
    else
        return boolFields;
}

template <typename Instance>
const FieldAccess<typename Instance::ValueType>& fieldOf (const Instance&)
{
    const auto& spec = Instance::spec();
    for (const auto& field : fieldsOfType<typename Instance::ValueType>())
        if (field.name == spec.id)
            return field;
    throw std::logic_error ("the state schema has no field of the right type for " + std::string (spec.id));
}
} // namespace

std::unique_ptr<detail::state::Parameters> ParameterInstanceSet::createStateParameters() const
{
    auto message = std::make_unique<detail::state::Parameters>();
    std::apply ([&] (auto&... instances) { ((((*message).*(fieldOf (instances).set)) (instances.get())), ...); },
                allParameters);
    return message;
}

void ParameterInstanceSet::applyStateParameters (const detail::state::Parameters& message)
{
    std::exception_ptr firstFailure;

    const auto apply = [&] (auto& instance) {
        try
        {
            const auto& field = fieldOf (instance);
            instance.setValue ((message.*(field.has)) () ? (message.*(field.get)) () : instance.spec().defaultValue);
        }
        catch (...)
        {
            if (firstFailure == nullptr)
                firstFailure = std::current_exception();
        }
    };
    std::apply ([&] (auto&... instances) { (apply (instances), ...); }, allParameters);

    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);
}
} // namespace movra
