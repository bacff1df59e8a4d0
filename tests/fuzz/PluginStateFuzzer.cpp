// Arbitrary bytes handed to the processor as a stored state, the way a damaged or forged project
// file reaches it: nothing may crash, leak, hang or read out of bounds, and the state written
// afterwards must read back. Every attribute of the trees in the bytes is also read, as the
// controllers and views will read their shares.
//
// One processor takes every input, as a host restores one project after another into the same
// instance: a restore replaces what it carries and defaults the rest, so inputs do not depend on
// each other, and building a processor per input (preferences and a preset written to disk each
// time) would spend the fuzzer's time on start-up instead of on the reader.
#include "PluginProcessor.h"

#include "FuzzerSetup.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
PluginProcessor* fuzzedProcessor = nullptr;

void readEveryAttribute (movra::StateTree& node)
{
    node.readAttributes();
    node.forEachChild ([] (const std::string&, movra::StateTree& child) { readEveryAttribute (child); });
}

// Seeds for the corpus: states as the product writes them, so mutations start from real structure.
void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    PluginProcessor processor;
    juce::MemoryBlock block;

    processor.getStateInformation (block);
    folder.getChildFile ("defaults.state").replaceWithData (block.getData(), block.getSize());

    auto& set = processor.getParameterInstances();
    set.general_analyzer_resolution.setValue (2);
    set.hose_target_mean.setValue (-12.3f);
    set.general_bypass.setValue (true);
    set.view_axis_y_offset.setValue (-30.0f);
    processor.getStateInformation (block);

    movra::detail::state::PluginState state;
    state.ParseFromArray (block.getData(), (int) block.getSize());
    movra::StateTree tree (*state.mutable_processor_state());
    auto child = tree.getOrCreateChild ("spectralAnalysisModelId");
    child.writeAttribute ("frames", 1234);
    child.writeAttribute ("band", juce::Array<juce::var> { 1.5, -100.0, juce::Array<juce::var> { "x" } });
    child.getOrCreateChild ("nested").writeAttribute ("title", "Ref");
    movra::StateTree (*state.mutable_main_view_state()).writeAttribute ("zoom", 2.0);
    const auto bytes = state.SerializeAsString();
    folder.getChildFile ("changed.state").replaceWithData (bytes.data(), bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);

    // Built after the initialiser, so it is destroyed before JUCE shuts down.
    static PluginProcessor processor;
    fuzzedProcessor = &processor;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = *fuzzedProcessor;
    auto state = movra::PluginStateFormat::read (data, (int) size, PluginProcessor::productName);
    processor.setStateInformation (data, (int) size);

    // Bytes that are no state change nothing, so what the processor writes was checked after the
    // last state it took.
    if (state == nullptr)
        return 0;

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    if (movra::PluginStateFormat::read (written.getData(), (int) written.getSize(), PluginProcessor::productName) == nullptr)
        std::abort(); // what the processor writes must always read back as a state

    movra::StateTree processorTree (*state->mutable_processor_state());
    readEveryAttribute (processorTree);
    movra::StateTree viewTree (*state->mutable_main_view_state());
    readEveryAttribute (viewTree);
    return 0;
}
