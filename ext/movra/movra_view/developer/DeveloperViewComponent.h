#pragma once

namespace movra
{
/** A plain editor of every parameter of a processor: one labelled toggle per bool parameter and
    one slider per int or float parameter, in a scrolling list, connected through its own view
    endpoint. Message thread only. */
class DeveloperViewComponent : public TopLevelViewComponent
{
public:
    /** The rows of the parameter list: built when the view connects, bound to the parameters. */
    class ParameterComponent : public ViewComponentOfType<juce::Component>
    {
    public:
        explicit ParameterComponent (ViewLinkBase& parent);

        /** Removes the controls' attachments from the link, then the controls go. */
        ~ParameterComponent() override;

        void connectedToNewProcessor (LinkToProcessor& link) override;
        void resized() override;

        const std::vector<std::unique_ptr<juce::Label>>& getLabels() const noexcept         { return labels; }
        const std::vector<std::unique_ptr<juce::Slider>>& getSliders() const noexcept       { return sliders; }
        const std::vector<std::unique_ptr<juce::ToggleButton>>& getToggles() const noexcept { return toggles; }

    private:
        juce::Label& addLabel (std::string_view id, std::string_view displayName, juce::Component& control);

        std::vector<std::unique_ptr<juce::Label>> labels;
        std::vector<std::unique_ptr<juce::Slider>> sliders;
        std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    };

    /** Connects to the processor endpoint at once; processorName receives the processor's display
        name (it stays empty when the processor gives no link). */
    DeveloperViewComponent (Endpoint& viewEndpoint, Endpoint& processorEndpoint, juce::String& processorName);
    ~DeveloperViewComponent() override;

    void resized() override;

    ParameterComponent& getParameterComponent() const noexcept { return *parameterComponent; }

private:
    std::unique_ptr<ParameterComponent> parameterComponent;
    juce::Viewport viewport;
};

/** The developer parameter view in a desktop window of its own, with its own view endpoint
    ("DeveloperView-" and 32 hexadecimal digits). Nothing of the product opens it. */
class DeveloperViewWindow : public juce::DocumentWindow
{
public:
    /** onClose is called when the user presses the close button; the window does not delete
        itself. */
    DeveloperViewWindow (Endpoint& processorEndpoint, std::function<void()> onClose);

    /** The content (and with it the link) goes before the view endpoint it refers to. */
    ~DeveloperViewWindow() override;

    void closeButtonPressed() override;

    const juce::String& getViewEndpointId() const noexcept { return viewEndpointId; }
    DeveloperViewComponent* getDeveloperView() const { return dynamic_cast<DeveloperViewComponent*> (getContentComponent()); }

private:
    juce::String viewEndpointId;
    std::unique_ptr<Endpoint> viewEndpoint;
    std::function<void()> closeFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeveloperViewWindow)
};
} // namespace movra
