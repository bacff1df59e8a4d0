#pragma once

#include "LinkToEndpoint.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <string_view>

#ifndef MOVRA_PRODUCT_NAME
 #error "The product's build defines MOVRA_PRODUCT_NAME, the product's name, for the framework's modules"
#endif

namespace movra
{
/** One side of the processor-editor link: the processor, or one view of it. */
class Endpoint
{
public:
    enum Kind : int
    {
        processorKind = 0,
        viewKind = 1
    };

    /** Every endpoint of this system talks through in-process memory. */
    static constexpr int memoryTransport = 0;

    /** The name of the product the framework serves, which the product's build defines. */
    static constexpr std::string_view productName = MOVRA_PRODUCT_NAME;
    static constexpr std::string_view productVersion = "1.0.3";

    /** The transport argument is accepted for the interface's sake; it is always memoryTransport. */
    Endpoint (int kind, int transport, std::string name, std::string version, std::string id);
    virtual ~Endpoint() = default;

    /** A link from the other endpoint to this one; none when this endpoint cannot be linked to. */
    virtual std::unique_ptr<LinkToEndpoint> connect (Endpoint& other, std::string_view options);

    /** A new view endpoint with the given id. */
    virtual std::unique_ptr<Endpoint> createViewEndpoint (std::string id) = 0;

    const int kind;
    const int transport;
    const std::string name;
    const std::string version;
    const std::string id;

private:
    JUCE_DECLARE_NON_COPYABLE (Endpoint)
};
} // namespace movra
