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

/** The preferences file every instance of the plug-in reads when it starts. */
inline juce::File preferencesFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("com.korvane.arvoquintel/com.korvane.arvoquintel.plist");
}

/** Writes the user's "UseOpenGL" preference into the preferences file, as the settings page does;
    the next instance reads the file when it starts. */
inline void storeUseOpenGL (bool on)
{
    const auto file = preferencesFile();
    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr) << file.getFullPathName();
    auto* dict = xml->hasTagName ("dict") ? xml.get() : xml->getChildByName ("dict");
    ASSERT_NE (dict, nullptr);
    for (auto* key : dict->getChildWithTagNameIterator ("key"))
    {
        if (key->getAllSubText() == "UseOpenGL")
        {
            auto* value = key->getNextElement();
            ASSERT_NE (value, nullptr);
            value->deleteAllTextElements();
            value->addTextElement (on ? "true" : "false");
            ASSERT_TRUE (xml->writeTo (file));
            return;
        }
    }
    FAIL() << "no UseOpenGL in " << file.getFullPathName();
}

/** As loadPreparedStereo, started with "UseOpenGL" stored as given: a new instance reads the
    preference file when it starts (a first one makes sure the file exists). */
inline std::unique_ptr<juce::AudioPluginInstance> loadPreparedStereoWithUseOpenGL (const juce::String& bundle, double sampleRate,
                                                                                   int blockSize, bool on)
{
    if (loadPreparedStereo (bundle, sampleRate, blockSize) == nullptr)
        return nullptr;
    storeUseOpenGL (on);
    return loadPreparedStereo (bundle, sampleRate, blockSize);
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
