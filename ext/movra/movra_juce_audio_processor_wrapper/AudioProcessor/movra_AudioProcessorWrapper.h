#pragma once

namespace movra
{
/** The processor object the host creates for one plug-in instance. It owns the parameters, the
    processor memory, the product's processing model, the controller tree and the link endpoints.

    ModelType:      prepare (const ProcessSpec&), process (juce::dsp::AudioBlock<float>),
                    updateSurroundChannelMap (const AudioBusChannelSet&), resetAnalysis().
    ControllerType: constructed from a ProcessingControllerContext<ModelType>; offers
                    setPlayheadAvailable (bool) and playbackStateChanged (bool), both called on
                    the audio thread, and for the plug-in state saveState (StateTree&),
                    restoreState (StateTree&), setLoadedStateVersion (StateTree&,
                    const StateVersion&) and setRestoringState (bool).
    EditorType:     a TopLevelViewComponent constructed on the view endpoint
                    (MemoryViewEndpoint&).

    No exception raised inside the plug-in leaves a host callback. */
template <typename ModelType, typename ControllerType, typename EditorType>
class AudioProcessorWrapper : public juce::AudioProcessor
{
public:
    static constexpr const char* productName = MOVRA_PRODUCT_NAME;
    static constexpr const char* productVersion = "1.0.3";
    static constexpr StateVersion stateVersion { 1, 0, 3 };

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
        // The state classes were generated against the protobuf headers of this build; a runtime
        // of another version would misread every stored state.
        GOOGLE_PROTOBUF_VERIFY_VERSION;

        // Last: from here on the host can reach the parameters.
        registerAutomatableParameters();
        registerNonAutomatableParameters();
    }

    /** The JUCE base deletes the host parameters after every member is gone, so they are
        uncoupled from the instances first. */
    ~AudioProcessorWrapper() override
    {
        for (auto* parameter : getParameters())
            if (auto* coupled = dynamic_cast<CoupledParameter*> (parameter))
                coupled->decouple();
    }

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

            const std::lock_guard<std::mutex> scope (editorLock);

            if (cachedViewState != nullptr)
                wrapper->restoreViewState (*cachedViewState);

            if (storedProcessSpec != nullptr)
                wrapper->processSpecChanged (*storedProcessSpec);

            wrapper->onClose = [this] (ViewWrapper& closing) { editorClosing (closing); };
            openEditor = wrapper.get();
            openEditorOnMessageThread = wrapper.get();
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

    /** The host's save, with the view tree. */
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        getStateInformation (destination, true);
    }

    /** The state writer, on the calling thread. A state that cannot be written leaves the
        destination empty and is logged; nothing raised leaves this function. */
    void getStateInformation (juce::MemoryBlock& destination, bool includeViewState)
    {
        try
        {
            writeState (destination, includeViewState);
        }
        catch (const std::exception& e)
        {
            destination.reset();
            log (juce::String ("getStateInformation: ") + e.what());
        }
        catch (...)
        {
            destination.reset();
            log ("getStateInformation: the state could not be written");
        }
    }

    /** The state as bytes; presets leave the view tree out. */
    std::vector<std::byte> getStateAsBytes (bool includeViewState)
    {
        juce::MemoryBlock block;
        getStateInformation (block, includeViewState);
        const auto* first = static_cast<const std::byte*> (block.getData());
        return std::vector<std::byte> (first, first + block.getSize());
    }

    /** The host's restore, on the calling thread. Bytes that are not a state of this product
        change nothing; parts a state lacks take their defaults (no version reads as 0.0.0, no
        parameters as every parameter's default). Nothing raised leaves this function. */
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        try
        {
            readState (data, sizeInBytes);
        }
        catch (...)
        {
        }
    }

    void setStateFromBytes (ByteSpan bytes)
    {
        if (bytes.size <= static_cast<size_t> (std::numeric_limits<int>::max()))
            setStateInformation (bytes.data, static_cast<int> (bytes.size));
    }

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
    ParameterInstanceSet& getParameterInstances() noexcept { return parameterInstances; }
    MemoryViewParameterHelpers& getParameterRegistry() noexcept { return parameterRegistry; }
    MemoryParameterLink& getParameterLink() noexcept { return parameterLink; }
    const detail::state::Tree* getCachedViewState() const noexcept { return cachedViewState.get(); }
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
        context.getStateAsBytes = [this] (bool includeViewState) { return getStateAsBytes (includeViewState); };
        context.setStateFromBytes = [this] (ByteSpan bytes) { setStateFromBytes (bytes); };
        context.setLatency = [this] (float samples) { setLatency (samples); };
        return context;
    }

    /** Rounds to whole samples; the host is told only when the latency changes. */
    void setLatency (float samples)
    {
        const auto rounded = juce::roundToInt (samples);
        if (rounded != getLatencySamples())
            setLatencySamples (rounded); // tells the host listeners that the latency changed
    }

    //==============================================================================
    // Host parameters: the automatable parameters become host parameters 0..9 in catalogue order,
    // the internal ones continue the registry's numbering and reach the host only as
    // non-parameter state.

    void registerAutomatableParameters()
    {
        std::apply ([this] (auto&... instances) { (this->registerAutomatableParameter (instances), ...); },
                    parameterInstances.automatableParameters);
    }

    template <typename T, const ParameterSpecConstants<T>* Spec>
    void registerAutomatableParameter (ParameterInstance<T, Spec>& instance)
    {
        auto bridged = std::make_unique<JUCEBridgedParameter<T, Spec>> (instance);
        auto* parameter = bridged.get();
        addParameter (bridged.release());

        parameterRegistry.add (parameter->getParameterIndex(), Spec->id);
        if (Spec->id == Parameters::general_bypass.id)
            bypassParameter = parameter;
    }

    void registerNonAutomatableParameters()
    {
        std::apply ([this] (auto&... instances) { (this->registerNonAutomatableParameter (instances), ...); },
                    parameterInstances.internalParameters);
    }

    /** The change callback runs on the thread that changed the value: the audio thread for the
        play-head availability, the activity timer's thread for "Audio Incoming". */
    template <typename Instance>
    void registerNonAutomatableParameter (Instance& instance)
    {
        instance.changeCallback = [this] (typename Instance::ValueType) { notifyHostOfNonParameterState(); };
        parameterRegistry.add (parameterRegistry.lastIndex + 1, Instance::spec().id);
    }

    /** Any thread. JUCE's notification takes the host listeners' lock, and a host's glue may
        post from it: off the message thread only a flag is raised, and the message thread tells
        the host once for every change made since it last did. */
    void notifyHostOfNonParameterState()
    {
        if (CoalescedMessageThreadCall::isMessageThread())
            hostNoticeOnMessageThread();
        else
            deferredHostNotice.request();
    }

    void hostNoticeOnMessageThread()
    {
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    }

    //==============================================================================
    // Plug-in state.

    void writeState (juce::MemoryBlock& destination, bool includeViewState)
    {
        auto processorTree = StateTree::createRoot();
        mainController.saveState (processorTree);

        // An open editor's view tree is captured whether or not this state carries it. The lock
        // keeps the editor from closing while it is walked on the host's thread.
        std::unique_ptr<detail::state::Tree> viewState;
        {
            const std::lock_guard<std::mutex> scope (editorLock);
            if (openEditor != nullptr)
                cachedViewState = openEditor->saveViewState();
            if (includeViewState && cachedViewState != nullptr)
                viewState = std::make_unique<detail::state::Tree> (*cachedViewState);
        }

        const auto state = PluginStateFormat::build (productName, stateVersion, parameterInstances,
                                                     processorTree.release(), viewState.get());
        juce::String error;
        if (! PluginStateFormat::write (*state, destination, error))
            log ("getStateInformation: " + error);
    }

    /** Runs one step of a restore; a step that raises leaves its part as it was and the restore
        goes on with the next one. */
    template <typename Step>
    static void restoreStep (Step&& step) noexcept
    {
        try
        {
            step();
        }
        catch (...)
        {
        }
    }

    void readState (const void* data, int sizeInBytes)
    {
        const auto state = PluginStateFormat::read (data, sizeInBytes, productName);
        if (state == nullptr)
            return;

        // The controllers may consult the restoring flag while they react to restored values; it
        // is lowered on every path out of here.
        struct RestoringScope
        {
            explicit RestoringScope (ControllerType& c) : controller (c) { controller.setRestoringState (true); }
            ~RestoringScope() { restoreStep ([this] { controller.setRestoringState (false); }); }
            ControllerType& controller;
        };

        {
            const RestoringScope restoring (mainController);
            const auto version = StateVersion::fromMessage (state->product_version());
            StateTree processorTree (*state->mutable_processor_state());
            restoreStep ([&] {
                mainController.setLoadedStateVersion (processorTree, version);
                mainController.restoreState (processorTree);
            });

            // Editor-side links hold their deliveries back until every value is in.
            restoreStep ([this] { parameterRegistry.notifyRestoreStarted(); });
            restoreStep ([&] { parameterInstances.applyStateParameters (state->parameters()); });
            restoreStep ([this] { parameterRegistry.notifyRestoreEnded(); });
        }

        restoreStep ([&] { restoreViewStateIntoEditor (state->has_main_view_state() ? &state->main_view_state() : nullptr); });
    }

    /** A restored view tree replaces the cached one (a state without one, a preset, keeps it), and
        an open editor gets the cached tree: at once on the message thread, else through a posted
        call that holds its own copy and drops it when the editor has closed meanwhile. */
    void restoreViewStateIntoEditor (const detail::state::Tree* restored)
    {
        std::shared_ptr<detail::state::Tree> copy;
        juce::Component::SafePointer<ViewWrapper> editor;
        {
            const std::lock_guard<std::mutex> scope (editorLock);
            if (restored != nullptr)
                cachedViewState = std::make_unique<detail::state::Tree> (*restored);
            if (openEditor == nullptr || cachedViewState == nullptr)
                return;
            copy = std::make_shared<detail::state::Tree> (*cachedViewState);
            editor = openEditorOnMessageThread;
        }

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (auto* open = editor.getComponent())
                open->restoreViewState (*copy);
            return;
        }

        juce::MessageManager::callAsync ([editor, copy] {
            if (auto* open = editor.getComponent())
                open->restoreViewState (*copy);
        });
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
                cachedViewState = closing.saveViewState();
            }

            updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
        }
        catch (...)
        {
        }
    }

    // Host audio thread. Allocates nothing; the analysis takes its own try-lock.
    void processAudioBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const RealtimeScope realtime;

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
    // First, so that every other member can log while it is built and destroyed.
    juce::SharedResourcePointer<LogToJuceLogger> logOutput;
    // Before the parameters and the controllers, whose threads may ask for it until they are gone.
    CoalescedMessageThreadCall deferredHostNotice { [this] { hostNoticeOnMessageThread(); } };
    juce::String processorEndpointId;
    juce::String viewEndpointId;
    ParameterInstanceSet parameterInstances;
    MemoryViewParameterHelpers parameterRegistry;
    ProcessorMemory processorMemory;
    MemoryParameterLink parameterLink;
    ModelType model;

    // Declared before the main controller: it saves the preset "default" while it is built,
    // which runs the state writer (and may run the reader), and those use what follows.
    std::unique_ptr<ProcessSpec> storedProcessSpec;
    std::unique_ptr<detail::state::Tree> cachedViewState;

    // The open editor, as a pointer for threads that prepare or save (used under editorLock) and
    // as a safe pointer for calls posted to the message thread.
    ViewWrapper* openEditor = nullptr;
    juce::Component::SafePointer<ViewWrapper> openEditorOnMessageThread;
    std::mutex editorLock; // guards storedProcessSpec, cachedViewState and openEditor

    ControllerType mainController;
    ProcessingGraph::MemoryProcessorNode processingNode;
    ProcessorEndpoint processorEndpoint;
    MemoryViewEndpoint viewEndpoint;

    bool positionInfoAvailable = false;
    bool lastPlayingState = false;
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorWrapper)
};
} // namespace movra
