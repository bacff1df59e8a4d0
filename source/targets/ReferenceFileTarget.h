#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <zuvo_utilities/zuvo_utilities.h>

#include "Target.h"

/** The target made from reference tracks: one per loaded track (its analysed spectrum with a flat
    tolerance) and one combination of all active tracks. It is stored in the plug-in state as a
    var array: [version tag, colourIndex, colourARGB, title, ltas (332), std (332)].

    Not locked: the reference-file targets controller that owns the instances serialises access. */
class ReferenceFileTarget : public Target,
                            public zuvo::Serializable
{
public:
    /** The preference that makes the combination compare the tracks' shapes rather than their
        levels: "true" scales every track to the same total amplitude first. */
    static inline const juce::String normalisePreferenceKey { "normalizeReferenceTrackTargets" };

    /** The tolerance a single track gets in every band, dB. */
    static constexpr float trackTolerance = 3.0f;

    /** The margin the combination adds above and below the tracks' envelope, dB. */
    static constexpr float combinationMargin = 3.0f;

    /** The title of the combination of no tracks; with tracks their titles follow it. */
    static constexpr std::string_view combinedTitlePrefix = "Combined Target from ";

    static constexpr std::uint32_t noColourARGB = 0xFFFFFFFFu;

    ReferenceFileTarget (const juce::String& title, const BandVector& mean, const BandVector& tolerance);

    /** A track: its mean with a tolerance of 3 dB in every band. */
    ReferenceFileTarget (const juce::String& title, const BandVector& mean);

    /** The combination of tracks, given as one title and one mean curve per active track in track
        order: the envelope of the (optionally normalised) means widened by 3 dB on each side and
        kept within -100 .. 0 dB; its mean is the middle of that envelope, its tolerance half the
        width. The lists are taken by value: normalising never touches the tracks' own curves. */
    ReferenceFileTarget (std::vector<juce::String> titles, std::vector<BandVector> means);

    ~ReferenceFileTarget() override = default;

    /** The title's UTF-8 bytes; valid while the title is unchanged. */
    std::string_view getName() const override;

    /** A new target restored from its stored form. Raises InvalidInputFormatException when the
        var does not have the shape above, when a curve does not hold exactly 332 finite values,
        or when the colour index is outside -1 .. 7. Data written by another class version leaves
        the target with an empty title, zero curves and no colour. */
    static std::unique_ptr<ReferenceFileTarget> createFromVar (const juce::var& stored);

    /** 0 .. 7 into the track colours, -1 without a colour. */
    int colourIndex = -1;
    /** The track colour as 0xAARRGGBB; 0xFFFFFFFF without a colour. */
    std::uint32_t colourARGB = noColourARGB;
    juce::String title;

private:
    /** The blank target every other form starts from: empty title, zero curves, no colour. */
    ReferenceFileTarget();

    void registerMembers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceFileTarget)
};
