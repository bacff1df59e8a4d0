/*
 * Gathers target and track curves from the processor into one buffer, source, and copies them out
 * frame by frame for drawing. Listeners set up in the constructor start the fetches; results are
 * built in local variables and then written in one short hold of the lock. The public fetches lock
 * the processor link and hand it to private overloads, which a caller that already has a link can
 * use directly. Curves are stored unshifted: prepare takes the same lock, advances the glide and
 * adds one common offset, so a new level needs no new fetch.
 */
#include "TargetPlotController.h"

#include "ReferenceTrackViewController.h"

#include <processing/ProcessingRequests.h>
#include <targets/ReferenceFileTarget.h>

#include <cmath>
#include <numeric>

TargetPlotController::TargetPlotController (movra::ViewLinkBase& parent)
    : movra::ViewLinkBase ("TargetPlotController", parent)
{
    // No track is loaded until the processor says otherwise.
    for (auto& track : source.tracks)
        track.curve = makeDisplayCurve (-100.0f);

    registerTrackedParameterListeners (this, ::Parameters::hose_auto_follow_enabled,
                                       ::Parameters::target_use_reference_tracks_reference,
                                       ::Parameters::target_selected_references_tracks,
                                       ::Parameters::target_num_available_reference_tracks,
                                       ::Parameters::general_analyzer_resolution);
    // The notification carries no curves here; it is only the cue to ask for them.
    registerTrackedRequestHandler (ProcessingRequests::currentReferenceTargetUpdated, [this] { fetchReferenceTarget(); });
    registerTrackedRequestHandler (ReferenceTrackViewController::Requests::referenceFileTargetsRestored,
                                   [this] { fetchReferenceTrackCurves(); });
    registerTrackedResourceListener (movra::ResourceSpecs::hoseTargetMean, [this] (float level) { setZoneLevel (level); });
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
    {
        // A value of another type leaves the follow state as it was.
        if (const auto* enabled = std::get_if<bool> (&value))
            setAutoFollow (*enabled);
    }
    else if (id == ::Parameters::target_use_reference_tracks_reference.id
             || id == ::Parameters::target_selected_references_tracks.id)
    {
        // The value passed in is not used: what is shown depends on both parameters, so both are
        // read afresh from the link.
        updateTrackSelection();
    }
    else if (id == ::Parameters::target_num_available_reference_tracks.id
             || id == ::Parameters::general_analyzer_resolution.id)
    {
        // A track came or went, or the processor now answers at another resolution.
        fetchReferenceTrackCurves();
    }
}

void TargetPlotController::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    // Uses the link handed in instead of the public overload, which would lock the link again.
    fetchReferenceTarget (link.getRequests());
}

void TargetPlotController::fetchReferenceTarget()
{
    if (auto locked = lockLinkToProcessor())
        fetchReferenceTarget (locked->getRequests());
}

void TargetPlotController::fetchReferenceTarget (movra::Requests& requests)
{
    // Index -1 stands for the current target; the same request with 0 and up answers for a
    // reference track.
    const auto mean = requests.request (ProcessingRequests::getReferenceTargetLtas, -1);
    const auto tolerance = requests.request (ProcessingRequests::getReferenceTargetStd, -1);
    // Both replies are checked before either is stored, so a bad one keeps the old pair and a new
    // mean never meets an old tolerance. The check also keeps the copies below within the
    // fixed-size curves.
    if (mean.size() != numDisplayBands || tolerance.size() != numDisplayBands)
        return;

    DisplayCurve meanCurve, toleranceCurve;
    std::copy (mean.begin(), mean.end(), meanCurve.begin());
    std::copy (tolerance.begin(), tolerance.end(), toleranceCurve.begin());
    setTargetCurves (meanCurve, toleranceCurve);
}

void TargetPlotController::fetchReferenceTrackCurves()
{
    if (auto locked = lockLinkToProcessor())
        fetchReferenceTrackCurves (*locked);
}

void TargetPlotController::fetchReferenceTrackCurves (movra::LinkToProcessor& link)
{
    const auto countValue = link.getParameterLink().getValue (::Parameters::target_num_available_reference_tracks.id);
    const auto* count = std::get_if<int> (&countValue);
    // A missing value or one of another type counts as no tracks, and a negative count becomes 0
    // before the cast to an unsigned type, where -1 would turn into a huge number.
    const auto numTracks = (std::size_t) juce::jlimit (0, (int) numReferenceTracks, count != nullptr ? *count : 0);

    // Read at every fetch: a change of the preference shows with the next one.
    auto* preferences = zuvo::PreferencesManager::getInstance();
    const bool normalise = preferences != nullptr && preferences->getBool (ReferenceFileTarget::normalisePreferenceKey);

    auto& requests = link.getRequests();
    for (std::size_t i = 0; i < numReferenceTracks; ++i)
    {
        if (i >= numTracks)
        {
            // The flat floor curve replaces what the slot held, so an unloaded track's spectrum
            // cannot show again while its selection bit is still set. Visibility is not touched
            // here.
            setTrackCurve (i, makeDisplayCurve (-100.0f), 0);
            continue;
        }

        const auto colour = trackDrawColour (requests.request (ReferenceTrackViewController::Requests::getReferenceTrackColourArgb, (std::int32_t) i));
        const auto reply = requests.request (ProcessingRequests::getReferenceTargetLtas, (std::int32_t) i);
        if (reply.size() != numDisplayBands)
        {
            // The colour is still updated, although the curve stays.
            setTrackCurve (i, std::nullopt, colour);
            continue;
        }

        DisplayCurve curve;
        std::copy (reply.begin(), reply.end(), curve.begin());
        if (normalise)
            normaliseTrackCurve (curve);
        setTrackCurve (i, curve, colour);
    }
}

void TargetPlotController::normaliseTrackCurve (DisplayCurve& curve) noexcept
{
    // -100 dB as a linear amplitude, 0.00001. It is applied after the division and keeps zero out
    // of the logarithm.
    static const float floorAmplitude = std::pow (10.0f, -100.0f / 20.0f);

    float sum = 0.0f;
    for (auto& value : curve)
    {
        value = std::pow (10.0f, value / 20.0f);
        sum += value;
    }
    // Only an exact zero is left undivided: a NaN sum divides and shows as such.
    const bool divide = ! (sum == 0.0f);
    // Two bands at -20 dB are 0.1 each and sum to 0.2, so each becomes 0.5, about -6 dB. The value
    // stands first in std::max because the comparison with a NaN is false and the first argument
    // is returned, which lets the NaN through.
    for (auto& value : curve)
        value = 20.0f * std::log10 (std::max (divide ? value / sum : value, floorAmplitude));
}

void TargetPlotController::updateTrackSelection()
{
    if (auto locked = lockLinkToProcessor())
        updateTrackSelection (*locked);
}

void TargetPlotController::updateTrackSelection (movra::LinkToProcessor& link)
{
    auto& parameters = link.getParameterLink();
    const auto useTracksValue = parameters.getValue (::Parameters::target_use_reference_tracks_reference.id);
    const auto* useTracks = std::get_if<bool> (&useTracksValue);
    if (useTracks == nullptr || ! *useTracks)
    {
        // A factory target: its corridor, no tracks.
        setSelection (true, 0);
        return;
    }
    const auto selectedValue = parameters.getValue (::Parameters::target_selected_references_tracks.id);
    const auto* selected = std::get_if<int> (&selectedValue);
    // Only the low eight bits count. A value of 5 (binary 101) selects tracks 0 and 2; a value of
    // 0 hides the corridor too.
    const auto mask = selected != nullptr ? (std::uint32_t) *selected & 0xffu : 0u;
    setSelection (mask != 0, mask);
}

void TargetPlotController::setSelection (bool zoneVisible, std::uint32_t trackMask)
{
    // All flags change under one hold of the lock, so a frame sees either the old selection or the
    // new one, not a mixture.
    const juce::SpinLock::ScopedLockType scoped (lock);
    source.zoneVisible = zoneVisible;
    for (std::size_t i = 0; i < numReferenceTracks; ++i)
        source.tracks[i].visible = ((trackMask >> i) & 1u) != 0;
}

void TargetPlotController::setTrackCurve (std::size_t index, const std::optional<DisplayCurve>& curve, std::int32_t colour)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    // at() throws on an index outside the slots; the scoped lock is released on that way out as
    // well.
    auto& track = source.tracks.at (index);
    if (curve.has_value())
        track.curve = *curve;
    track.colour = colour;
}

void TargetPlotController::setAutoFollow (bool enabled)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    // A glide under way is not cancelled. With 5 steps left, switching off shows the target level
    // at once, and switching on again resumes those 5 steps from where current stood.
    autoFollow = enabled;
}

void TargetPlotController::setZoneLevel (float newLevel)
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    // Being told the running target again must not restart the glide, or repeated equal values
    // would keep stretching it.
    if (zoneLevel.target == newLevel)
        return; // a NaN never equals, so it is always taken
    zoneLevel.target = newLevel;
    if (zoneLevel.stepCount > 0)
    {
        // A new target starts a full glide from the level reached so far, so the zone does not
        // jump. From -48 to -36 in 12 steps moves 1 dB a frame. This is set up even while
        // auto-follow is off.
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
        // With a mean of -3 and a tolerance of 5 the upper edge would be 2 and is cut to 0, while
        // the lower edge is -8.
        upper[i] = juce::jlimit (-100.0f, 0.0f, mean[i] + tolerance[i]);
        lower[i] = juce::jlimit (-100.0f, 0.0f, mean[i] - tolerance[i]);
    }
    // Averages the mean curve itself, not the limited edges, so the cut does not move the
    // reference point for the offset.
    const auto meanOfMean = std::accumulate (mean.begin(), mean.end(), 0.0f) / (float) mean.size();

    const juce::SpinLock::ScopedLockType scoped (lock);
    // The edges and their mean change together; otherwise a frame could shift the new edges by the
    // old mean.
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
        // The last step takes the target itself, so rounding errors from the added steps do not
        // remain.
        zoneLevel.current = zoneLevel.stepsLeft > 0 ? zoneLevel.current + zoneLevel.step : zoneLevel.target;
        level = zoneLevel.current;
    }

    // With a level of -40 and a target mean of -60 the offset is 20, and an edge stored at -55 is
    // drawn at -35. The shift comes after the limiting, so drawn values can leave -100..0.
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
        // Tracks get the same offset as the corridor, which keeps their distance to it. Hidden
        // tracks are copied too, with their flag.
        for (std::size_t i = 0; i < numDisplayBands; ++i)
            out.curve[i] = in.curve[i] + offset;
        out.colour = in.colour;
        out.visible = in.visible;
    }
}
