#pragma once

namespace movra
{
class Actions;
class Endpoint;
class Requests;

namespace Resources
{
    class Listener;
}

/** What a view reaches through any link to an endpoint. Every result lives at least as long as
    the link. The processor link (parameters, stream consumer, processing node) extends this. */
class LinkToEndpoint
{
public:
    virtual ~LinkToEndpoint() = default;

    virtual Requests& getRequests() = 0;
    virtual Resources::Listener& getResourceListener() = 0;
    virtual Actions& getActions() = 0;
    virtual Endpoint& getProcessorEndpoint() = 0;
    virtual Endpoint& getViewEndpoint() = 0;
};
} // namespace movra
