// The built VST3's parameters and state as a DAW meets them through JUCE's VST3 hosting.
#include "PluginHostSupport.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
{
    juce::String error;
    auto plugin = arvo::host::loadVst3 (ARVO_VST3_BUNDLE, 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}
} // namespace

TEST (HostedParameters, TheHostSeesTenParametersWithTheirNamesAndTexts)
{
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);

    const std::pair<const char*, const char*> expected[] = {
        { "Analyzer Resolution", "smooth" },
        { "Analyzer Speed", "fast" },
        { "Bypass On/Off", "Off" },
        { "Pause Measurement", "Off" },
        { "Spectral Lower Limit", "150 Hz" },
        { "Spectral Upper Limit", "4.0 kHz" },
        { "Reference Zone Mode", "Automatic" },
        { "Reference Zone Value", "-48" },
        { "Spectral Reference Item", "Universal" },
        { "Reference Target Selector", "Factory" },
    };
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));
    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), expected[i].first) << i;
        EXPECT_EQ (parameters[i]->getText (parameters[i]->getValue(), 100), expected[i].second) << i;
    }
    EXPECT_EQ (parameters[5]->getText (1.0f, 100), "20.0 kHz");
    EXPECT_EQ (parameters[0]->getText (0.5f, 100), "medium");
    EXPECT_EQ (parameters[2]->getNumSteps(), 2);
    EXPECT_EQ (parameters[0]->getNumSteps(), 3);
}

TEST (HostedParameters, AStateSavedFromOneInstanceRestoresEveryParameterInAnother)
{
    auto first = loadPrepared();
    auto second = loadPrepared();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Normalised host values that land on values other than the defaults.
    const float values[] = { 1.0f, 0.0f, 1.0f, 1.0f, 0.3f, 0.8f, 0.0f, 0.25f, 5.0f / 63.0f, 1.0f };
    auto& parameters = first->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (values));
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (values[i]);

    // Hosts hand parameter changes over with the next audio block.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    arvo::host::processInBlocks (*first, buffer, 512);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_NE (parameters[i]->getValue(), parameters[i]->getDefaultValue()) << i;
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), parameters[i]->getValue()) << i;
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText()) << i;
    }
}

TEST (HostedParameters, TargetWritesEndInTheirWriteOrderWhateverThePluginsThreadsDo)
{
    // Choosing a factory target leaves the reference tracks. A host that writes the factory
    // target and then the selector (automation, or a host restoring its own parameter list) must
    // end on the selector's value, one that writes them the other way round on "Factory", however
    // late the plug-in's message thread gets to its part. Each round gives that thread time, so a
    // cascade that depends on it shows as a wrong end state here.
    auto plugin = loadPrepared();
    auto reader = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reader, nullptr);
    auto* factory = plugin->getParameters()[8];
    auto* selector = plugin->getParameters()[9];
    juce::AudioBuffer<float> buffer (2, 512);

    for (int round = 0; round < 12; ++round)
    {
        const bool selectorLast = round % 2 == 0;
        const float factoryValue = (float) (round % 16) / 63.0f;

        // Start each round from "Factory", written by the host itself, so both writes below are
        // changes from the host's point of view.
        selector->setValueNotifyingHost (0.0f);
        buffer.clear();
        arvo::host::processInBlocks (*plugin, buffer, 512);

        if (selectorLast)
        {
            factory->setValueNotifyingHost (factoryValue);
            selector->setValueNotifyingHost (1.0f);
        }
        else
        {
            selector->setValueNotifyingHost (1.0f);
            factory->setValueNotifyingHost (factoryValue);
        }

        buffer.clear();
        arvo::host::processInBlocks (*plugin, buffer, 512);
        juce::Thread::sleep (30);
        arvo::host::processInBlocks (*plugin, buffer, 512);

        // The plug-in's own values, as its state carries them.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        reader->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (reader->getParameters()[9]->getCurrentValueAsText(), selectorLast ? "Tracks" : "Factory") << "round " << round;
    }
}
