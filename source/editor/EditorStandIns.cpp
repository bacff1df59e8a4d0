#include "EditorStandIns.h"

#include <processing/ProcessingRequests.h>

#include <zuvo_utilities/zuvo_utilities.h>

#include <cmath>

namespace standin
{
namespace
{
constexpr int spectrumColourId = 0x3000011;
constexpr int meterColourId = 0x3000018;
constexpr int fontId = 0x1000002;

zuvo::MeterPlot::OptionsTriple meterOptions (juce::Colour colour)
{
    zuvo::BarPlot::Options rms, peak, hold;
    rms.barColour = colour;
    peak.barColour = colour.withAlpha (0.5f);
    hold.barColour = juce::Colours::transparentBlack;
    hold.headSize = 0.01f;
    hold.headColour = colour;
    return { rms, peak, hold };
}
} // namespace

//==============================================================================
CenterContainer::CenterContainer (movra::ViewLinkBase& parent)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "CenterContainer")
{
    // The bands are drawn evenly spaced: enough to see the measurement.
    for (std::size_t i = 0; i < bandIndices.size(); ++i)
        bandIndices[i] = (float) i;

    const auto colour = findColour (spectrumColourId);
    zuvo::PlotStyle style;
    style.thickness = 1.5f;
    style.colour = colour;
    style.fillMode = zuvo::PlotStyle::fillToBottom;
    style.gradient = zuvo::Gradient (colour.withAlpha (0.6f), 0.0f, 1.0f, colour.withAlpha (0.15f), 0.0f, 0.0f, false);
    style.xAxis = zuvo::Axis (zuvo::Axis::Range { 0.0f, (float) numDisplayBands - 1.0f }, zuvo::Axis::linear, false, 10.0f);
    style.yAxis = zuvo::levelAxis;
    spectrumPlot = std::make_unique<zuvo::DataPlot> (style);
    addAndMakeVisible (*spectrumPlot);

    style.fillMode = zuvo::PlotStyle::noFill;
    style.colour = juce::Colours::white.withAlpha (0.8f);
    style.gradient = zuvo::Gradient();
    outlinePlot = std::make_unique<zuvo::DataPlot> (style);
    addAndMakeVisible (*outlinePlot);

    multiChannelMeter = std::make_unique<MultiChannelMeter> (meterOptions (findColour (meterColourId)), zuvo::meterAxis);
    addAndMakeVisible (*multiChannelMeter);
}

CenterContainer::~CenterContainer() = default;

void CenterContainer::updatePlots (const DisplayFrame& frame)
{
    spectrumPlot->drawData (bandIndices, frame.spectrum.curve1, frame.spectrum.curve1);
    outlinePlot->drawData (bandIndices, frame.spectrum.curve2, frame.spectrum.curve2);
    multiChannelMeter->setLevels (frame.levels);
}

void CenterContainer::resized()
{
    auto area = getLocalBounds().reduced (juce::roundToInt ((float) getWidth() * 0.03f), 0);
    multiChannelMeter->setBounds (area.removeFromRight (juce::roundToInt ((float) getWidth() * 0.08f)));
    area.removeFromRight (juce::roundToInt ((float) getWidth() * 0.02f));
    spectrumPlot->setBounds (area);
    outlinePlot->setBounds (area);
}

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
