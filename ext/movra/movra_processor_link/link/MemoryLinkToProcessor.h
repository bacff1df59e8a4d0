#pragma once

#include "../parameters/MemoryMessageThreadParameterLink.h"
#include "../resources/MemoryMessageThreadResourceListener.h"
#include "LinkToProcessor.h"

namespace movra
{
/** What one connected view endpoint can reach of the processor. Requests and actions are the
    processor's own objects, called on the caller's thread; parameters and resources pass through
    objects of this link, which call the view only on the message thread; the stream consumer is
    made for this link and carries the view endpoint's id.

    Made by the processor endpoint when a view connects and destroyed on the message thread when
    the view replaces or drops it; the view has removed its listeners and attachments by then.
*/
class MemoryLinkToProcessor final : public LinkToProcessor
{
public:
    MemoryLinkToProcessor (ProcessorMemory& processorMemory, ParameterInstanceSet& parameterInstances,
                           MemoryViewParameterHelpers& parameterRegistry, MemoryViewEndpoint& viewEndpoint,
                           MemoryProcessorEndpoint& processorEndpoint, ProcessingGraph::ProcessorNode& processingNode);

    /** Releases the stream consumer, then the resource listener goes, then the parameter link. */
    ~MemoryLinkToProcessor() override;

    Requests& getRequests() override;
    Resources::Listener& getResourceListener() override;
    Actions& getActions() override;
    Endpoint& getProcessorEndpoint() override;
    Endpoint& getViewEndpoint() override;
    ParameterLink& getParameterLink() override;
    StreamConsumer& getStreamConsumer() override;
    ProcessingGraph::ProcessorNode& getProcessingNode() override;

    MemoryMessageThreadParameterLink& getMessageThreadParameterLink() noexcept { return parameterLink; }
    Resources::MemoryMessageThreadResourceListener& getMessageThreadResourceListener() noexcept { return resourceListener; }

private:
    ProcessorMemory& memory;
    MemoryMessageThreadParameterLink parameterLink;
    Resources::MemoryMessageThreadResourceListener resourceListener;
    MemoryViewEndpoint& view;
    MemoryProcessorEndpoint& processor;
    ProcessingGraph::ProcessorNode& node;
    MemoryStream::MemoryStreamConsumer* streamConsumer;

    JUCE_DECLARE_NON_COPYABLE (MemoryLinkToProcessor)
};

/** The processor endpoint of a plug-in instance: it makes a MemoryLinkToProcessor for every view
    endpoint that connects. */
using ProcessorEndpoint = MemoryProcessorEndpointFor<ParameterInstanceSet, MemoryViewParameterHelpers, MemoryLinkToProcessor>;
} // namespace movra
