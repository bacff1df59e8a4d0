#pragma once

namespace movra
{
struct ProcessSpec;

/** A node of an editor's view tree: any view-side object that talks to the processor, be it a
    component or a controller that only moves data.

    A view link joins its parent's children when it is built and leaves them when it is destroyed;
    the order of construction is the order of connection and of the saved view state. Views reach
    the processor in the connection callbacks or, at any other time, through lockLinkToProcessor.
    Construction, destruction and the connection walks run on the message thread.
*/
class ViewLinkBase : public AttachmentHolder
{
public:
    /** A child of parent; it shares the parent's top-level endpoint. */
    ViewLinkBase (const juce::String& name, ViewLinkBase& parent);

    /** The root form: a view link of that endpoint, without parent when parent is null. */
    ViewLinkBase (const juce::String& name, TopLevelViewEndpoint* topLevel, ViewLinkBase* parent);

    /** Leaves the parent, disconnects this view's own connected tracked attachments while the
        link still exists, and destroys them. It does not call disconnectedFromProcessor. */
    virtual ~ViewLinkBase();

    /** After this view's tracked attachments were disconnected, before a link is replaced. */
    virtual void disconnectedFromProcessor() {}

    /** After a new link is stored, before this view's tracked attachments are connected; the
        children are connected already. */
    virtual void connectedToNewProcessor (LinkToProcessor& link) {}

    /** What this view wants kept while the editor is closed and in the saved plug-in state. */
    virtual juce::NamedValueSet getViewState() const { return {}; }

    /** A kept view state, also an empty one; views without a kept state are not called. */
    virtual void setViewState (const juce::NamedValueSet& state) {}

    /** The processor's spec: when the editor opens on a prepared processor and whenever the
        processor is prepared again. It may come on the host's preparing thread while the
        processor holds its editor lock: a view that touches components hands that to the message
        thread itself, and never waits for the message thread here. */
    virtual void processSpecChanged (const ProcessSpec& spec) {}

    /** Any thread: the current link held for reading, or nothing (see TopLevelViewEndpoint). */
    std::optional<LockedLinkToProcessor> lockLinkToProcessor() const;

    /** Any thread: the parameter's current value through the link, or the parameter's default while
        the view has no link. */
    template <typename T>
    T getParameterValue (const ParameterSpecConstants<T>& spec) const
    {
        if (auto locked = lockLinkToProcessor())
        {
            const auto value = locked->getParameterLink().getValue (spec.id);
            if (const auto* typed = std::get_if<T> (&value))
                return *typed;
        }
        return spec.defaultValue;
    }

    //==============================================================================
    /** The walks over the subtree below this node, each child's subtree before the child. */
    void connectChildren (LinkToProcessor& link);
    void disconnectChildren();
    void passProcessSpecToChildren (const ProcessSpec& spec);

    /** Writes the view state of this node and of every node below it: this view's attributes,
        then one child node per child under the child's name (children of one name share a node). */
    void saveViewState (StateTree& node) const;

    /** Applies a saved node to this view (also an empty one) and, for every child node, to the
        first child of that name; nodes without a view and views without a node are left alone. */
    void restoreViewState (const detail::state::Tree& node);

    const juce::String& getViewLinkName() const noexcept            { return viewLinkName; }
    ViewLinkBase* getParentViewLink() const noexcept                 { return parent; }
    const std::vector<ViewLinkBase*>& getChildViewLinks() const noexcept { return children; }
    TopLevelViewEndpoint* getTopLevelEndpoint() const noexcept       { return topLevel; }

private:
    void detachSubtree() noexcept;

    juce::String viewLinkName;
    TopLevelViewEndpoint* topLevel = nullptr;
    std::vector<ViewLinkBase*> children;
    ViewLinkBase* parent = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ViewLinkBase)
};
} // namespace movra
