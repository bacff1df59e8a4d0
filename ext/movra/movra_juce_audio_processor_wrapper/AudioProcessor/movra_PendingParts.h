#pragma once

// Minimal forms of the framework parts the wrapper owns whose full versions are not in this module
// yet: the editor's link to the processor and the view wrapper. Each keeps the shape the wrapper
// relies on and is replaced by the full class.

namespace movra
{
/** An editor's link to this processor: for now it only holds the editor's stream consumer for as
    long as it lives. */
class MemoryLinkToProcessor : public LinkToEndpoint
{
public:
    MemoryLinkToProcessor (ProcessorMemory& processorMemory, ParameterInstanceSet&, MemoryViewParameterHelpers&,
                           MemoryViewEndpoint& view, MemoryProcessorEndpoint& processor,
                           ProcessingGraph::ProcessorNode&)
        : memory (processorMemory), viewEndpoint (view), processorEndpoint (processor)
    {
        memory.createStreamConsumer (viewEndpoint.id);
    }

    ~MemoryLinkToProcessor() override { memory.releaseStreamConsumers (viewEndpoint.id); }

    Requests& getRequests() override { return memory.requests; }
    Resources::Listener& getResourceListener() override { return memory.resources; }
    Actions& getActions() override { return memory.actions; }
    Endpoint& getProcessorEndpoint() override { return processorEndpoint; }
    Endpoint& getViewEndpoint() override { return viewEndpoint; }

private:
    ProcessorMemory& memory;
    MemoryViewEndpoint& viewEndpoint;
    MemoryProcessorEndpoint& processorEndpoint;
};

using ProcessorEndpoint = MemoryProcessorEndpointFor<ParameterInstanceSet, MemoryViewParameterHelpers, MemoryLinkToProcessor>;

/** The editor the host sees: it owns the product's top-level view and passes the process spec on. */
class ViewWrapper : public juce::AudioProcessorEditor
{
public:
    /** The view kind implements processSpecChanged (const ProcessSpec&). */
    template <typename View>
    ViewWrapper (juce::AudioProcessor& processor, std::unique_ptr<View> ownedView)
        : juce::AudioProcessorEditor (processor),
          specReceiver ([v = ownedView.get()] (const ProcessSpec& spec) { v->processSpecChanged (spec); }),
          view (std::move (ownedView))
    {
        addAndMakeVisible (*view);
        setResizable (true, true);
        setSize (juce::jmax (view->getWidth(), 320), juce::jmax (view->getHeight(), 200));
    }

    ~ViewWrapper() override
    {
        if (onClose)
            onClose();
    }

    void processSpecChanged (const ProcessSpec& spec) { specReceiver (spec); }

    /** The editor's view tree; the views keep no state yet, so it is empty. */
    std::unique_ptr<detail::state::Tree> saveViewState() { return std::make_unique<detail::state::Tree>(); }

    /** Message thread. The views keep no state yet. */
    void restoreViewState (const detail::state::Tree&) {}

    void resized() override { view->setBounds (getLocalBounds()); }

    std::function<void()> onClose;

private:
    std::function<void (const ProcessSpec&)> specReceiver;
    std::unique_ptr<juce::Component> view;
};
} // namespace movra
