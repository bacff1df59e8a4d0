#pragma once

namespace movra
{
/** The processor object the host creates for one plug-in instance. It owns the parameters, the
    processor memory, the product's processing model, the controller tree and the link endpoints.

    ModelType:      prepare (const ProcessSpec&), process (juce::dsp::AudioBlock<float>),
                    updateSurroundChannelMap (const AudioBusChannelSet&), resetAnalysis().
    ControllerType: constructed from a ProcessingControllerContext<ModelType>; offers
                    setPlayheadAvailable (bool) and playbackStateChanged (bool), both called on
                    the audio thread.
    EditorType:     a TopLevelViewComponent constructed on the view endpoint
                    (MemoryViewEndpoint&).

    No exception raised inside the plug-in leaves a host callback. */
template <typename ModelType, typename ControllerType, typename EditorType>
class AudioProcessorWrapper : public juce::AudioProcessor
{
public:
    static constexpr const char* productName = "arvoQuintel";
    static constexpr const char* productVersion = "1.0.3";

    AudioProcessorWrapper()
        : juce::AudioProcessor (makeBusesProperties()),
          processorEndpointId (makeEndpointId ("Processor-")),
          viewEndpointId (makeEndpointId ("MainView-")),
          parameterLink (parameterInstances),
          mainController (makeControllerContext()),
          processorEndpoint (productName, productVersion, processorEndpointId.toStdString(), processorMemory,
                             parameterInstances, parameterRegistry, processingNode),
          viewEndpoint (viewEndpointId.toStdString())
    {
        registerParameterIndices (parameterRegistry, parameterInstances);
    }

    ~AudioProcessorWrapper() override = default;

    //==============================================================================
    const juce::String getName() const override { return productName; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override
    {
        try
        {
            prepare (sampleRate, maximumExpectedSamplesPerBlock);
        }
        catch (...)
        {
        }
    }

    void releaseResources() override
    {
        try
        {
            model.resetAnalysis();
        }
        catch (...)
        {
        }
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        processAudioBlock (buffer);
    }

    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        processAudioBlock (buffer);
    }

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    /** Message thread. The product editor on the view endpoint, inside a view wrapper that
        connects it to the processor; it gets the kept view state and the process spec, and when
        the host closes it, its view state is kept and the host is told that the state changed. */
    juce::AudioProcessorEditor* createEditor() override
    {
        try
        {
            auto wrapper = std::make_unique<ViewWrapper> (std::make_unique<EditorType> (viewEndpoint), *this,
                                                          processorEndpoint, parameterRegistry);
            if (storedViewTree != nullptr)
                wrapper->restoreViewState (*storedViewTree);

            const std::lock_guard<std::mutex> scope (editorLock);

            if (storedProcessSpec != nullptr)
                wrapper->processSpecChanged (*storedProcessSpec);

            wrapper->onClose = [this] (ViewWrapper& closing) { editorClosing (closing); };
            openEditor = wrapper.get();
            return wrapper.release();
        }
        catch (...)
        {
            return nullptr;
        }
    }

    bool hasEditor() const override { return true; }

    // One program. Its name is "Default": VST3 hosts refuse a program list whose only program
    // has no name.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        destination.reset();
    }

    void setStateInformation (const void*, int) override {}

    void updateTrackProperties (const TrackProperties& properties) override
    {
        try
        {
            processingNode.setTrackName (properties.name);
        }
        catch (...)
        {
        }
    }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        try
        {
            return movra::isBusesLayoutSupported (layout);
        }
        catch (...)
        {
            return false;
        }
    }

    //==============================================================================
    const juce::String& getProcessorEndpointId() const noexcept { return processorEndpointId; }
    const juce::String& getViewEndpointId() const noexcept { return viewEndpointId; }
    const ProcessSpec* getStoredProcessSpec() const noexcept { return storedProcessSpec.get(); }
    const ViewStateTree* getStoredViewTree() const noexcept { return storedViewTree.get(); }
    MemoryViewParameterHelpers& getParameterRegistry() noexcept { return parameterRegistry; }
    ModelType& getModel() noexcept { return model; }
    ProcessorMemory& getProcessorMemory() noexcept { return processorMemory; }
    ProcessorEndpoint& getProcessorEndpoint() noexcept { return processorEndpoint; }
    MemoryViewEndpoint& getViewEndpoint() noexcept { return viewEndpoint; }
    ControllerType& getMainController() noexcept { return mainController; }
    ProcessingGraph::MemoryProcessorNode& getProcessingNode() noexcept { return processingNode; }

private:
    static BusesProperties makeBusesProperties()
    {
        struct BusEntry
        {
            int minimum, maximum, defaultChannels;
            const char* name;
        };
        static constexpr BusEntry inputs[] = { { 1, 6, 2, "Input" } };
        static constexpr BusEntry outputs[] = { { 1, 6, 2, "Output" } };

        BusesProperties properties;
        for (const auto& bus : inputs)
            properties.addBus (true, bus.name,
                               juce::AudioChannelSet::canonicalChannelSet (juce::jmax (bus.defaultChannels, bus.minimum)),
                               bus.defaultChannels != 0);
        for (const auto& bus : outputs)
            properties.addBus (false, bus.name,
                               juce::AudioChannelSet::canonicalChannelSet (juce::jmax (bus.defaultChannels, bus.minimum)),
                               bus.defaultChannels != 0);
        return properties;
    }

    ProcessingControllerContext<ModelType> makeControllerContext()
    {
        ProcessingControllerContext<ModelType> context;
        context.model = &model;
        context.processorMemory = &processorMemory;
        context.parameterLink = &parameterLink;
        context.wrapperType = wrapperTypeToText (wrapperType);
        context.getStateAsBytes = [this] (bool) { return std::vector<std::byte>(); };
        context.setStateFromBytes = [] (ByteSpan) {};
        context.setLatency = [] (float) {};
        return context;
    }

    static DynamicAudioBusChannelSet currentChannelNames (const juce::AudioProcessor& processor, bool isInput)
    {
        const auto total = isInput ? processor.getTotalNumInputChannels() : processor.getTotalNumOutputChannels();
        if (total < 1)
            return DynamicAudioBusChannelSet (juce::AudioChannelSet());
        const auto* bus = processor.getBus (isInput, 0);
        return DynamicAudioBusChannelSet (bus != nullptr ? bus->getCurrentLayout() : juce::AudioChannelSet());
    }

    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock)
    {
        auto spec = std::make_unique<ProcessSpec>();
        spec->sampleRate = sampleRate;
        spec->maximumBlockSize = maximumExpectedSamplesPerBlock;
        spec->inputChannels = currentChannelNames (*this, true);
        spec->outputChannels = currentChannelNames (*this, false);
        spec->isNonRealtime = isNonRealtime();

        model.prepare (*spec);

        // The host may prepare on its own thread while the message thread opens or closes the
        // editor: the process spec and the open editor are swapped and used under the editor lock.
        const std::lock_guard<std::mutex> scope (editorLock);
        storedProcessSpec = std::move (spec);

        if (openEditor != nullptr)
            openEditor->processSpecChanged (*storedProcessSpec);
    }

    // Message thread, from the closing view wrapper's destructor: nothing may leave it.
    void editorClosing (ViewWrapper& closing) noexcept
    {
        try
        {
            {
                const std::lock_guard<std::mutex> scope (editorLock);
                if (openEditor == &closing)
                    openEditor = nullptr;
            }

            storedViewTree = closing.saveViewState();
            updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
        }
        catch (...)
        {
        }
    }

    // Host audio thread. Allocates nothing; the analysis takes its own try-lock.
    void processAudioBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        try
        {
            followTransport();

            const auto* inputBus = getBus (true, 0);
            const int firstChannel = inputBus != nullptr ? getChannelIndexInProcessBlockBuffer (true, 0, 0) : 0;
            int numChannels = inputBus != nullptr ? inputBus->getNumberOfChannels() : 0;
            numChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - firstChannel), numChannels);

            if (numChannels == 0)
                return;

            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers() + firstChannel,
                                                (size_t) numChannels, (size_t) buffer.getNumSamples());
            model.process (block);
        }
        catch (...)
        {
        }
    }

    void followTransport()
    {
        auto* playHead = getPlayHead();
        if (playHead == nullptr)
            return;

        const auto position = playHead->getPosition();
        const bool available = position.hasValue();

        if (available != positionInfoAvailable)
        {
            positionInfoAvailable = available;
            mainController.setPlayheadAvailable (available);
        }

        if (available)
        {
            const bool playing = position->getIsPlaying();
            if (playing != lastPlayingState)
            {
                lastPlayingState = playing;
                mainController.playbackStateChanged (playing);
            }
        }
    }

    //==============================================================================
    juce::String processorEndpointId;
    juce::String viewEndpointId;
    ParameterInstanceSet parameterInstances;
    MemoryViewParameterHelpers parameterRegistry;
    ProcessorMemory processorMemory;
    MemoryParameterLink parameterLink;
    ModelType model;
    ControllerType mainController;
    ProcessingGraph::MemoryProcessorNode processingNode;
    ProcessorEndpoint processorEndpoint;
    MemoryViewEndpoint viewEndpoint;
    std::unique_ptr<ProcessSpec> storedProcessSpec;
    std::unique_ptr<ViewStateTree> storedViewTree;
    ViewWrapper* openEditor = nullptr;
    std::mutex editorLock; // guards storedProcessSpec and openEditor against a preparing host thread
    bool positionInfoAvailable = false;
    bool lastPlayingState = false;
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorWrapper)
};
} // namespace movra
