#include "ProcessorActivityController.h"

#include <cfenv>
#include <cmath>
#include <numeric>

ProcessorActivityController::ProcessorActivityController (zuvo::ProcessingController& parent,
                                                          SpectralAnalysisModel& analysisModel)
    : zuvo::ProcessingController (parent, controllerName),
      model (analysisModel)
{
    model.addListener (this);
}

ProcessorActivityController::~ProcessorActivityController()
{
    model.removeListener (this);
    stopTimer();
}

void ProcessorActivityController::newAnalysisData (SpectralAnalysisModel& analysisModel)
{
    // The levels never fall below the floor, so the mean is above it exactly when at least one
    // channel is.
    const auto& levels = analysisModel.getRmsLevels();
    const float mean = std::accumulate (levels.begin(), levels.end(), 0.0f) / (float) levels.size();

    if (mean > SpectralAnalysisModel::floorDecibels)
        silentTicks.exchange (0);
}

int ProcessorActivityController::periodForInterval (float seconds) noexcept
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return (int) std::nearbyint ((double) seconds * 1000.0);
}

void ProcessorActivityController::analysisIntervalChanged (float seconds)
{
    startTimer (periodForInterval (seconds));
}

void ProcessorActivityController::hiResTimerCallback()
{
    // A real-time thread: the parameter's notices leave it without a lock.
    const movra::RealtimeScope realtime;

    const auto ticks = silentTicks.fetch_add (1) + 1;

    try
    {
        // The parameter ignores an unchanged value, so writing it on every tick is cheap.
        getParameterLink().setValue (Parameters::general_processing_active.id, ticks < silentTicksForInactive);
    }
    catch (...)
    {
    }
}
