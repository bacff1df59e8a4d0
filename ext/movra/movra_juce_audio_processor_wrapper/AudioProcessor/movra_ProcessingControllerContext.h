#pragma once

namespace movra
{
/** A read-only view of bytes. */
struct ByteSpan
{
    const std::byte* data = nullptr;
    size_t size = 0;
};

/** What the processor wrapper hands its main controller at construction. */
template <typename ModelType>
struct ProcessingControllerContext
{
    ModelType* model = nullptr;
    ProcessorMemory* processorMemory = nullptr;
    MemoryParameterLink* parameterLink = nullptr;
    std::string wrapperType;
    std::function<std::vector<std::byte> (bool includeViewTree)> getStateAsBytes;
    std::function<void (ByteSpan)> setStateFromBytes;
    std::function<void (float samples)> setLatency;
};
} // namespace movra
