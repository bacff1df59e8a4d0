#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include "presets/PresetContainer.h"

#include <array>
#include <atomic>

/** The product's top-level view for now: it shows the processor it is connected to, the layout the
    processor was prepared with, how many packets each stream has delivered, and one control per
    parameter. Everything reaches the processor through the view-link framework. */
class PluginEditor : public movra::TopLevelViewComponent,
                     private juce::Timer
{
public:
    static constexpr std::array<const char*, 4> streamNames { "magnitudes", "meter_levels", "band_quality", "stereo_properties" };

    explicit PluginEditor (movra::MemoryViewEndpoint& endpoint);
    ~PluginEditor() override;

    void connectedToNewProcessor (movra::LinkToProcessor& link) override;

    /** Any thread (the host prepares on its own thread): the text is swapped under a lock that the
        message thread holds only to copy it. */
    void processSpecChanged (const movra::ProcessSpec& spec) override;

    juce::NamedValueSet getViewState() const override;
    void setViewState (const juce::NamedValueSet& state) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Any thread: packets delivered so far on the stream with that index of streamNames. */
    std::int64_t getNumPacketsReceived (std::size_t streamIndex) const { return packets[streamIndex].load(); }

    movra::DeveloperViewComponent::ParameterComponent& getParameterRows() const noexcept { return *parameterRows; }
    PresetContainer& getPresetContainer() const noexcept { return *presetContainer; }

private:
    void timerCallback() override;

    juce::String connectionText { "not connected" };
    juce::CriticalSection specLock;
    juce::String specText { "not prepared" };

    // Written on the stream delivery thread, read on the message thread.
    std::array<std::atomic<std::int64_t>, streamNames.size()> packets {};
    std::int64_t packetsShown = -1;

    std::unique_ptr<movra::DeveloperViewComponent::ParameterComponent> parameterRows;
    juce::Viewport viewport;
    std::unique_ptr<PresetContainer> presetContainer;
};
