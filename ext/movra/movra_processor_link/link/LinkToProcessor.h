#pragma once

#include <movra_processor_memory/movra_processor_memory.h>

namespace movra
{
class ParameterLink;

/** Everything a view can reach of one processor: the requests, resources and actions of the
    endpoint link, plus the parameters, the streams and the processing node. Every result lives at
    least as long as the link. */
class LinkToProcessor : public LinkToEndpoint
{
public:
    virtual ParameterLink& getParameterLink() = 0;
    virtual StreamConsumer& getStreamConsumer() = 0;
    virtual ProcessingGraph::ProcessorNode& getProcessingNode() = 0;
};
} // namespace movra
