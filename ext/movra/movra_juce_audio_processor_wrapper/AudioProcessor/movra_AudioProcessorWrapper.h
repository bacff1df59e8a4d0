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
    EditorType:     a component constructed on the view endpoint, with
                    processSpecChanged (const ProcessSpec&).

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

    juce::AudioProcessorEditor* createEditor() override
    {
        try
        {
            auto wrapper = std::make_unique<ViewWrapper> (*this, std::make_unique<EditorType> (viewEndpoint));
            if (storedProcessSpec != nullptr)
                wrapper->processSpecChanged (*storedProcessSpec);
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
        context.getStateAsBytes = [this] (bool includeViewTree) { return getStateAsBytes (includeViewTree); };
        context.setStateFromBytes = [this] (ByteSpan bytes) { setStateFromBytes (bytes); };
        context.setLatency = [this] (float samples) { setLatency (samples); };
        return context;
    }

    /** The state as the host would save it, the view tree included or not (presets leave it out). */
    std::vector<std::byte> getStateAsBytes (bool includeViewTree)
    {
        juce::ignoreUnused (includeViewTree);
        juce::MemoryBlock block;
        getStateInformation (block);
        const auto* data = static_cast<const std::byte*> (block.getData());
        return std::vector<std::byte> (data, data + block.getSize());
    }

    /** Bytes beyond what the host interface can carry are not a state of ours: ignored. */
    void setStateFromBytes (ByteSpan bytes)
    {
        if (bytes.size <= (size_t) std::numeric_limits<int>::max())
            setStateInformation (bytes.data, (int) bytes.size);
    }

    /** Rounds to whole samples; the host is told only when the latency changes. */
    void setLatency (float samples)
    {
        const auto rounded = juce::roundToInt (samples);
        if (rounded != getLatencySamples())
            setLatencySamples (rounded); // tells the host listeners that the latency changed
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
        storedProcessSpec = std::move (spec);

        model.prepare (*storedProcessSpec);

        // Hand the new spec to an open editor; this runs on the preparing thread.
        if (auto* editor = dynamic_cast<ViewWrapper*> (getActiveEditor()))
            editor->processSpecChanged (*storedProcessSpec);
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
    bool positionInfoAvailable = false;
    bool lastPlayingState = false;
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorWrapper)
};
} // namespace movra
