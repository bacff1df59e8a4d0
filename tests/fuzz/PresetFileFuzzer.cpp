// Arbitrary bytes as a preset file in the user's preset folder, listed and selected the way the
// preset menu does it: nothing may crash, leak, hang or read out of bounds; a refused file
// changes nothing, and the state written afterwards always reads back.
#include "FuzzerSetup.h"
#include "PluginProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
PluginProcessor* processor = nullptr;

movra::Requests& requests() { return processor->getProcessorMemory().requests; }

// Seeds: presets as the product writes them, with and without changed parameters.
void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    auto& set = processor->getParameterInstances();
    requests().request (PresetRequests::savePreset, std::string ("SeedA"));
    set.general_analyzer_resolution.setValue (2);
    set.hose_target_mean.setValue (-12.3f);
    set.general_bypass.setValue (true);
    requests().request (PresetRequests::savePreset, std::string ("SeedB"));

    const auto presets = PresetController::getPresetFolder();
    for (const auto* name : { "SeedA", "SeedB" })
        presets.getChildFile (name).copyFileTo (folder.getChildFile (name));
    requests().request (PresetRequests::selectPreset, std::string ("default"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::File seedFolder;
    arvo::fuzz::startJuce ([&seedFolder] (const juce::File& folder) { seedFolder = folder; });

    // One processor for every input, built after the initialiser so it is destroyed before JUCE
    // shuts down: selecting a preset replaces the whole state anyway.
    static PluginProcessor instance;
    processor = &instance;

    if (seedFolder != juce::File())
        writeSeeds (seedFolder);
    return 0;
}

namespace
{
// What a refused preset must leave alone: every parameter and the selection.
std::string parametersAndSelection()
{
    juce::MemoryBlock bytes;
    processor->getStateInformation (bytes);
    const auto state = movra::PluginStateFormat::read (bytes.getData(), (int) bytes.getSize(), PluginProcessor::productName);
    if (state == nullptr)
        std::abort(); // what the processor writes must always read back as a state
    return state->parameters().SerializeAsString() + "|" + requests().request (PresetRequests::getSelectedPreset);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = PresetController::getPresetFolder().getChildFile ("Fuzz");
    if (! file.replaceWithData (data, size))
        std::abort();

    requests().notify (PresetRequests::loadPresetList);

    const auto before = parametersAndSelection();
    const bool applied = requests().request (PresetRequests::selectPreset, std::string ("Fuzz"));
    const auto after = parametersAndSelection();

    if (! applied && before != after)
        std::abort(); // a refused preset changes nothing
    return 0;
}
