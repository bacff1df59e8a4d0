/*
 * Keeps two lookups at the root of a view tree: from parameter id to the components shown as its
 * highlight, and from component to parameter id. Registration fills both; highlighting and the id
 * query only read them. The maps store views of the id text, so those characters must outlive this
 * object.
 */
namespace movra
{
TopLevelViewComponent::TopLevelViewComponent (Endpoint& viewEndpoint)
    : TopLevelViewEndpoint (viewEndpoint),
      ViewComponentOfType<juce::Component> (*this, *this)
{
    // Without a root link, connectToProcessor would store the link but walk no views.
    setRootViewLink (*this);
}

TopLevelViewComponent::~TopLevelViewComponent() = default;

void TopLevelViewComponent::registerParameterComponent (juce::Component& highlightTarget,
                                                        juce::Component& component,
                                                        std::string_view parameterId,
                                                        bool includeChildren)
{
    highlightTargets.emplace (parameterId, &highlightTarget);
    // The first id given to a component stays: registered for "a" and then "b", it still answers
    // "a", though both ids keep their highlight target.
    componentParameterIds.try_emplace (&component, parameterId);

    if (includeChildren)
        for (auto* child : component.getChildren())
            componentParameterIds.try_emplace (child, parameterId);
}

void TopLevelViewComponent::setParameterHighlight (std::string_view parameterId, bool highlighted)
{
    const auto [first, last] = highlightTargets.equal_range (parameterId);

    // The safe pointer turns null once its component is deleted, so stale targets are skipped.
    for (auto it = first; it != last; ++it)
        if (auto* target = it->second.getComponent())
            target->setVisible (highlighted);
}

std::string_view TopLevelViewComponent::getParameterIdOfComponent (const juce::Component* component) const
{
    const auto found = componentParameterIds.find (component);
    return found != componentParameterIds.end() ? found->second : std::string_view ("-");
}
} // namespace movra
