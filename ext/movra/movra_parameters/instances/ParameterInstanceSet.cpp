/*
 * Builds the parameter instances and gives each one its value-to-text segments. The helpers turn a
 * spec's range, or false and true for flags, into one or more segments: tables for named choices,
 * number segments for counts, levels and frequencies. The constructor passes these to the
 * instances, adding a scaling for the float ones. Once the instances exist, it indexes them by id,
 * ties them into one tuple and splits that tuple into automatable and internal groups. The index
 * and the tuples only refer to the instances, so the instances must be constructed first.
 */
#include "ParameterInstanceSet.h"

#include <string>
#include <utility>
#include <vector>

namespace movra
{
namespace
{
using Scaling = ParameterValueConversionModel::Scaling;

// Every segment of the product shows this for a table value that has no text.
const std::string errorText = "invalid";

template <typename T>
using SegmentsOf = typename ParameterValueConversionModelForType<T>::Segments;

// Index 0 selects the segment alternative that is built from value and text pairs; the number
// helpers select index 1. The entries are not checked against min and max here, so a caller must
// list a text for each value of the range, or the error text stands in for it.
template <typename T>
SegmentsOf<T> table (T min, T max, const std::vector<std::pair<T, std::string>>& entries)
{
    SegmentsOf<T> segments;
    segments.emplace_back (std::in_place_index<0>, ParameterValueRange<T> { min, max }, entries, errorText);
    return segments;
}

template <typename T>
SegmentsOf<T> tableOfRange (const ParameterSpecConstants<T>& spec, const std::vector<std::pair<T, std::string>>& entries)
{
    return table (spec.minValue, spec.maxValue, entries);
}

// The limits are written out because the bool spec has no minValue or maxValue, which is also why
// tableOfRange cannot serve flags.
SegmentsOf<bool> flagTable (const char* offText, const char* onText)
{
    return table<bool> (false, true, { { false, offText }, { true, onText } });
}

SegmentsOf<int> wholeNumber (const ParameterSpecConstants<int>& spec)
{
    SegmentsOf<int> segments;
    segments.emplace_back (std::in_place_index<1>, ParameterValueRange<int> { spec.minValue, spec.maxValue }, "", "", errorText);
    return segments;
}

// Appends instead of returning a fresh list, so that one parameter can have several segments with
// different units, as frequency does.
void addNumber (SegmentsOf<float>& segments, float min, float max, const char* unit, int decimals, float displayScale)
{
    segments.emplace_back (std::in_place_index<1>, ParameterValueRange<float> { min, max }, "", unit, decimals, displayScale, errorText);
}

// The unit is empty and no decimals are requested, so the text is a bare whole number and a
// control must show any unit itself.
SegmentsOf<float> decibels (const ParameterSpecConstants<float>& spec)
{
    SegmentsOf<float> segments;
    addNumber (segments, spec.minValue, spec.maxValue, "", 0, 1.0f);
    return segments;
}

// Whole hertz below 1 kHz, kilohertz with one decimal from there on.
SegmentsOf<float> frequency (const ParameterSpecConstants<float>& spec)
{
    SegmentsOf<float> segments;
    // Only the outer ends come from the spec; the switch between units is fixed here. A value of
    // 500 stays in hertz with scale 1, while 1500 falls in the second segment and is scaled by
    // 0.001 to 1.5 kHz.
    addNumber (segments, spec.minValue, 999.0f, "Hz", 0, 1.0f);
    addNumber (segments, 1000.0f, spec.maxValue, "kHz", 1, 0.001f);
    return segments;
}

// Every factory reference slot starts as "n/a"; the target controller names the factory targets.
SegmentsOf<int> unnamedReferences (const ParameterSpecConstants<int>& spec)
{
    std::vector<std::pair<int, std::string>> entries;
    // Both ends are included, so a range of 0 to 3 gives four entries.
    for (int value = spec.minValue; value <= spec.maxValue; ++value)
        entries.emplace_back (value, "n/a");
    return tableOfRange (spec, entries);
}
} // namespace

// Members are initialised in the order the header declares them, whatever the order of this list.
// The map calls getId() on the instances, and both groupings read allParameters, so these members
// must stay declared after what they use. Two instances with the same id would leave just one of
// them in the map.
ParameterInstanceSet::ParameterInstanceSet()
    : general_analyzer_resolution (tableOfRange<int> (Parameters::general_analyzer_resolution, { { 0, "smooth" }, { 1, "medium" }, { 2, "detailed" } })),
      general_analyzer_speed (tableOfRange<int> (Parameters::general_analyzer_speed, { { 0, "slow" }, { 1, "mid" }, { 2, "fast" } })),
      general_bypass (flagTable ("Off", "On")),
      general_measurement_paused (flagTable ("Off", "On")),
      general_processing_active (flagTable ("Off", "On")),
      general_quality_check_mode (tableOfRange<int> (Parameters::general_quality_check_mode, { { 0, "off" }, { 1, "quintel check" }, { 2, "mono check" } })),
      general_spectral_lower_limit (frequency (Parameters::general_spectral_lower_limit), Scaling::logarithmic),
      general_spectral_upper_limit (frequency (Parameters::general_spectral_upper_limit), Scaling::logarithmic),
      hose_auto_follow_enabled (flagTable ("Manual", "Automatic")),
      hose_target_mean (decibels (Parameters::hose_target_mean), Scaling::linear),
      target_num_available_reference_tracks (wholeNumber (Parameters::target_num_available_reference_tracks)),
      target_selected_factory_reference (unnamedReferences (Parameters::target_selected_factory_reference)),
      target_selected_references_tracks (wholeNumber (Parameters::target_selected_references_tracks)),
      target_use_reference_tracks_reference (flagTable ("Factory", "Tracks")),
      view_axis_y_offset (decibels (Parameters::view_axis_y_offset), Scaling::linear),
      general_measurement_auto_reset (flagTable ("Off", "On")),
      general_playhead_position_info_available (flagTable ("Off", "On")),
      hose_target_mean_internal (decibels (Parameters::hose_target_mean_internal), Scaling::linear),
      instancesById (std::apply ([] (auto&... instances) { return std::map<std::string_view, ParameterInstanceBase*> { { instances.getId(), &instances }... }; },
                                 tieAll())),
      allParameters (tieAll()),
      automatableParameters (detail::selectByAutomatable<true> (allParameters)),
      internalParameters (detail::selectByAutomatable<false> (allParameters))
{
}

// The order must match AllParameters. Each instance type carries the address of its own spec, so
// two swapped entries have different types and do not compile.
ParameterInstanceSet::AllParameters ParameterInstanceSet::tieAll()
{
    return std::tie (general_analyzer_resolution,
                     general_analyzer_speed,
                     general_bypass,
                     general_measurement_paused,
                     general_processing_active,
                     general_quality_check_mode,
                     general_spectral_lower_limit,
                     general_spectral_upper_limit,
                     hose_auto_follow_enabled,
                     hose_target_mean,
                     target_num_available_reference_tracks,
                     target_selected_factory_reference,
                     target_selected_references_tracks,
                     target_use_reference_tracks_reference,
                     view_axis_y_offset,
                     general_measurement_auto_reset,
                     general_playhead_position_info_available,
                     hose_target_mean_internal);
}
} // namespace movra
