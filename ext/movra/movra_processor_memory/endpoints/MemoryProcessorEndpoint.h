#pragma once

#include "Endpoint.h"
#include "MemoryViewEndpoint.h"
#include "ProcessingGraph.h"

#include "../memory/ProcessorMemory.h"

namespace movra
{
/** The processor's endpoint ("Processor-…"): editors connect their view endpoints to it and get a
    link to the processor memory, the parameters and the processing node.

    This part knows the memory and the node; the link itself, which also needs the parameter
    model, is made by createLink of MemoryProcessorEndpointFor below. Everything here runs on the
    message thread.
*/
class MemoryProcessorEndpoint : public Endpoint
{
public:
    MemoryProcessorEndpoint (std::string name, std::string version, std::string id,
                             ProcessorMemory& memory, ProcessingGraph::ProcessorNode& node);

    /** A new link for a view endpoint of the memory transport, or none for anything else (this
        endpoint itself included). The options are not used. Each call makes a new link, and the
        link makes a stream consumer carrying the view endpoint's id. */
    std::unique_ptr<LinkToEndpoint> connect (Endpoint& other, std::string_view options) final;

    std::unique_ptr<Endpoint> createViewEndpoint (std::string id) override;

    ProcessorMemory& getProcessorMemory() const noexcept                 { return memory; }
    ProcessingGraph::ProcessorNode& getProcessingNode() const noexcept   { return node; }

protected:
    /** Builds the link for a view endpoint that connect accepted. */
    virtual std::unique_ptr<LinkToEndpoint> createLink (MemoryViewEndpoint& viewEndpoint) = 0;

private:
    ProcessorMemory& memory;
    ProcessingGraph::ProcessorNode& node;
};

/** The processor endpoint over the instance's parameter model.

    ParameterInstances and ParameterRegistry are the parameter instances and the host-index
    registry of the plug-in instance; the endpoint only holds them and hands them to each new
    link. Link is the link class; it is built as
        Link (ProcessorMemory&, ParameterInstances&, ParameterRegistry&, MemoryViewEndpoint&,
              MemoryProcessorEndpoint&, ProcessingGraph::ProcessorNode&)
    and must create its stream consumer with the view endpoint's id on construction and release
    that consumer (releaseStreamConsumer) on destruction; a view that reconnects holds the new
    link's consumer of the same id while the old link goes.
*/
template <typename ParameterInstances, typename ParameterRegistry, typename Link>
class MemoryProcessorEndpointFor final : public MemoryProcessorEndpoint
{
public:
    MemoryProcessorEndpointFor (std::string endpointName, std::string endpointVersion,
                                std::string endpointId, ProcessorMemory& processorMemory,
                                ParameterInstances& parameterInstances,
                                ParameterRegistry& parameterRegistry,
                                ProcessingGraph::ProcessorNode& processingNode)
        : MemoryProcessorEndpoint (std::move (endpointName), std::move (endpointVersion),
                                   std::move (endpointId), processorMemory, processingNode),
          parameters (parameterInstances),
          registry (parameterRegistry)
    {
    }

    ParameterInstances& getParameters() const noexcept        { return parameters; }
    ParameterRegistry& getParameterRegistry() const noexcept  { return registry; }

protected:
    std::unique_ptr<LinkToEndpoint> createLink (MemoryViewEndpoint& viewEndpoint) override
    {
        return std::make_unique<Link> (getProcessorMemory(), parameters, registry, viewEndpoint,
                                       static_cast<MemoryProcessorEndpoint&> (*this),
                                       getProcessingNode());
    }

private:
    ParameterInstances& parameters;
    ParameterRegistry& registry;
};
} // namespace movra
