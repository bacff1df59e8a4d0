#pragma once

// Minimal forms of the framework parts the wrapper owns whose full versions are not in this module
// yet: the parameter set and registry, the processor memory, the parameter link, the endpoints and
// the view wrapper. Each keeps the shape the wrapper relies on and is replaced by the full class.

namespace movra
{
class ParameterInstanceSet
{
};

class MemoryViewParameterHelpers
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void parameterRestoreStarted() {}
        virtual void parameterRestoreEnded() {}
    };
};

class ProcessorMemory
{
};

class MemoryParameterLink
{
public:
    explicit MemoryParameterLink (ParameterInstanceSet&) {}
};

namespace ProcessingGraph
{
    /** Carries the host's track name; readers on any thread see the old or the new text. */
    class MemoryProcessorNode
    {
    public:
        explicit MemoryProcessorNode (juce::String name = {}) : trackName (std::make_shared<const juce::String> (std::move (name))) {}

        void setTrackName (const juce::String& name)
        {
            std::atomic_store (&trackName, std::make_shared<const juce::String> (name));
        }

        juce::String getTrackName() const { return *std::atomic_load (&trackName); }

    private:
        std::shared_ptr<const juce::String> trackName;
    };
} // namespace ProcessingGraph

class MemoryProcessorEndpoint
{
public:
    MemoryProcessorEndpoint (juce::String endpointName, juce::String endpointVersion, juce::String endpointId)
        : name (std::move (endpointName)), version (std::move (endpointVersion)), id (std::move (endpointId))
    {
    }

    const juce::String& getId() const noexcept { return id; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getVersion() const noexcept { return version; }

private:
    juce::String name, version, id;
};

class MemoryViewEndpoint
{
public:
    explicit MemoryViewEndpoint (juce::String endpointId) : id (std::move (endpointId)) {}
    const juce::String& getId() const noexcept { return id; }

private:
    juce::String id;
};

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

    void resized() override { view->setBounds (getLocalBounds()); }

    std::function<void()> onClose;

private:
    std::function<void (const ProcessSpec&)> specReceiver;
    std::unique_ptr<juce::Component> view;
};
} // namespace movra
