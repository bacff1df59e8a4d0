/*
 * Lets the user choose between a spectral reference on the left and the reference tracks on the
 * right, each side framed by a clickable bracket. One bool parameter holds the choice. A click
 * writes it, and parameterValueChanged() brings both brackets and the left dropdowns in line with
 * the value it receives. The track dropdown and the track selector share the one view controller
 * passed in.
 */
#include "TargetContainer.h"

TargetContainer::TargetContainer (movra::ViewLinkBase& parent, ReferenceTrackViewController& controller,
                                  const movra::ParameterSpecConstants<bool>& useTracksSpec, ReferenceDropdown::Config primary,
                                  std::optional<ReferenceDropdown::Config> secondary)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "TargetContainer"),
      hasSecondaryDropdown (secondary.has_value())
{
    // JUCE puts each added child in front of the earlier ones. The brackets come first because
    // their bounds enclose the dropdowns, and the track selector comes last because it lies on top
    // of the track dropdown.
    addAndMakeVisible (createAndAssignCrosshairBracketLeft (useTracksSpec));
    addAndMakeVisible (createAndAssignCrosshairBracketRight (useTracksSpec));

    referenceTrackDropdown = std::make_unique<ReferenceTrackDropdown> (*this, "TargetContainer::ReferenceTrackDropdown", controller);
    referenceTrackDropdown->setTooltip ("Show the reference track dropdown.");
    addAndMakeVisible (*referenceTrackDropdown);

    primaryReferenceDropdown = std::make_unique<ReferenceDropdown> (*this, "TargetContainer::PrimaryReferenceDropdown", primary);
    primaryReferenceDropdown->setTooltip ("Select a spectral reference to compare your track to the typical spectral distribution of different genres.");
    addAndMakeVisible (*primaryReferenceDropdown);

    if (secondary.has_value())
    {
        secondaryReferenceDropdown = std::make_unique<ReferenceDropdown> (*this, "TargetContainer::SecondaryReferenceDropdown", *secondary);
        addAndMakeVisible (*secondaryReferenceDropdown);
    }

    referenceTrackSelector = std::make_unique<ReferenceTrackSelector<ReferenceTrackViewController::maximumTracks>> (*this, "TargetContainer::ReferenceTrackSelector", controller);
    addAndMakeVisible (*referenceTrackSelector);

    // Registered last, since parameterValueChanged() uses both brackets and the primary dropdown
    // without a null check.
    registerTrackedParameterListeners (this, useTracksSpec);
}

CrosshairBracket& TargetContainer::createAndAssignCrosshairBracketLeft (const movra::ParameterSpecConstants<bool>& spec)
{
    // Built on the first call only; later calls return the same bracket and ignore their spec.
    if (crosshairLeft == nullptr)
    {
        crosshairLeft = std::make_unique<CrosshairBracket> (*this, "TargetContainer::CrosshairLeft");
        crosshairLeft->setTooltip ("Choose the selected spectral reference as the reference target.");
        // The right bracket does not exist yet when this is set up; it is looked up only on a
        // click, after the constructor has made both. The id is captured by itself, so the handler
        // holds no reference to the spec.
        crosshairLeft->onClick = [this, id = spec.id]
        {
            writeUseTracks (id, false);
            crosshairRight->active = false;
            crosshairRight->repaint();
        };
    }
    return *crosshairLeft;
}

CrosshairBracket& TargetContainer::createAndAssignCrosshairBracketRight (const movra::ParameterSpecConstants<bool>& spec)
{
    if (crosshairRight == nullptr)
    {
        crosshairRight = std::make_unique<CrosshairBracket> (*this, "TargetContainer::CrosshairRight");
        crosshairRight->setTooltip ("Choose the combined information from all active reference tracks as the reference target.");
        crosshairRight->onClick = [this, id = spec.id]
        {
            writeUseTracks (id, true);
            crosshairLeft->active = false;
            crosshairLeft->repaint();
        };
    }
    return *crosshairRight;
}

void TargetContainer::writeUseTracks (std::string_view id, bool useTracks)
{
    if (auto link = lockLinkToProcessor())
        link->getParameterLink().setValue (id, movra::ParameterValue { useTracks });
}

// The id is ignored because the constructor registers a single parameter. With true the right
// bracket is active and the left dropdowns are disabled, with false the reverse; the track
// controls are not touched.
void TargetContainer::parameterValueChanged (std::string_view, const movra::ParameterValue& value)
{
    const auto useTracks = std::get<bool> (value);
    crosshairLeft->active = ! useTracks;
    crosshairLeft->repaint();
    crosshairRight->active = useTracks;
    crosshairRight->repaint();
    primaryReferenceDropdown->setEnabled (! useTracks);
    if (secondaryReferenceDropdown != nullptr)
        secondaryReferenceDropdown->setEnabled (! useTracks);
}

void TargetContainer::resized()
{
    // Positions are fractions of this component's size. At a width of 1000 a single dropdown spans
    // 52 to 370 inside a bracket from 19 to 389; two dropdowns span 52 to 272 and 276 to 496
    // inside one from 19 to 519.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch)
    { c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (cw * w), juce::roundToInt (ch * h)); };

    // This flag and the secondary dropdown both come from the same optional, so the pointer is set
    // whenever this branch runs.
    if (hasSecondaryDropdown)
    {
        place (*crosshairLeft, 0.019f, 0.0f, 0.5f, 1.0f);
        place (*primaryReferenceDropdown, 0.052f, 0.0f, 0.22f, 1.0f);
        place (*secondaryReferenceDropdown, 0.276f, 0.0f, 0.22f, 1.0f);
    }
    else
    {
        place (*crosshairLeft, 0.019f, 0.0f, 0.37f, 1.0f);
        place (*primaryReferenceDropdown, 0.052f, 0.0f, 0.318f, 1.0f);
    }
    place (*crosshairRight, 0.559f, 0.0f, 0.411f, 1.0f);
    place (*referenceTrackDropdown, 0.592f, 0.0f, 0.359f, 1.0f);

    // Reads the bounds set just above, so the track dropdown must be placed first. For a dropdown
    // at 592 that is 359 wide, the selector starts at 592 + 14 = 606 and is 301 wide, as the casts
    // cut off the fractions.
    const auto r = referenceTrackDropdown->getBounds();
    const auto t = [] (float v) { return (int) v; };
    referenceTrackSelector->setBounds (r.getX() + t (0.04f * (float) r.getWidth()), r.getY() + t (0.12f * (float) r.getHeight()),
                                       t (0.84f * (float) r.getWidth()), t (0.46f * (float) r.getHeight()));
}
