#pragma once

#include "../actions/MemoryActions.h"
#include "../requests/MemoryRequests.h"
#include "../resources/MemoryResources.h"
#include "../streams/MemoryStream.h"

namespace movra
{
/** The processor side of the processor-editor link, one per plug-in instance: the streams, the
    requests, the resources and the actions.

    Controllers use only the four interface references; endpoints and links use the concrete
    members (a link needs the memory stream to create its stream consumer). Built and destroyed
    on the message thread; the channels have their own thread rules.
*/
class ProcessorMemory
{
public:
    ProcessorMemory();
    ~ProcessorMemory();

    StreamProducer& stream;
    Requests& requests;
    Resources::Manager& resources;
    Actions& actions;

    // Declared in construction order; destroyed in reverse (actions first, streams last).
    MemoryStream memoryStream;
    MemoryRequests memoryRequests;
    MemoryResources memoryResources;
    MemoryActions memoryActions;

    /** Message thread: a new stream consumer for an editor link; the memory stream owns it. */
    MemoryStream::MemoryStreamConsumer* createStreamConsumer (std::string_view consumerId);

    /** Message thread: destroys every consumer with this id and its subscriptions; stops the
        stream delivery when none is left. */
    void releaseStreamConsumers (std::string_view consumerId);

    /** Message thread: destroys one consumer made by createStreamConsumer (see
        MemoryStream::removeConsumer). */
    void releaseStreamConsumer (MemoryStream::MemoryStreamConsumer* consumer);

private:
    JUCE_DECLARE_NON_COPYABLE (ProcessorMemory)
    JUCE_DECLARE_NON_MOVEABLE (ProcessorMemory)
};
} // namespace movra
