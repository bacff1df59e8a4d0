#pragma once

#include <atomic>
#include <vector>

#include <zuvo_processing/zuvo_processing.h>

#include "FrequencyRangeConversionModel.h"
#include "ProcessorActivityController.h"
#include "analysis/SpectralAnalysisModel.h"
#include "targets/TargetController.h"
#include "targets/TargetMeanController.h"

/** The processor-side controller of the spectral analysis.

    It publishes every analysed frame in the streams "magnitudes" (current spectrum, displayed
    long-term average, mono difference; 3 x 332), "band_quality" (3 regions x measured, target
    and tolerance mean and the within-tolerance flag) and "stereo_properties" (the 12 stereo
    figures); applies pause, automatic reset, speed, resolution and the region limits to the
    model; passes the current target into the band quality; answers the editor's requests for
    target curves at the current resolution; resets the measurement on request or when playback
    starts; and keeps the model's state under "spectralAnalysisModelId".

    Threads: newAnalysisData on the audio thread (copies only); setPlayheadAvailable and
    playbackStateChanged on the audio thread (flags and atomic stores); the state functions on the
    thread of the host's state call; parameterValueChanged on any thread; everything else on the
    message thread. Work that belongs to the message thread (a new target for the analysis and
    the notification of the views) is handed there when a change arrives elsewhere, by a flag the
    message thread picks up: host automation changes the resolution on the audio thread, which
    must not post a message. */
class SpectralAnalysisController : public zuvo::ProcessingController,
                                   public SpectralAnalysisModel::Listener,
                                   public TargetController::Listener
{
public:
    static constexpr std::string_view controllerName = "SpectralAnalysisController";

    /** The attribute under which the model's state is saved. */
    static const juce::Identifier stateAttributeId;

    /** Message thread. */
    SpectralAnalysisController (zuvo::ProcessingController& parent, SpectralAnalysisModel& model,
                                TargetController& targetController);
    ~SpectralAnalysisController() override;

    //==============================================================================
    /** Audio thread. */
    void newAnalysisData (SpectralAnalysisModel& model) override;

    /** Any thread. Values of another type than the parameter's are ignored. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** Hands the current target (the factory target with key 0 when there is none) to the
        analysis and tells the views. Runs on the message thread; a call from elsewhere is
        carried out there later. */
    void currentTargetChanged() override;

    juce::NamedValueSet getStateAttributes() override;
    void restoreStateAttributes (const juce::NamedValueSet& attributes) override;

    //==============================================================================
    /** Audio thread: whether the host reports transport positions. */
    void setPlayheadAvailable (bool available) noexcept;

    /** Audio thread: the host's transport started or stopped. A start resets the measurement
        when the host reports positions and automatic reset is on. */
    void playbackStateChanged (bool playing) noexcept;

    //==============================================================================
    /** The curve smoothed at the current value of general_analyzer_resolution. */
    BandVector getCurveAtResolution (const BandVector& curve);

    /** Request handlers: see ProcessingRequests. */
    std::vector<float> getReferenceTargetLtas (int index);
    std::vector<float> getReferenceTargetStd (int index);

    /** Restarts the long-term average with the next frame. */
    void resetMagnitudeIntegration() noexcept;

    ProcessorActivityController& getActivityController() noexcept { return activityController; }
    TargetMeanController& getTargetMeanController() noexcept { return targetMeanController; }

    bool isAutoResetEnabled() const noexcept { return autoResetEnabled.load(); }
    bool isPlayheadAvailable() const noexcept { return playheadAvailable.load(); }

private:
    void applyCurrentTarget();
    void applyRegionLimits (FrequencyRangeConversionModel::Range range);
    std::vector<float> getReferenceTargetCurve (int index, bool tolerance);

    SpectralAnalysisModel& model;
    FrequencyRangeConversionModel rangeModel;
    TargetController& targetController;
    TargetMeanController targetMeanController;
    ProcessorActivityController activityController;
    std::atomic<bool> autoResetEnabled { false };
    std::atomic<bool> playheadAvailable { true };

    // The new target, asked for on another thread. Last, so it goes first: its destruction waits
    // for a delivery in progress while everything that delivery uses is still there.
    movra::CoalescedMessageThreadCall targetUpdate { [this] { applyCurrentTarget(); } };

    static const std::vector<zuvo::ParameterSpec> analysisParameters;
    static const std::vector<zuvo::ParameterSpec> limitParameters;
};
