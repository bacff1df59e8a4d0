// The built VST3 loaded through JUCE's VST3 hosting, as a DAW loads it.
#include "PluginHostSupport.h"
#include "SavedStateReader.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
// VST3 hosts never send more than the prepared block size (JUCE's VST3 glue copies into buffers
// of that size), so blocks larger than prepared are covered by the in-process tests.
constexpr int preparedBlockSize = 4096;

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = arvo::host::loadVst3 (ARVO_VST3_BUNDLE, sampleRate, preparedBlockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}
} // namespace

TEST (HostedPlugin, DescribesItselfAsAnAnalyzer)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, ARVO_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1);
    // The product's own name, as the processor gives it; the bundle keeps its file name.
    EXPECT_EQ (types[0]->name, "arvoQuintel");
    EXPECT_TRUE (types[0]->fileOrIdentifier.endsWith ("/arvoquintel.vst3")) << types[0]->fileOrIdentifier;
    EXPECT_EQ (types[0]->version, "1.0.3");
    EXPECT_TRUE (types[0]->category.contains ("Analyzer")) << types[0]->category;
    EXPECT_FALSE (types[0]->isInstrument);
}

TEST (HostedPlugin, OffersMonoStereoAndFivePointOneOnly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    using S = juce::AudioChannelSet;
    const std::pair<S, bool> cases[] = {
        { S::mono(), true }, { S::stereo(), true }, { S::create5point1(), true },
        { S::create5point0(), false }, { S::create7point1(), false }, { S::quadraphonic(), false },
    };
    for (const auto& [set, accepted] : cases)
        EXPECT_EQ (arvo::host::setMainLayout (*plugin, set), accepted) << set.getDescription();

    // Different sets on the two sides are refused.
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (0) = S::mono();
    layout.outputBuses.getReference (0) = S::stereo();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout));
}

class HostedPassThrough : public ::testing::TestWithParam<int>
{
};

TEST_P (HostedPassThrough, AudioComesOutBitIdentical)
{
    const int numChannels = GetParam();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (arvo::host::setMainLayout (*plugin, arvo::host::channelSetForCount (numChannels)));
    plugin->prepareToPlay (sampleRate, preparedBlockSize);

    const auto input = arvo::host::makeTestProgramme (numChannels, sampleRate, 0.2, numChannels);

    // Odd sizes, a common size, the prepared size and an empty block; normal and bypassed.
    for (bool bypassed : { false, true })
    {
        for (int blockSize : { 1, 17, 512, 4096, 0 })
        {
            auto buffer = input;
            arvo::host::processInBlocks (*plugin, buffer, blockSize, bypassed);
            EXPECT_TRUE (arvo::host::bitIdentical (buffer, input))
                << numChannels << " channels, block " << blockSize << (bypassed ? ", bypassed" : "");
        }
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Layouts, HostedPassThrough, ::testing::Values (1, 2, 6),
                          [] (const auto& info) { return std::to_string (info.param) + "ch"; });

TEST (HostedPlugin, SavedStateRestoresTheSameLongTermAverageInASecondInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (arvo::host::setMainLayout (*first, juce::AudioChannelSet::stereo()));
    first->prepareToPlay (sampleRate, 512);

    auto programme = arvo::host::makeTestProgramme (2, sampleRate, 3.0);
    arvo::host::processInBlocks (*first, programme, 512);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto measured = arvo::host::readLongTermAverage (arvo::host::pluginStateFromHostState (saved));
    ASSERT_TRUE (measured.has_value());

    // Three seconds of pink noise and a tone: well above the floor, loudest around the tone.
    const auto octaves = arvo::host::octaveLevels (*measured);
    ASSERT_FALSE (octaves.empty());
    for (const auto& octave : octaves)
        EXPECT_GT (octave.level, -90.0) << octave.centre << " Hz";

    auto second = load();
    ASSERT_NE (second, nullptr);
    juce::MemoryBlock fresh;
    second->getStateInformation (fresh);
    EXPECT_NE (arvo::host::readLongTermAverage (arvo::host::pluginStateFromHostState (fresh)), measured);

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (arvo::host::readLongTermAverage (arvo::host::pluginStateFromHostState (restored)), measured);

    first->releaseResources();
}
