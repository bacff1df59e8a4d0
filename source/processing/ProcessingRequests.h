#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <movra_processor_memory/movra_processor_memory.h>

/** The requests of the processing controllers, shared with the views that call them. */
struct ProcessingRequests
{
    /** Restarts the long-term average. */
    static constexpr movra::RequestSpecConstants<void> resetMagnitudeIntegration { "reset_magnitude_integration" };

    /** Index -1: the current target's curve at the analyzer resolution; 0..7: that reference
        track's curve (the combined target's for an empty slot or any other index). */
    static constexpr movra::RequestSpecConstants<std::vector<float>, std::int32_t> getReferenceTargetLtas { "get_reference_target_ltas" };
    static constexpr movra::RequestSpecConstants<std::vector<float>, std::int32_t> getReferenceTargetStd { "get_reference_target_std" };

    /** Sent to the views whenever a new target reached the analysis. */
    static constexpr movra::RequestSpecConstants<void> currentReferenceTargetUpdated { "post_current_reference_target_updated" };

    /** The plug-in format the host loaded ("VST3", "Standalone", ...). */
    static constexpr movra::RequestSpecConstants<std::string> getPluginWrapperType { "get_plugin_wrapper_type" };
};
