#include "PluginEditor.h"

namespace
{
const juce::Identifier editorWidthKey ("editorWidth");
const juce::Identifier editorHeightKey ("editorHeight");
constexpr int defaultWidth = 820;
constexpr int defaultHeight = 720;
constexpr int headerHeight = 140;
constexpr float streamRate = 60.0f;
} // namespace

PluginEditor::PluginEditor (movra::MemoryViewEndpoint& viewEndpoint)
    : movra::TopLevelViewComponent (viewEndpoint)
{
    for (std::size_t i = 0; i < streamNames.size(); ++i)
        registerTrackedStreamSubscription (streamNames[i], [this, i] (const movra::ReadChannels&) { ++packets[i]; }, streamRate);

    parameterRows = std::make_unique<movra::DeveloperViewComponent::ParameterComponent> (*this);
    viewport.setViewedComponent (parameterRows.get(), false);
    addAndMakeVisible (viewport);

    presetContainer = std::make_unique<PresetContainer> (*this, *this);
    addAndMakeVisible (*presetContainer);

    setSize (defaultWidth, defaultHeight);
    startTimerHz (10);
}

PluginEditor::~PluginEditor()
{
    stopTimer();
    presetContainer.reset();
    viewport.setViewedComponent (nullptr, false);
}

void PluginEditor::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    connectionText = "connected to " + link.getProcessingNode().getDisplayName();
    repaint();
}

void PluginEditor::processSpecChanged (const movra::ProcessSpec& spec)
{
    juce::StringArray names;
    for (auto name : spec.inputChannels.getChannelNames())
        names.add (juce::String (name.data(), name.size()));

    const auto text = juce::String (spec.sampleRate, 0) + " Hz, " + juce::String (names.size())
                      + " channel(s): " + names.joinIntoString (", ");
    {
        const juce::ScopedLock sl (specLock);
        specText = text;
    }

    juce::Component::SafePointer<PluginEditor> safeThis (this);
    juce::MessageManager::callAsync ([safeThis] {
        if (safeThis != nullptr)
            safeThis->repaint();
    });
}

juce::NamedValueSet PluginEditor::getViewState() const
{
    juce::NamedValueSet state;
    state.set (editorWidthKey, getWidth());
    state.set (editorHeightKey, getHeight());
    return state;
}

void PluginEditor::setViewState (const juce::NamedValueSet& state)
{
    const int width = state.getWithDefault (editorWidthKey, getWidth());
    const int height = state.getWithDefault (editorHeightKey, getHeight());
    setSize (juce::jlimit (400, 4000, width), juce::jlimit (300, 3000, height));
}

void PluginEditor::timerCallback()
{
    std::int64_t total = 0;
    for (const auto& count : packets)
        total += count.load();

    if (total != packetsShown)
    {
        packetsShown = total;
        repaint (getLocalBounds().removeFromTop (headerHeight));
    }
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1f24));

    auto area = getLocalBounds().removeFromTop (headerHeight).reduced (24, 12);
    g.setColour (juce::Colour (0xffe8ecef));
    g.setFont (juce::Font (26.0f, juce::Font::bold));
    g.drawText ("arvoQuintel", area.removeFromTop (34), juce::Justification::centredLeft);

    g.setFont (juce::Font (14.0f));
    g.setColour (juce::Colour (0xff9aa5b1));
    g.drawText ("version 1.0.3, " + connectionText, area.removeFromTop (22), juce::Justification::centredLeft);

    juce::String text;
    {
        const juce::ScopedLock sl (specLock);
        text = specText;
    }
    g.drawText ("Input: " + text, area.removeFromTop (22), juce::Justification::centredLeft);

    juce::StringArray counts;
    for (std::size_t i = 0; i < streamNames.size(); ++i)
        counts.add (juce::String (streamNames[i]) + " " + juce::String (packets[i].load()));
    g.drawText ("Packets: " + counts.joinIntoString (", "), area.removeFromTop (22), juce::Justification::centredLeft);
}

void PluginEditor::resized()
{
    viewport.setBounds (getLocalBounds().withTrimmedTop (headerHeight));
    presetContainer->setBounds (getWidth() / 2, 20, getWidth() / 2 - 24, 30);
}
