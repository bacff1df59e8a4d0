#pragma once

namespace movra
{
/** The root of an editor: the view tree's top-level endpoint and its root component in one
    object ("TopLevelView"). It also keeps which components show which host parameter, so that the
    host can highlight controls and ask which parameter a control belongs to.

    Message thread only.
*/
class TopLevelViewComponent : public TopLevelViewEndpoint,
                              public ViewComponentOfType<juce::Component>
{
public:
    explicit TopLevelViewComponent (Endpoint& viewEndpoint);

    /** The views below go first (they are members of derived classes), then this component and
        view link, then the link to the processor. */
    ~TopLevelViewComponent() override;

    using ViewLinkBase::lockLinkToProcessor;

    /** Registers component (and with includeChildren its direct children) as showing the
        parameter; highlightTarget is shown while the host highlights that parameter. */
    void registerParameterComponent (juce::Component& highlightTarget, juce::Component& component,
                                     std::string_view parameterId, bool includeChildren);

    /** Shows or hides every target registered for the parameter; an unknown id does nothing. */
    void setParameterHighlight (std::string_view parameterId, bool highlighted);

    /** The parameter id of a registered component, else "-". */
    std::string_view getParameterIdOfComponent (const juce::Component* component) const;

private:
    std::multimap<std::string_view, juce::Component::SafePointer<juce::Component>> highlightTargets;
    std::map<const juce::Component*, std::string_view> componentParameterIds;
};
} // namespace movra
