#pragma once

#include "../CrosshairBracket.h"
#include "ReferenceDropdown.h"
#include "ReferenceTrackDropdown.h"
#include "ReferenceTrackSelector.h"

#include <optional>

/** The strip where the user chooses what the spectrum is compared with: a factory target on the
    left, the reference tracks on the right. The bracket of the half in use is lit; clicking the
    other one switches by writing the use-tracks parameter, and while tracks are in use the
    reference dropdowns are disabled. Message thread only. */
class TargetContainer : public zuvo::ViewComponentOfType<juce::Component>,
                        public movra::ParameterListener
{
public:
    TargetContainer (movra::ViewLinkBase& parent, ReferenceTrackViewController& controller,
                     const movra::ParameterSpecConstants<bool>& useTracksSpec, ReferenceDropdown::Config primary,
                     std::optional<ReferenceDropdown::Config> secondary = std::nullopt);

    void resized() override;
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    std::unique_ptr<CrosshairBracket> crosshairLeft;
    std::unique_ptr<CrosshairBracket> crosshairRight;
    std::unique_ptr<ReferenceDropdown> primaryReferenceDropdown;
    std::unique_ptr<ReferenceDropdown> secondaryReferenceDropdown;
    std::unique_ptr<ReferenceTrackDropdown> referenceTrackDropdown;
    std::unique_ptr<ReferenceTrackSelector<ReferenceTrackViewController::maximumTracks>> referenceTrackSelector;
    const bool hasSecondaryDropdown;

private:
    CrosshairBracket& createAndAssignCrosshairBracketLeft (const movra::ParameterSpecConstants<bool>& spec);
    CrosshairBracket& createAndAssignCrosshairBracketRight (const movra::ParameterSpecConstants<bool>& spec);
    void writeUseTracks (std::string_view id, bool useTracks);
};
