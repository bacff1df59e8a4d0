/*
 * Hosts the library's overlay component as an editor view and keeps it at full size.
 */
#include "DraftOverlay.h"

DraftOverlay::DraftOverlay (movra::ViewLinkBase& parent)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "DraftOverlay"),
      overlay (std::make_unique<zuvo::DraftOverlay>())
{
    addAndMakeVisible (*overlay);
    // Refuses clicks for this component itself but lets its children take them.
    setInterceptsMouseClicks (false, true);
}

DraftOverlay::~DraftOverlay()
{
    overlay.reset();
}

void DraftOverlay::loadOverlayImage (const juce::File& file)
{
    overlay->loadImage (file);
}

void DraftOverlay::resized()
{
    overlay->setBounds (getLocalBounds());
}
