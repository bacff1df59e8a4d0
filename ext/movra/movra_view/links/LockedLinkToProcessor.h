#pragma once

namespace movra
{
/** A link to the processor held for reading: while a handle exists the link can be neither
    replaced nor destroyed. Handed out only by lockLinkToProcessor; it forwards every operation to
    the held link and, when destroyed, leaves the read lock (it never destroys the link). */
class LockedLinkToProcessor final : public LinkToProcessor
{
public:
    /** Adopts a read lock that the caller has already entered. */
    LockedLinkToProcessor (const juce::ReadWriteLock& heldLock, LinkToProcessor& heldLink) noexcept
        : lock (&heldLock), link (&heldLink)
    {
    }

    LockedLinkToProcessor (LockedLinkToProcessor&& other) noexcept
        : lock (std::exchange (other.lock, nullptr)), link (other.link)
    {
    }

    LockedLinkToProcessor& operator= (LockedLinkToProcessor&&) = delete;

    ~LockedLinkToProcessor() override
    {
        if (lock != nullptr)
            lock->exitRead();
    }

    Requests& getRequests() override                                  { return link->getRequests(); }
    Resources::Listener& getResourceListener() override               { return link->getResourceListener(); }
    Actions& getActions() override                                    { return link->getActions(); }
    Endpoint& getProcessorEndpoint() override                         { return link->getProcessorEndpoint(); }
    Endpoint& getViewEndpoint() override                              { return link->getViewEndpoint(); }
    ParameterLink& getParameterLink() override                        { return link->getParameterLink(); }
    StreamConsumer& getStreamConsumer() override                      { return link->getStreamConsumer(); }
    ProcessingGraph::ProcessorNode& getProcessingNode() override      { return link->getProcessingNode(); }

    /** The link behind the handle. */
    LinkToProcessor& getLink() const noexcept { return *link; }

private:
    const juce::ReadWriteLock* lock;
    LinkToProcessor* link;
};
} // namespace movra
