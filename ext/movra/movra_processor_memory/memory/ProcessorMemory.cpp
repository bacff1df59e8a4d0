#include "ProcessorMemory.h"

namespace movra
{
ProcessorMemory::ProcessorMemory()
    : stream (memoryStream),
      requests (memoryRequests),
      resources (memoryResources),
      actions (memoryActions)
{
}

ProcessorMemory::~ProcessorMemory()
{
    // Stop the delivery before any channel goes, so no tick can run into a half-torn memory.
    memoryStream.stopTimer();
}

MemoryStream::MemoryStreamConsumer* ProcessorMemory::createStreamConsumer (std::string_view consumerId)
{
    return memoryStream.createConsumer (consumerId);
}

void ProcessorMemory::releaseStreamConsumers (std::string_view consumerId)
{
    memoryStream.removeConsumers (consumerId);
}

void ProcessorMemory::releaseStreamConsumer (MemoryStream::MemoryStreamConsumer* consumer)
{
    memoryStream.removeConsumer (consumer);
}
} // namespace movra
