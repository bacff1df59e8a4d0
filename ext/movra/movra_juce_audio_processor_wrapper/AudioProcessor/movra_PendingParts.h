#pragma once

// Minimal forms of the framework parts the wrapper owns whose full versions are not in this module
// yet: the parameter set, the parameter link and the editor's link to the processor. Each keeps the
// shape the wrapper relies on and is replaced by the full class.

namespace movra
{
class ParameterInstanceSet
{
};

class MemoryParameterLink
{
public:
    explicit MemoryParameterLink (ParameterInstanceSet&) {}
};

/** An editor's link to this processor: for now it only holds the editor's stream consumer for as
    long as it lives. */
class MemoryLinkToProcessor : public LinkToEndpoint
{
public:
    MemoryLinkToProcessor (ProcessorMemory& processorMemory, ParameterInstanceSet&, MemoryViewParameterHelpers&,
                           MemoryViewEndpoint& view, MemoryProcessorEndpoint& processor,
                           ProcessingGraph::ProcessorNode&)
        : memory (processorMemory), viewEndpoint (view), processorEndpoint (processor)
    {
        memory.createStreamConsumer (viewEndpoint.id);
    }

    ~MemoryLinkToProcessor() override { memory.releaseStreamConsumers (viewEndpoint.id); }

    Requests& getRequests() override { return memory.requests; }
    Resources::Listener& getResourceListener() override { return memory.resources; }
    Actions& getActions() override { return memory.actions; }
    Endpoint& getProcessorEndpoint() override { return processorEndpoint; }
    Endpoint& getViewEndpoint() override { return viewEndpoint; }

private:
    ProcessorMemory& memory;
    MemoryViewEndpoint& viewEndpoint;
    MemoryProcessorEndpoint& processorEndpoint;
};

using ProcessorEndpoint = MemoryProcessorEndpointFor<ParameterInstanceSet, MemoryViewParameterHelpers, MemoryLinkToProcessor>;

} // namespace movra
