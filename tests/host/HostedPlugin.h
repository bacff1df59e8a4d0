#pragma once

#include "PluginHostSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace arvo::test
{
/** The built VST3 at that path, loaded through JUCE's hosting, set to stereo and prepared; a
    failure to load is a test failure. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPreparedStereo (const juce::String& bundle, double sampleRate,
                                                                      int blockSize)
{
    juce::String error;
    auto plugin = arvo::host::loadVst3 (bundle, sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    if (plugin == nullptr)
        return nullptr;
    EXPECT_TRUE (arvo::host::setMainLayout (*plugin, juce::AudioChannelSet::stereo()));
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

/** The plug-in's editor in a window of the host, as a DAW shows it, at the given place on the
    screen; closing it tells the plug-in first, as a host does. */
struct HostEditorWindow
{
    explicit HostEditorWindow (juce::AudioPluginInstance& p, int x = 0) : plugin (p), editor (p.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (x, 0);
        window.setVisible (true);
    }

    ~HostEditorWindow()
    {
        window.clearContentComponent();
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (20);
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "arvoquintel", juce::Colours::black, 0, true };
};
} // namespace arvo::test
