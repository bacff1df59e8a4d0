/*
 * Paints three overlay panels, each a dark, slightly see-through fill with one centred line of
 * text, and carries out their few actions. The settings text shows what fetchWrapperType last got
 * from the processor, and is empty in the brackets before that.
 */
#include "EditorStandIns.h"

#include <processing/ProcessingRequests.h>

#include <zuvo_utilities/zuvo_utilities.h>

namespace standin
{
//==============================================================================
void SettingsPage::fetchWrapperType (movra::LinkToProcessor& link)
{
    wrapperType = juce::String (link.getRequests().request (ProcessingRequests::getPluginWrapperType));
}

void SettingsPage::disableOpenGlToggle()
{
    openGlToggleEnabled = false;
}

void SettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xf0181818));
    g.setColour (juce::Colours::white);
    g.drawText ("Settings (" + wrapperType + ")", getLocalBounds(), juce::Justification::centred);
}

void Tutorial::restart()
{
    currentSlide = 0;
    setVisible (true);
    // False raises the tour above its siblings without taking the keyboard focus.
    toFront (false);
}

void Tutorial::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xf0181818));
    g.setColour (juce::Colours::white);
    g.drawText ("Guided tour", getLocalBounds(), juce::Justification::centred);
}

void Tutorial::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
    // With no preferences instance the tour still hides, but nothing is recorded. The value is
    // stored as the text "true".
    if (auto* preferences = zuvo::PreferencesManager::getInstance())
        preferences->setValue ("guidedTourTaken", "true");
}

void AnalyticsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xf0181818));
    g.setColour (juce::Colours::white);
    g.drawText ("Share anonymous usage data?", getLocalBounds(), juce::Justification::centred);
}
} // namespace standin
