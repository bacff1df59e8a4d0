#pragma once

#include "ParameterSpecConstants.h"

/** The product's parameter catalogue, written once. The declaration order is the catalogue order:
    the order of the parameter set, of the saved state and of host registration. Everything else
    (instances, groupings, registry, host bridge, state fields) is derived from these objects. */
struct Parameters
{
    using FloatSpec = movra::ParameterSpecConstants<float>;
    using IntSpec = movra::ParameterSpecConstants<int>;
    using BoolSpec = movra::ParameterSpecConstants<bool>;

    static constexpr IntSpec general_analyzer_resolution { "general_analyzer_resolution", "Analyzer Resolution", 1, true, 0, 0, 2, 1 };
    static constexpr IntSpec general_analyzer_speed { "general_analyzer_speed", "Analyzer Speed", 1, true, 2, 0, 2, 1 };
    static constexpr BoolSpec general_bypass { "general_bypass", "Bypass On/Off", 1, true, false };
    static constexpr BoolSpec general_measurement_paused { "general_measurement_paused", "Pause Measurement", 1, true, false };
    static constexpr BoolSpec general_processing_active { "general_processing_active", "Audio Incoming", 1, false, true };
    static constexpr IntSpec general_quality_check_mode { "general_quality_check_mode", "Quality Check Mode", 1, false, 0, 0, 2, 1 };
    static constexpr FloatSpec general_spectral_lower_limit { "general_spectral_lower_limit", "Spectral Lower Limit", 1, true, 150.0f, 20.0f, 20000.0f, 1.0f };
    static constexpr FloatSpec general_spectral_upper_limit { "general_spectral_upper_limit", "Spectral Upper Limit", 1, true, 4000.0f, 20.0f, 20000.0f, 1.0f };
    static constexpr BoolSpec hose_auto_follow_enabled { "hose_auto_follow_enabled", "Reference Zone Mode", 1, true, true };
    // 0.1f is the float nearest a tenth; the parameters quantise in single precision on that grid.
    static constexpr FloatSpec hose_target_mean { "hose_target_mean", "Reference Zone Value", 1, true, -48.0f, -96.0f, 0.0f, 0.1f };
    static constexpr IntSpec target_num_available_reference_tracks { "target_num_available_reference_tracks", "Available Reference Tracks", 1, false, 0, 0, 8, 1 };
    static constexpr IntSpec target_selected_factory_reference { "target_selected_factory_reference", "Spectral Reference Item", 1, true, 0, 0, 63, 1 };
    static constexpr IntSpec target_selected_references_tracks { "target_selected_references_tracks", "Active Reference Tracks", 1, false, 0, 0, 255, 1 };
    static constexpr BoolSpec target_use_reference_tracks_reference { "target_use_reference_tracks_reference", "Reference Target Selector", 1, true, false };
    static constexpr FloatSpec view_axis_y_offset { "view_axis_y_offset", "Axis Y Offset", 1, false, -18.0f, -36.0f, 0.0f, 0.1f };
    static constexpr BoolSpec general_measurement_auto_reset { "general_measurement_auto_reset", "Auto-reset Measurement", 2, false, false };
    static constexpr BoolSpec general_playhead_position_info_available { "general_playhead_position_info_available", "Playhead Position Available", 2, false, true };
    static constexpr FloatSpec hose_target_mean_internal { "hose_target_mean_internal", "Reference Zone Current Target", 2, false, -48.0f, -96.0f, 0.0f, 0.1f };
};
