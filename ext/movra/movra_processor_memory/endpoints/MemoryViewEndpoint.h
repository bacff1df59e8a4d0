#pragma once

#include "Endpoint.h"

namespace movra
{
/** An editor's endpoint ("MainView-…" for the product editor). It cannot be connected to; the
    processor endpoint connects it. Its id is the consumer id of its stream subscriptions. */
class MemoryViewEndpoint : public Endpoint
{
public:
    explicit MemoryViewEndpoint (std::string id);

    std::unique_ptr<Endpoint> createViewEndpoint (std::string id) override;
};
} // namespace movra
