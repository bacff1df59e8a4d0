#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace movra::ProcessingGraph
{
/** How views name the processor they are linked to. */
class ProcessorNode
{
public:
    virtual ~ProcessorNode() = default;

    virtual juce::String getDisplayName() const = 0;
    virtual juce::String getProcessorName() const = 0;
};

/** The plug-in instance's node: the product name, and the host's track name when there is one.

    The track name is written on whatever thread the host reports track properties and read on
    the message thread; it is swapped in as a whole counted text, so a reader holds either the
    old or the new name, never a freed one.
*/
class MemoryProcessorNode : public ProcessorNode
{
public:
    MemoryProcessorNode();
    ~MemoryProcessorNode() override = default;

    /** The product's name, or "<product name> on track <track name>" when the host gave a track
        name. */
    juce::String getDisplayName() const override;
    juce::String getProcessorName() const override;

    /** Any thread: replaces the track name (an empty one shows the plain product name). */
    void setTrackName (const juce::String& newTrackName);
    juce::String getTrackName() const;

private:
    std::shared_ptr<const juce::String> trackName;

    JUCE_DECLARE_NON_COPYABLE (MemoryProcessorNode)
};
} // namespace movra::ProcessingGraph
