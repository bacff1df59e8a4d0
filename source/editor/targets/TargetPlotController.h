#pragma once

#include <processing/PlotDisplayData.h>

#include <juce_core/juce_core.h>

#include <optional>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

/** The target side of the spectrum plot: the reference-zone edges, the reference-track curves
    and colours, which of them are shown, and the zone level, which glides to a new value over
    12 frames (0.2 s at 60 frames per second) while auto-follow is on. Everything the frame step
    reads is guarded by one lock that the message thread holds only to write: the requests to the
    processor run outside it, so a frame never waits for a fetch. */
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

    /** Asks the processor for the colour and spectrum of every loaded reference track and
        empties the other slots; the spectra are normalised when the user's preference says so.
        Nothing without a link; a spectrum of the wrong length leaves its slot's curve as it was. */
    void fetchReferenceTrackCurves();

    /** Shows the corridor alone while a factory target is in use, otherwise the selected tracks
        (and the corridor when any is selected). Nothing without a link. */
    void updateTrackSelection();

    /** Scales a spectrum in dB so that its linear amplitudes add up to one, with a -100 dB floor;
        a sum of zero leaves the amplitudes as they are. */
    static void normaliseTrackCurve (DisplayCurve& curve) noexcept;

    /** The colour a track is drawn in: the track's own colour at half opacity. */
    static constexpr std::int32_t trackDrawColour (std::int32_t argb) noexcept
    {
        return (std::int32_t) (((std::uint32_t) argb & 0x00ffffffu) | 0x80000000u);
    }

    // Message thread: what the target side fetched or was told.
    void setZoneLevel (float newLevel);
    void setAutoFollow (bool enabled);
    /** The current target's mean and tolerance curves; the zone edges are limited to -100..0 dB. */
    void setTargetCurves (const DisplayCurve& mean, const DisplayCurve& tolerance);
    void setZoneVisible (bool visible);
    void setTrack (std::size_t index, const DisplayCurve& curve, std::int32_t colour, bool visible);
    /** Shows or hides the corridor and each track (bit i of the mask: track i) in one step. */
    void setSelection (bool zoneVisible, std::uint32_t trackMask);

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
    void fetchReferenceTrackCurves (movra::LinkToProcessor& link);
    void updateTrackSelection (movra::LinkToProcessor& link);
    /** Without a curve the slot keeps the curve it has. */
    void setTrackCurve (std::size_t index, const std::optional<DisplayCurve>& curve, std::int32_t colour);
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    juce::SpinLock lock;
    bool autoFollow = true;
    ZoneLevel zoneLevel;
    float targetMean = -100.0f;
    SpectrumPlotData source;
};
