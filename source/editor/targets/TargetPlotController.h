#pragma once

#include <processing/PlotDisplayData.h>

#include <juce_core/juce_core.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

/** The target side of the spectrum plot: the reference-zone edges, the reference-track curves
    and the zone level, which glides to a new value over 12 frames (0.2 s at 60 frames per
    second) while auto-follow is on. Everything the frame step reads is guarded by one lock that
    the message thread holds only to write. */
class TargetPlotController : public movra::ViewLinkBase,
                             private movra::ParameterListener
{
public:
    static constexpr int glideSteps = 12;

    explicit TargetPlotController (movra::ViewLinkBase& parent);
    ~TargetPlotController() override;

    /** Drawing thread: moves the zone level one frame on and writes the zone and track curves,
        shifted to the shown zone level, into plotData. */
    void prepare (SpectrumPlotData& plotData);

    /** Fetches the current target's curves on every new connection. */
    void connectedToNewProcessor (movra::LinkToProcessor& link) override;

    /** Asks the processor for the current target's mean and tolerance curves; nothing without a
        link, and replies of the wrong length are ignored. */
    void fetchReferenceTarget();

    // Message thread: what the target side fetched or was told.
    void setZoneLevel (float newLevel);
    void setAutoFollow (bool enabled);
    /** The current target's mean and tolerance curves; the zone edges are limited to -100..0 dB. */
    void setTargetCurves (const DisplayCurve& mean, const DisplayCurve& tolerance);
    void setZoneVisible (bool visible);
    void setTrack (std::size_t index, const DisplayCurve& curve, std::int32_t colour, bool visible);

    struct ZoneLevel
    {
        float current = -48.0f;
        float target = -48.0f;
        int stepsLeft = 0;
        float step = 0.0f;
        int stepCount = glideSteps;
    };

private:
    void fetchReferenceTarget (movra::Requests& requests);
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    juce::SpinLock lock;
    bool autoFollow = true;
    ZoneLevel zoneLevel;
    float targetMean = -100.0f;
    SpectrumPlotData source;
};
