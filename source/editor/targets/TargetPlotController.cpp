#include "TargetPlotController.h"

#include <processing/ProcessingRequests.h>

#include <numeric>

TargetPlotController::TargetPlotController (movra::ViewLinkBase& parent)
    : movra::ViewLinkBase ("TargetPlotController", parent)
{
    registerTrackedRequestHandler (ProcessingRequests::currentReferenceTargetUpdated, [this] { fetchReferenceTarget(); });
    registerTrackedResourceListener (movra::ResourceSpecs::hoseTargetMean, [this] (float level) { setZoneLevel (level); });
    registerTrackedParameterListeners (this, ::Parameters::hose_auto_follow_enabled);
}

TargetPlotController::~TargetPlotController()
{
    // The listeners reach into this object's members: end them before the members go.
    if (auto locked = lockLinkToProcessor())
        disconnectTrackedAttachments (*locked, true);
}

void TargetPlotController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (id == ::Parameters::hose_auto_follow_enabled.id)
        if (const auto* enabled = std::get_if<bool> (&value))
            setAutoFollow (*enabled);
}

void TargetPlotController::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    fetchReferenceTarget (link.getRequests());
}

void TargetPlotController::fetchReferenceTarget()
{
    if (auto locked = lockLinkToProcessor())
        fetchReferenceTarget (locked->getRequests());
}

void TargetPlotController::fetchReferenceTarget (movra::Requests& requests)
{
    const auto mean = requests.request (ProcessingRequests::getReferenceTargetLtas, -1);
    const auto tolerance = requests.request (ProcessingRequests::getReferenceTargetStd, -1);
    if (mean.size() != numDisplayBands || tolerance.size() != numDisplayBands)
        return;

    DisplayCurve meanCurve, toleranceCurve;
    std::copy (mean.begin(), mean.end(), meanCurve.begin());
    std::copy (tolerance.begin(), tolerance.end(), toleranceCurve.begin());
    setTargetCurves (meanCurve, toleranceCurve);
}

void TargetPlotController::setAutoFollow (bool enabled)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    autoFollow = enabled;
}

void TargetPlotController::setZoneLevel (float newLevel)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    if (zoneLevel.target == newLevel)
        return; // a NaN never equals, so it is always taken
    zoneLevel.target = newLevel;
    if (zoneLevel.stepCount > 0)
    {
        zoneLevel.stepsLeft = zoneLevel.stepCount;
        zoneLevel.step = (newLevel - zoneLevel.current) / (float) zoneLevel.stepCount;
    }
    else
    {
        zoneLevel.current = newLevel;
        zoneLevel.stepsLeft = 0;
    }
}

void TargetPlotController::setTargetCurves (const DisplayCurve& mean, const DisplayCurve& tolerance)
{
    DisplayCurve upper, lower;
    for (std::size_t i = 0; i < mean.size(); ++i)
    {
        upper[i] = juce::jlimit (-100.0f, 0.0f, mean[i] + tolerance[i]);
        lower[i] = juce::jlimit (-100.0f, 0.0f, mean[i] - tolerance[i]);
    }
    const auto meanOfMean = std::accumulate (mean.begin(), mean.end(), 0.0f) / (float) mean.size();

    const juce::SpinLock::ScopedLockType scoped (lock);
    source.zoneCurveA = upper;
    source.zoneCurveB = lower;
    targetMean = meanOfMean;
}

void TargetPlotController::setZoneVisible (bool visible)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    source.zoneVisible = visible;
}

void TargetPlotController::setTrack (std::size_t index, const DisplayCurve& curve, std::int32_t colour, bool visible)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    auto& track = source.tracks.at (index);
    track = { curve, colour, visible };
}

void TargetPlotController::prepare (SpectrumPlotData& plotData)
{
    const juce::SpinLock::ScopedLockType scoped (lock);

    // With auto-follow off, or once the glide is over, the zone sits at its level; the glide
    // itself is left as it is.
    float level = zoneLevel.target;
    if (autoFollow && zoneLevel.stepsLeft > 0)
    {
        --zoneLevel.stepsLeft;
        zoneLevel.current = zoneLevel.stepsLeft > 0 ? zoneLevel.current + zoneLevel.step : zoneLevel.target;
        level = zoneLevel.current;
    }

    const auto offset = level - targetMean;
    for (std::size_t i = 0; i < numDisplayBands; ++i)
    {
        plotData.zoneCurveA[i] = source.zoneCurveA[i] + offset;
        plotData.zoneCurveB[i] = source.zoneCurveB[i] + offset;
    }
    plotData.zoneVisible = source.zoneVisible;
    for (std::size_t t = 0; t < numReferenceTracks; ++t)
    {
        auto& out = plotData.tracks[t];
        const auto& in = source.tracks[t];
        for (std::size_t i = 0; i < numDisplayBands; ++i)
            out.curve[i] = in.curve[i] + offset;
        out.colour = in.colour;
        out.visible = in.visible;
    }
}
