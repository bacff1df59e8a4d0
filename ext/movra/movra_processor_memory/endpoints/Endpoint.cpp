/*
 * Holds an endpoint's fixed identity and offers no link by default.
 */
#include "Endpoint.h"

namespace movra
{
Endpoint::Endpoint (int endpointKind, int, std::string endpointName, std::string endpointVersion,
                    std::string endpointId)
    : kind (endpointKind),
      transport (memoryTransport),
      name (std::move (endpointName)),
      version (std::move (endpointVersion)),
      id (std::move (endpointId))
{
}

std::unique_ptr<LinkToEndpoint> Endpoint::connect (Endpoint&, std::string_view)
{
    // Null unless a derived endpoint overrides connect, so callers must check before use.
    return {};
}
} // namespace movra
