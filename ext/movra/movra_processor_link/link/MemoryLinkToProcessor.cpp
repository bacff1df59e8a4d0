/*
 * Assembles one view's access to a processor in the constructor; the getters then only hand out
 * references. The parameter link and the resource listener are members, so references to them end
 * with this object. The stream consumer is taken from the processor memory and given back to it,
 * so that memory must outlive the link.
 */
#include "MemoryLinkToProcessor.h"

namespace movra
{
// The consumer is created last, as the member order sets: if an earlier member throws while being
// built, the destructor does not run, and no consumer is left unreleased.
MemoryLinkToProcessor::MemoryLinkToProcessor (ProcessorMemory& processorMemory,
                                              ParameterInstanceSet& parameterInstances,
                                              MemoryViewParameterHelpers& parameterRegistry,
                                              MemoryViewEndpoint& viewEndpoint,
                                              MemoryProcessorEndpoint& processorEndpoint,
                                              ProcessingGraph::ProcessorNode& processingNode)
    : memory (processorMemory),
      parameterLink (parameterInstances, parameterRegistry),
      resourceListener (processorMemory.resources),
      view (viewEndpoint),
      processor (processorEndpoint),
      node (processingNode),
      streamConsumer (processorMemory.createStreamConsumer (viewEndpoint.id))
{
}

MemoryLinkToProcessor::~MemoryLinkToProcessor()
{
    // The member is a plain pointer, so nothing else here gives the consumer back.
    memory.releaseStreamConsumer (streamConsumer);
}

Requests& MemoryLinkToProcessor::getRequests()                          { return memory.requests; }
Resources::Listener& MemoryLinkToProcessor::getResourceListener()       { return resourceListener; }
Actions& MemoryLinkToProcessor::getActions()                            { return memory.actions; }
Endpoint& MemoryLinkToProcessor::getProcessorEndpoint()                 { return processor; }
Endpoint& MemoryLinkToProcessor::getViewEndpoint()                      { return view; }
ParameterLink& MemoryLinkToProcessor::getParameterLink()                { return parameterLink; }
StreamConsumer& MemoryLinkToProcessor::getStreamConsumer()              { return *streamConsumer; }
ProcessingGraph::ProcessorNode& MemoryLinkToProcessor::getProcessingNode() { return node; }
} // namespace movra
