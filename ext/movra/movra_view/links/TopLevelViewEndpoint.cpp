/*
 * Owns the one link between a view tree and the processor and swaps it under a write lock. A new
 * link is obtained and checked before the old one is touched, so a failed attempt changes nothing.
 * Readers receive a handle that keeps the read lock until it is destroyed, so a swap on another
 * thread waits for it.
 */
namespace movra
{
TopLevelViewEndpoint::TopLevelViewEndpoint (Endpoint& endpoint)
    : viewEndpoint (endpoint)
{
}

TopLevelViewEndpoint::~TopLevelViewEndpoint()
{
    const juce::ScopedWriteLock scope (lock);
    link.reset();
}

bool TopLevelViewEndpoint::connectToProcessor (Endpoint& processorEndpoint, std::string_view options)
{
    auto endpointLink = processorEndpoint.connect (viewEndpoint, options);

    if (endpointLink == nullptr)
        return false;

    auto* processorLink = dynamic_cast<LinkToProcessor*> (endpointLink.get());

    if (processorLink == nullptr)
        return false;

    // Ownership moves to a pointer of the derived type; the cast alone did not transfer it.
    endpointLink.release();
    std::unique_ptr<LinkToProcessor> newLink (processorLink);

    const juce::ScopedWriteLock scope (lock);

    if (link != nullptr && rootViewLink != nullptr)
    {
        rootViewLink->disconnectChildren();
        rootViewLink->disconnectTrackedAttachments (*link, false);
        rootViewLink->disconnectedFromProcessor();
    }

    // This destroys the old link, so the tree must have let go of it above.
    link = std::move (newLink);

    if (rootViewLink != nullptr)
    {
        rootViewLink->connectChildren (*link);
        rootViewLink->connectedToNewProcessor (*link);
        rootViewLink->connectTrackedAttachments (*link);
    }

    return true;
}

std::optional<LockedLinkToProcessor> TopLevelViewEndpoint::lockLinkToProcessor() const
{
    lock.enterRead();

    if (link == nullptr)
    {
        // No handle is made here that would leave the lock later.
        lock.exitRead();
        return std::nullopt;
    }

    // The handle adopts the read lock entered above.
    return std::optional<LockedLinkToProcessor> (std::in_place, lock, *link);
}
} // namespace movra
