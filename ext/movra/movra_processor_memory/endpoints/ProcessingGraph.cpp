/*
 * Composes the name views show for the processor, adding the track name unless it is empty. The
 * track name is an immutable shared string that setTrackName replaces whole and getTrackName
 * copies.
 */
#include "ProcessingGraph.h"

#include "Endpoint.h"

#include <atomic>

namespace movra::ProcessingGraph
{
// Starts with an empty string, not a null pointer, because getTrackName dereferences it without a
// check.
MemoryProcessorNode::MemoryProcessorNode()
    : trackName (std::make_shared<const juce::String>())
{
}

juce::String MemoryProcessorNode::getProcessorName() const
{
    return juce::String (Endpoint::productName.data(), Endpoint::productName.size());
}

juce::String MemoryProcessorNode::getDisplayName() const
{
    // One copy of the name, so a concurrent change cannot split the result.
    const auto track = getTrackName();

    if (track.isEmpty())
        return getProcessorName();

    return getProcessorName() + " on track " + track;
}

void MemoryProcessorNode::setTrackName (const juce::String& newTrackName)
{
    std::atomic_store (&trackName, std::make_shared<const juce::String> (newTrackName));
}

juce::String MemoryProcessorNode::getTrackName() const
{
    return *std::atomic_load (&trackName);
}
} // namespace movra::ProcessingGraph
