/*
 * Colours the settings icon and lays a dot over it once a newer version is known. Versions arrive
 * from the notifier, while the toggle state says whether the page is open; together they choose
 * the tooltip and decide whether the dot is painted. The notifier must outlive the button, whose
 * destructor still unregisters from it.
 */
#include "SettingsButton.h"

#include <BinaryData.h>

namespace Common
{
namespace
{
const juce::Colour disabledIconColour { 0xff555555 };

juce::Colour brighter (juce::Colour colour)
{
    return colour.brighter (0.4f);
}
} // namespace

SettingsButton::SettingsButton (const juce::String& componentName, juce::Colour iconColour, juce::Colour iconColourOn,
                                juce::Colour dot, UpdateNotifier& notifier)
    : juce::DrawableButton (componentName, juce::DrawableButton::ImageOnButtonBackground),
      dotColour (dot),
      updateNotifier (notifier)
{
    setComponentID (componentName);

    // If the icon cannot be parsed the button simply gets no images; the tooltip and dot still
    // work.
    if (auto icon = juce::Drawable::createFromImageData (BinaryData::settings_svg, BinaryData::settings_svgSize))
        zuvo::setColouredButtonImages (*this, *icon,
                                       { iconColour, brighter (iconColour), brighter (iconColour), disabledIconColour,
                                         iconColourOn, brighter (iconColourOn), brighter (iconColourOn), disabledIconColour });

    updateTooltip();
    updateNotifier.addListener (this);
}

SettingsButton::~SettingsButton()
{
    updateNotifier.removeListener (this);
}

void SettingsButton::latestVersionChanged (const juce::String& latestVersion)
{
    if (UpdateNotifier::isUpdate (latestVersion))
        updateAvailable = true;

    updateTooltip();
    repaint();
}

juce::Rectangle<float> SettingsButton::getDotBounds() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Both sides come from the height, so the dot stays round: at 40 by 40 it starts at (24, 8)
    // and is 10.4 across.
    return { 0.6f * w, 0.2f * h, 0.26f * h, 0.26f * h };
}

// DrawableButton shows its icon as a child component, so a dot drawn in paint() would lie beneath
// it.
void SettingsButton::paintOverChildren (juce::Graphics& g)
{
    if (! isDotShown())
        return;

    g.setColour (dotColour);
    g.fillEllipse (getDotBounds());
}

void SettingsButton::buttonStateChanged()
{
    // The base class swaps the icon for the new state. Toggling ends up here too, which keeps the
    // tooltip in step with the page.
    juce::DrawableButton::buttonStateChanged();
    updateTooltip();
}

void SettingsButton::updateTooltip()
{
    if (getToggleState())
        setTooltip (closeTooltipText);
    else if (updateAvailable)
        setTooltip (updateTooltipText);
    else
        setTooltip (plainTooltipText);
}
} // namespace Common
