/*
 * Connects the analysis model to parameters, targets, editor requests and the saved state. Each
 * analysed frame arrives in newAnalysisData and leaves as three packets, while settings travel the
 * other way through parameterValueChanged and the range model's callback. A new target or
 * resolution leads to applyCurrentTarget, which runs on the message thread and notifies the views
 * once the model has the curves. Two atomic flags carry the playhead and automatic reset settings
 * to playbackStateChanged. The constructor's registrations hold references to this object, so the
 * destructor detaches the listeners before the members go.
 */
#include "SpectralAnalysisController.h"

#include <algorithm>
#include <cmath>

#include "analysis/MagnitudeFrequencySmootherModel.h"
#include "ProcessingRequests.h"
#include "StreamPublishing.h"

namespace
{
std::vector<float> toVector (const BandVector& values)
{
    return { values.begin(), values.end() };
}
} // namespace

// Saved states are looked up by this exact text. If it changes, restoreStateAttributes finds
// nothing in older states and leaves the model as it is.
const juce::Identifier SpectralAnalysisController::stateAttributeId { "spectralAnalysisModelId" };

const std::vector<zuvo::ParameterSpec> SpectralAnalysisController::analysisParameters {
    Parameters::general_measurement_paused,
    Parameters::general_measurement_auto_reset,
    Parameters::general_analyzer_speed,
    Parameters::general_analyzer_resolution,
};

// These two are heard by rangeModel instead of parameterValueChanged. They come back together as
// one range in applyRegionLimits, so they must stay out of the list above.
const std::vector<zuvo::ParameterSpec> SpectralAnalysisController::limitParameters {
    Parameters::general_spectral_upper_limit,
    Parameters::general_spectral_lower_limit,
};

SpectralAnalysisController::SpectralAnalysisController (zuvo::ProcessingController& parent,
                                                        SpectralAnalysisModel& analysisModel,
                                                        TargetController& targets)
    : zuvo::ProcessingController (parent, controllerName, analysisParameters),
      model (analysisModel),
      targetController (targets),
      targetMeanController (*this, analysisModel.getTargetMeanModel()),
      activityController (*this, analysisModel)
{
    model.addListener (this);
    targetController.addListener (this);

    auto& stream = getProcessorMemory().stream;
    movra::prepareStream<movra::SpectrumTriple> (stream);
    movra::prepareStream<movra::BandQualityTriple> (stream);
    movra::prepareStream<movra::StereoFigures> (stream);

    // The callback is in place before the range model hears its first limits: the derived pair
    // reaches it later on the message thread, which in a plug-in host may already be running on
    // a thread of its own while this constructor runs, so the callback must not be assigned under
    // it. Until that pair arrives the analysis keeps its own limits.
    rangeModel.onRangeChanged = [this] (FrequencyRangeConversionModel::Range range) { applyRegionLimits (range); };
    listenToParameters (getParameterLink(), limitParameters, rangeModel, true);

    registerRequestHandler (ProcessingRequests::resetMagnitudeIntegration, [this] { resetMagnitudeIntegration(); });
    registerRequestHandler (ProcessingRequests::getReferenceTargetLtas, [this] (std::int32_t index)
                            { return getReferenceTargetLtas (index); });
    registerRequestHandler (ProcessingRequests::getReferenceTargetStd, [this] (std::int32_t index)
                            { return getReferenceTargetStd (index); });

    // Delivers the current value at once, so the band quality's target level is set from here on.
    getProcessorMemory().resources.registerListener (movra::ResourceSpecs::hoseTargetMean, std::string (controllerName),
                                                     [this] (float level) { model.setTargetLevel (level); });

    // The base's push during its construction reached only its own empty handler.
    for (const auto& spec : analysisParameters)
        pushCurrentValue (getParameterLink(), spec, *this);

    // Later targets arrive through currentTargetChanged, but the one already selected needs this
    // first call. It comes after the parameter pushes, so the resolution has been handed over by
    // then.
    applyCurrentTarget();
}

SpectralAnalysisController::~SpectralAnalysisController()
{
    // An exception leaving a destructor ends the program. The two calls that may throw have
    // separate blocks, so a failure in the first doesn't skip the removals after it.
    try
    {
        removeListenerFromParameters (getParameterLink(), limitParameters, rangeModel);
    }
    catch (...)
    {
    }

    // The callback captures this, so it is dropped once the limit parameters no longer feed the
    // range model.
    rangeModel.onRangeChanged = nullptr;
    targetController.removeListener (this);
    model.removeListener (this);

    try
    {
        getProcessorMemory().resources.unregisterListener (movra::ResourceSpecs::hoseTargetMean.name,
                                                           std::string (controllerName));
    }
    catch (...)
    {
    }
}

//==============================================================================
void SpectralAnalysisController::newAnalysisData (SpectralAnalysisModel& analysisModel)
{
    auto& stream = getProcessorMemory().stream;

    // The position in this array is the channel number in the packet, so the order is part of the
    // stream's format. The copies sit on the stack and need no allocation on the audio thread.
    const std::array<BandVector, 3> magnitudes { analysisModel.getCurrentSpectrum(), analysisModel.getSmoothedAverage(),
                                                 analysisModel.getMonoDifference() };
    publishPacket (stream, movra::SpectrumTriple::streamId, magnitudes);

    // One row per region in the order lows, mids, highs. A packet carries only floats, so the
    // tolerance flag travels as 1 or 0.
    std::array<std::array<float, 4>, 3> regions;
    const auto& quality = analysisModel.getBandQualityRegions();
    for (std::size_t i = 0; i < regions.size(); ++i)
        regions[i] = { quality[i].measuredMean, quality[i].targetMean, quality[i].toleranceMean,
                       quality[i].isWithinTolerance ? 1.0f : 0.0f };
    publishPacket (stream, movra::BandQualityTriple::streamId, regions);

    const auto figures = analysisModel.getStereoFigures();
    std::array<std::array<float, 12>, 1> stereo;
    // The four correlations fill indices 0 to 3 and the eight widths follow from index 4.
    // QualityCheckController reads the overall correlation at 3 and the lows' width limits at 4
    // and 5, so moving either block would change its verdicts.
    std::copy (figures.correlations.begin(), figures.correlations.end(), stereo[0].begin());
    std::copy (figures.widths.begin(), figures.widths.end(), stereo[0].begin() + 4);
    publishPacket (stream, movra::StereoFigures::streamId, stereo);
}

void SpectralAnalysisController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    // Host automation calls this from inside a host callback: nothing may leave it, so a value of
    // an unexpected type (or a speed outside the table) changes nothing.
    try
    {
        if (id == Parameters::general_measurement_paused.id)
        {
            model.getLongTermAverage().setPaused (std::get<bool> (value));
        }
        else if (id == Parameters::general_measurement_auto_reset.id)
        {
            // Only stored here; playbackStateChanged reads it at the next start, so switching it
            // on during playback resets nothing by itself.
            autoResetEnabled.store (std::get<bool> (value));
        }
        else if (id == Parameters::general_analyzer_speed.id)
        {
            model.getLongTermAverage().setSpeed (analyzerSpeeds.at ((AnalyzerSpeed) std::get<int> (value)));
        }
        else if (id == Parameters::general_analyzer_resolution.id)
        {
            model.setResolution (std::get<int> (value));
            // The target curves are smoothed again at the new resolution and the views told.
            currentTargetChanged();
        }
    }
    catch (...)
    {
    }
}

void SpectralAnalysisController::currentTargetChanged()
{
    // On the message thread the new target is in place when this returns. From another thread the
    // caller gets control back first, and the model keeps the previous curves until the request is
    // carried out.
    if (movra::CoalescedMessageThreadCall::isMessageThread())
        applyCurrentTarget();
    else
        targetUpdate.request(); // reads the target (and the resolution) current when it runs
}

void SpectralAnalysisController::applyCurrentTarget()
{
    // Under the targets' lock: a restore on the host's thread may be replacing the target.
    targetController.readCurrentTarget ([this] (const Target& target) { model.setTargetCurves (target.ltas, target.std); });
    // Sent after the curves are stored, so a view that answers by asking for index -1 receives the
    // new ones.
    getProcessorMemory().requests.notify (ProcessingRequests::currentReferenceTargetUpdated);
}

void SpectralAnalysisController::applyRegionLimits (FrequencyRangeConversionModel::Range range)
{
    model.setRegionLimits (range.getStart(), range.getEnd());
}

//==============================================================================
juce::NamedValueSet SpectralAnalysisController::getStateAttributes()
{
    juce::NamedValueSet attributes;
    attributes.set (stateAttributeId, model.getState());
    return attributes;
}

void SpectralAnalysisController::restoreStateAttributes (const juce::NamedValueSet& attributes)
{
    const auto* state = attributes.getVarPointer (stateAttributeId);

    // A missing attribute, a value that is no array, or an array of another length leaves the
    // running measurement untouched. The two expected elements are those that the model's getState
    // writes.
    if (state == nullptr || ! state->isArray() || state->size() != 2)
        return;

    model.setState (*state);
}

//==============================================================================
void SpectralAnalysisController::setPlayheadAvailable (bool available) noexcept
{
    // The flag is set before the parameter, so the reset decision has the new value even if
    // setting the parameter throws. The catch is needed because an exception leaving a noexcept
    // function ends the program.
    playheadAvailable.store (available);

    try
    {
        getParameterLink().setValue (Parameters::general_playhead_position_info_available.id, available);
    }
    catch (...)
    {
    }
}

void SpectralAnalysisController::playbackStateChanged (bool playing) noexcept
{
    // A stop never resets. With the initial flags, playhead available but automatic reset off, a
    // start leaves the average running too.
    if (playing && playheadAvailable.load() && autoResetEnabled.load())
        resetMagnitudeIntegration();
}

void SpectralAnalysisController::resetMagnitudeIntegration() noexcept
{
    model.getLongTermAverage().reset();
}

//==============================================================================
BandVector SpectralAnalysisController::getCurveAtResolution (const BandVector& curve)
{
    // The smoother works in place, so it gets a copy and the caller's curve keeps its full detail.
    auto smoothed = curve;
    MagnitudeFrequencySmootherModel::smooth (smoothed, std::get<int> (getParameterLink().getValue (Parameters::general_analyzer_resolution.id)));
    return smoothed;
}

std::vector<float> SpectralAnalysisController::getReferenceTargetLtas (int index)
{
    return getReferenceTargetCurve (index, false);
}

std::vector<float> SpectralAnalysisController::getReferenceTargetStd (int index)
{
    return getReferenceTargetCurve (index, true);
}

std::vector<float> SpectralAnalysisController::getReferenceTargetCurve (int index, bool tolerance)
{
    // Index -1 means the current target, whose curves the model already holds at the current
    // resolution. Smoothing them here as well would flatten them twice. Any other index goes to a
    // track's target, which is smoothed below.
    if (index == -1)
        return toVector (tolerance ? model.getTargetToleranceAtResolution() : model.getTargetMeanAtResolution());

    // The lambda returns the chosen curve by value, so the smoothing afterwards works on its own
    // copy and not on the target.
    const auto curve = targetController.readTrackTarget (index, [tolerance] (const Target& target)
                                                         { return tolerance ? target.std : target.ltas; });

    return toVector (getCurveAtResolution (curve));
}
