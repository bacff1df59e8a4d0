#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

/** The product's top-level view. It shows the product and the layout it was prepared with. */
class PluginEditor : public juce::Component
{
public:
    explicit PluginEditor (movra::MemoryViewEndpoint& endpoint);
    ~PluginEditor() override;

    /** Any thread (the host prepares on its own thread): the text is swapped under a lock that the
        message thread holds only to copy it. */
    void processSpecChanged (const movra::ProcessSpec& spec);

    void paint (juce::Graphics& g) override;

private:
    movra::MemoryViewEndpoint& endpoint;
    juce::CriticalSection specLock;
    juce::String specText { "not prepared" };
};
