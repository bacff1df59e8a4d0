/*
 * Builds view endpoints whose kind, transport, product name and version are fixed, so that only
 * the id tells them apart.
 */
#include "MemoryViewEndpoint.h"

namespace movra
{
MemoryViewEndpoint::MemoryViewEndpoint (std::string endpointId)
    : Endpoint (viewKind, memoryTransport, std::string (productName), std::string (productVersion),
                std::move (endpointId))
{
}

std::unique_ptr<Endpoint> MemoryViewEndpoint::createViewEndpoint (std::string newId)
{
    return std::make_unique<MemoryViewEndpoint> (std::move (newId));
}
} // namespace movra
