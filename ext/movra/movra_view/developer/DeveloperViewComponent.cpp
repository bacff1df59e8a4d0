/*
 * Builds a generic editor at run time, with one row per catalogue id that the connected processor
 * knows and an attachment tying each control to its parameter. The window makes its view endpoint
 * first, then the content, whose constructor creates an empty row component and connects; the
 * connection walk then calls back into that component to create the rows. Teardown relies on the
 * link still being there when the row component goes, so that its attachments can be removed
 * before the controls are deleted.
 */
namespace movra
{
namespace
{
    juce::String textOf (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }
}

DeveloperViewComponent::ParameterComponent::ParameterComponent (ViewLinkBase& parent)
    : ViewComponentOfType<juce::Component> (parent, "GenericViewParameterComponent")
{
}

DeveloperViewComponent::ParameterComponent::~ParameterComponent()
{
    // The handle keeps the link from being replaced during the removals; without a link there is
    // nothing to remove from.
    if (auto locked = lockLinkToProcessor())
    {
        auto& parameters = locked->getParameterLink();
        // The cast to const void* gives the address of the complete object, whichever base class
        // the pointer is typed as.
        for (auto& slider : sliders)
            parameters.removeAttachment (dynamic_cast<const void*> (slider.get()));
        for (auto& toggle : toggles)
            parameters.removeAttachment (dynamic_cast<const void*> (toggle.get()));
    }

    toggles.clear();
    sliders.clear();
    labels.clear();
}

juce::Label& DeveloperViewComponent::ParameterComponent::addLabel (std::string_view id, std::string_view displayName,
                                                                   juce::Component& control)
{
    auto& label = *labels.emplace_back (std::make_unique<juce::Label> (textOf (id), textOf (displayName)));
    // The label sits to the left of its control and follows it, which is why resized() places only
    // the controls.
    label.attachToComponent (&control, true);
    return label;
}

void DeveloperViewComponent::ParameterComponent::connectedToNewProcessor (LinkToProcessor& link)
{
    auto& parameters = link.getParameterLink();

    for (const auto id : ParameterInstanceSet::catalogueIds())
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        const ParameterAttachmentContext context { &parameters, parameter->getId() };

        // The spec that is present picks the control; a parameter with no bool, int or float spec
        // gets no row.
        if (parameter->getBoolSpec() != nullptr)
        {
            // The vector owns the control through a pointer, so this reference stays valid when
            // the vector grows.
            auto& toggle = *toggles.emplace_back (std::make_unique<juce::ToggleButton>());
            auto& label = addLabel (parameter->getId(), parameter->getName(), toggle);
            addAndMakeVisible (label);
            addAndMakeVisible (toggle);
            parameters.addAttachment (createButtonAttachmentAdapter (toggle, context));
        }
        else if (parameter->getIntSpec() != nullptr || parameter->getFloatSpec() != nullptr)
        {
            auto& slider = *sliders.emplace_back (std::make_unique<juce::Slider>());
            auto& label = addLabel (parameter->getId(), parameter->getName(), slider);
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 160, slider.getTextBoxHeight());
            addAndMakeVisible (label);
            addAndMakeVisible (slider);
            parameters.addAttachment (createSliderAttachmentAdapter (slider, context));
        }
    }

    // Growing from the initial empty size calls resized(), so this comes after the loop, when the
    // rows exist to be placed.
    setSize (790, 560);
}

void DeveloperViewComponent::ParameterComponent::resized()
{
    // Toggles come first, then sliders, at 30 pixels a row: two toggles sit at y 10 and 40, the
    // first slider at 70. The 200 pixels on the left are room for the labels.
    int y = 10;
    for (auto& toggle : toggles)
    {
        toggle->setBounds (200, y, 40, 30);
        y += 30;
    }
    for (auto& slider : sliders)
    {
        slider->setBounds (200, y, 590, 30);
        y += 30;
    }
}

//==============================================================================
DeveloperViewComponent::DeveloperViewComponent (Endpoint& viewEndpoint, Endpoint& processorEndpoint,
                                                juce::String& processorName)
    : TopLevelViewComponent (viewEndpoint)
{
    addAndMakeVisible (viewport);
    parameterComponent = std::make_unique<ParameterComponent> (*this);
    // False leaves ownership with parameterComponent; the viewport only shows it.
    viewport.setViewedComponent (parameterComponent.get(), false);
    setSize (800, 800);

    // The row component must already be a child of this view, since the walk started here is what
    // creates its controls.
    connectToProcessor (processorEndpoint, {});

    if (auto locked = lockLinkToProcessor())
        processorName = locked->getProcessingNode().getDisplayName();
}

DeveloperViewComponent::~DeveloperViewComponent()
{
    // Releases the rows from the viewport while both exist. The members are destroyed next and the
    // endpoint base last, so the row component's destructor can still lock the link.
    viewport.setViewedComponent (nullptr, false);
}

void DeveloperViewComponent::resized()
{
    viewport.setBounds (getLocalBounds());
}

//==============================================================================
DeveloperViewWindow::DeveloperViewWindow (Endpoint& processorEndpoint, std::function<void()> onClose)
    : juce::DocumentWindow ("Developer parameter view", juce::Colour (0xff708090), juce::DocumentWindow::allButtons, true),
      viewEndpointId ("DeveloperView-" + juce::Uuid().toString()),
      viewEndpoint (processorEndpoint.createViewEndpoint (viewEndpointId.toStdString())),
      closeFunction (std::move (onClose))
{
    setUsingNativeTitleBar (true);

    juce::String title;
    // The constructor fills title through its reference, so the endpoint id can be appended only
    // afterwards. The final true fits the window to the content's size.
    setContentOwned (new DeveloperViewComponent (*viewEndpoint, processorEndpoint, title), true);
    title << " (" << textOf (processorEndpoint.id) << ")";

    setVisible (true);
    setName (title);
    toFront (false);
}

DeveloperViewWindow::~DeveloperViewWindow()
{
    // Members are destroyed before the window base class, so content left to that base would
    // outlive viewEndpoint.
    clearContentComponent();
}

void DeveloperViewWindow::closeButtonPressed()
{
    // An exception would have nowhere to go but the message loop: without a close function the
    // button does nothing.
    if (closeFunction)
        closeFunction();
}
} // namespace movra
