#include "PluginEditor.h"

namespace
{
const juce::Identifier editorWidthKey ("editorWidth");
const juce::Identifier editorHeightKey ("editorHeight");
constexpr int defaultWidth = 760;
constexpr int defaultHeight = 420;
} // namespace

PluginEditor::PluginEditor (movra::MemoryViewEndpoint& viewEndpoint)
    : movra::TopLevelViewComponent (viewEndpoint)
{
    setSize (defaultWidth, defaultHeight);
}

PluginEditor::~PluginEditor() = default;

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
    setSize (juce::jlimit (200, 4000, width), juce::jlimit (150, 3000, height));
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1f24));

    auto area = getLocalBounds().reduced (24);
    g.setColour (juce::Colour (0xffe8ecef));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("arvoQuintel", area.removeFromTop (40), juce::Justification::centredLeft);

    g.setFont (juce::Font (15.0f));
    g.setColour (juce::Colour (0xff9aa5b1));
    g.drawText ("version 1.0.3", area.removeFromTop (24), juce::Justification::centredLeft);
    g.drawText (connectionText, area.removeFromTop (24), juce::Justification::centredLeft);

    juce::String text;
    {
        const juce::ScopedLock sl (specLock);
        text = specText;
    }
    g.drawText ("Input: " + text, area.removeFromTop (24), juce::Justification::centredLeft);
}
