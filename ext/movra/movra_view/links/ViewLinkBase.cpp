/*
 * Keeps the view tree as raw pointers that the nodes do not own, and carries connection, process
 * specs and view state through it by recursion. The connection and spec walks start below the node
 * they are called on, so the caller handles that node itself. Saving and restoring include the
 * node and treat it before its children, pairing children with saved nodes by name.
 */
namespace movra
{
ViewLinkBase::ViewLinkBase (const juce::String& name, ViewLinkBase& parentLink)
    : ViewLinkBase (name, parentLink.topLevel, &parentLink)
{
}

ViewLinkBase::ViewLinkBase (const juce::String& name, TopLevelViewEndpoint* topLevelEndpoint,
                            ViewLinkBase* parentLink)
    : viewLinkName (name), topLevel (topLevelEndpoint), parent (parentLink)
{
    if (parent != nullptr)
        parent->children.push_back (this);
}

ViewLinkBase::~ViewLinkBase()
{
    if (parent != nullptr)
        parent->children.erase (std::remove (parent->children.begin(), parent->children.end(), this),
                                parent->children.end());

    // This runs while topLevel is still set. For a TopLevelViewComponent the endpoint is an
    // earlier base of the same object, so it is destroyed later and can still be locked here.
    if (auto locked = lockLinkToProcessor())
        disconnectTrackedAttachments (*locked, true);

    // Children normally go before their parent; one that outlives it must not reach back into
    // this object or into an endpoint that may go next.
    detachSubtree();
}

void ViewLinkBase::detachSubtree() noexcept
{
    for (auto* child : children)
    {
        // With no parent, the child's destructor skips erasing itself from this vector; with no
        // top level, its lockLinkToProcessor returns nothing.
        child->parent = nullptr;
        child->topLevel = nullptr;
        child->detachSubtree();
    }
    children.clear();
}

std::optional<LockedLinkToProcessor> ViewLinkBase::lockLinkToProcessor() const
{
    if (topLevel == nullptr)
        return std::nullopt;

    return topLevel->lockLinkToProcessor();
}

void ViewLinkBase::connectChildren (LinkToProcessor& link)
{
    // By index: a callback may add or remove views of this node.
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        auto* child = children[i];
        // For a root holding A, which holds B, B is connected first, then A; connectToProcessor
        // does the root last.
        child->connectChildren (link);
        child->connectedToNewProcessor (link);
        child->connectTrackedAttachments (link);
    }
}

void ViewLinkBase::disconnectChildren()
{
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        auto* child = children[i];
        child->disconnectChildren();

        // During a swap the old link is still stored at this point, so the handle refers to the
        // link being left.
        if (auto locked = child->lockLinkToProcessor())
            child->disconnectTrackedAttachments (*locked, false);

        child->disconnectedFromProcessor();
    }
}

void ViewLinkBase::passProcessSpecToChildren (const ProcessSpec& spec)
{
    for (auto* child : children)
    {
        child->passProcessSpecToChildren (spec);
        child->processSpecChanged (spec);
    }
}

void ViewLinkBase::saveViewState (StateTree& node) const
{
    node.writeAttributes (getViewState());

    for (const auto* child : children)
    {
        auto childNode = node.getOrCreateChild (child->viewLinkName.toStdString());
        child->saveViewState (childNode);
    }
}

void ViewLinkBase::restoreViewState (const detail::state::Tree& node)
{
    // The handle only reads the node.
    setViewState (StateTree (const_cast<detail::state::Tree&> (node)).readAttributes());

    for (const auto& [name, childTree] : node.child_trees())
    {
        // Names were saved through toStdString as UTF-8, so they are decoded the same way to
        // compare equal.
        const auto key = juce::String::fromUTF8 (name.data(), (int) name.size());

        for (auto* child : children)
        {
            if (child->viewLinkName == key)
            {
                child->restoreViewState (childTree);
                break;
            }
        }
    }
}
} // namespace movra
