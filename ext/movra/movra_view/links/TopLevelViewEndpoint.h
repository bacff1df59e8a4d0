#pragma once

namespace movra
{
class ViewLinkBase;

/** The root of a view tree as seen from the processor: the view's own endpoint, the one link to
    the processor and the read-write lock that guards it.

    The link is made, replaced and dropped on the message thread under the write lock; any thread
    may read it through lockLinkToProcessor. Lock order: this lock first, the locks behind the link
    (resources, actions, streams) inside it, never the other way round. So a stream data callback,
    which runs while the stream holds its own lock, must not call lockLinkToProcessor.
*/
class TopLevelViewEndpoint
{
public:
    /** The root view link is given later by setRootViewLink (it is usually a base of the object
        that derives from this one, and is built after it). */
    explicit TopLevelViewEndpoint (Endpoint& viewEndpoint);

    /** Destroys the link without another walk over the tree. */
    virtual ~TopLevelViewEndpoint();

    /** Message thread. Asks the processor endpoint for a link; on success any previous link is
        disconnected from the whole tree and destroyed, the new one stored and the tree connected
        depth first (children before parents; each view's own callback before its tracked
        attachments). False, with the previous link kept, when the processor endpoint gives no
        link or one that is not a link to a processor. */
    bool connectToProcessor (Endpoint& processorEndpoint, std::string_view options);

    /** Any thread: the current link held for reading, or nothing. The thread that connects may
        call it from inside the connection callbacks. */
    std::optional<LockedLinkToProcessor> lockLinkToProcessor() const;

    Endpoint& getViewEndpoint() const noexcept { return viewEndpoint; }

protected:
    void setRootViewLink (ViewLinkBase& root) noexcept { rootViewLink = &root; }

private:
    Endpoint& viewEndpoint;
    ViewLinkBase* rootViewLink = nullptr;
    mutable juce::ReadWriteLock lock;
    std::unique_ptr<LinkToProcessor> link;

    JUCE_DECLARE_NON_COPYABLE (TopLevelViewEndpoint)
};
} // namespace movra
