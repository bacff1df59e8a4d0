/*
 * Decides which endpoints may be linked to the processor memory. A candidate must pass the kind
 * and transport check and then the cast to the concrete view type before connect hands it to the
 * derived class's createLink. A refused endpoint gives a null pointer, so callers must test the
 * result.
 */
#include "MemoryProcessorEndpoint.h"

namespace movra
{
// The memory and the node are held by reference, so both must outlive this endpoint.
MemoryProcessorEndpoint::MemoryProcessorEndpoint (std::string endpointName,
                                                  std::string endpointVersion,
                                                  std::string endpointId,
                                                  ProcessorMemory& processorMemory,
                                                  ProcessingGraph::ProcessorNode& processingNode)
    : Endpoint (processorKind, memoryTransport, std::move (endpointName),
                std::move (endpointVersion), std::move (endpointId)),
      memory (processorMemory),
      node (processingNode)
{
}

std::unique_ptr<LinkToEndpoint> MemoryProcessorEndpoint::connect (Endpoint& other, std::string_view)
{
    if (other.kind != viewKind || other.transport != memoryTransport)
        return {};

    // Only memory view endpoints have that kind and transport; anything else is not ours to link.
    auto* viewEndpoint = dynamic_cast<MemoryViewEndpoint*> (&other);

    if (viewEndpoint == nullptr)
        return {};

    return createLink (*viewEndpoint);
}

std::unique_ptr<Endpoint> MemoryProcessorEndpoint::createViewEndpoint (std::string newId)
{
    return std::make_unique<MemoryViewEndpoint> (std::move (newId));
}
} // namespace movra
