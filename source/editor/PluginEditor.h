#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

/** The product's top-level view, built on the view-link framework: it shows which processor it is
    connected to and the layout the processor was prepared with. */
class PluginEditor : public movra::TopLevelViewComponent
{
public:
    explicit PluginEditor (movra::MemoryViewEndpoint& endpoint);
    ~PluginEditor() override;

    void connectedToNewProcessor (movra::LinkToProcessor& link) override;

    /** Any thread (the host prepares on its own thread): the text is swapped under a lock that the
        message thread holds only to copy it. */
    void processSpecChanged (const movra::ProcessSpec& spec) override;

    juce::NamedValueSet getViewState() const override;
    void setViewState (const juce::NamedValueSet& state) override;

    void paint (juce::Graphics& g) override;

private:
    juce::String connectionText { "not connected" };
    juce::CriticalSection specLock;
    juce::String specText { "not prepared" };
};
