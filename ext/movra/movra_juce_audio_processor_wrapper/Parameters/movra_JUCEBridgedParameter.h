#pragma once

namespace movra
{
/** A host parameter that is coupled to a parameter instance. The owner finds them among the
    processor's parameters by a cast and uncouples them before the parameter set goes away. */
class CoupledParameter
{
public:
    virtual void decouple() = 0;

protected:
    CoupledParameter() = default;
    ~CoupledParameter() = default;
};

namespace detail
{
/** A transfer between a bridged parameter and its instance running on this thread. The records
    of a thread form a chain, so a transfer recognises its own echo on the same thread while
    transfers of other threads (the host automating while the editor drags) go ahead. */
class BridgeTransfer
{
public:
    explicit BridgeTransfer (const void* parameterToMark) : parameter (parameterToMark), outer (innermost) { innermost = this; }
    ~BridgeTransfer() { innermost = outer; }

    BridgeTransfer (const BridgeTransfer&) = delete;
    BridgeTransfer& operator= (const BridgeTransfer&) = delete;

    static bool isRunningOnThisThread (const void* parameter)
    {
        for (auto* transfer = innermost; transfer != nullptr; transfer = transfer->outer)
            if (transfer->parameter == parameter)
                return true;
        return false;
    }

private:
    const void* parameter;
    BridgeTransfer* outer;
    MOVRA_STATIC_THREAD_LOCAL inline static BridgeTransfer* innermost = nullptr;
};
} // namespace detail

/** One automatable parameter as the host sees it: it holds no value, answers from its instance,
    writes into the instance's setter, and passes every change and gesture of the instance,
    whoever made it, to the host, never echoing the host's own writes back.

    The host calls the juce::AudioProcessorParameter operations on threads of its choosing; the
    listener operations run on the thread that changed the instance. JUCE's notice to the host
    takes the processor's listener lock, so a change made in real-time work off the message thread
    (the target controller's own writes under the host's automation) is announced from the
    message thread instead, with the value the instance holds then. */
template <typename T, const ParameterSpecConstants<T>* Spec>
class JUCEBridgedParameter final : public juce::AudioProcessorParameter,
                                   public ParameterListener,
                                   public CoupledParameter
{
public:
    using Instance = ParameterInstance<T, Spec>;
    using Model = ParameterValueConversionModelForType<T>;

    /** Raises std::bad_cast when the instance's model is not of type T. Registers with the
        instance as the last step. */
    explicit JUCEBridgedParameter (Instance& instanceToCouple)
        : instance (&instanceToCouple),
          conversionModel (&dynamic_cast<Model&> (instanceToCouple.getConversionModel())),
          range (makeRange())
    {
        instanceToCouple.addListener (this);
    }

    /** Leaves the instance alone: the owner has uncoupled it before. */
    ~JUCEBridgedParameter() override = default;

    void decouple() override
    {
        if (instance != nullptr)
            instance->removeListener (this);
        instance = nullptr;
    }

    //==============================================================================
    float getValue() const override
    {
        return instance != nullptr ? range.convertTo0to1 (toFloat (instance->get())) : 0.0f;
    }

    void setValue (float normalised) override
    {
        // A not-a-number from a host is no value of any parameter.
        if (instance == nullptr || std::isnan (normalised) || detail::BridgeTransfer::isRunningOnThisThread (this))
            return;

        // The host writes from its audio callback too, also before its first block and in a
        // flush without audio: whatever the write sets off treats this call as real-time.
        const RealtimeScope realtime;
        const detail::BridgeTransfer transfer (this);
        instance->setValue (fromPlain (range.convertFrom0to1 (normalised)));
    }

    float getDefaultValue() const override { return range.convertTo0to1 (toFloat (Spec->defaultValue)); }

    juce::String getName (int maximumStringLength) const override
    {
        return juce::String::fromUTF8 (Spec->name.data(), static_cast<int> (Spec->name.size())).substring (0, maximumStringLength);
    }

    juce::String getLabel() const override { return {}; }

    int getNumSteps() const override
    {
        if constexpr (std::is_same_v<T, int>)
            return Spec->maxValue - Spec->minValue + 1;
        else if constexpr (std::is_same_v<T, bool>)
            return 2;
        else
            return juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete() const override { return ! std::is_same_v<T, float>; }
    bool isBoolean() const override { return std::is_same_v<T, bool>; }

    /** The text of the plain value, before any quantising; a value no segment covers gives
        "value out of range". maximumStringLength 0 means the whole text. */
    juce::String getText (float normalised, int maximumStringLength) const override
    {
        if (instance == nullptr)
            return {};

        const float plain = range.convertFrom0to1 (normalised);
        const auto result = std::isnan (plain) ? ParameterValueConversionResult ("value out of range")
                                               : conversionModel->convertToText (fromPlain (plain));
        const auto text = result.toString();
        const auto juceText = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        return maximumStringLength == 0 ? juceText : juceText.substring (0, maximumStringLength);
    }

    /** Table texts and numbers as the conversion model reads them; else the text's leading
        number taken as a value of the parameter. */
    float getValueForText (const juce::String& text) const override
    {
        if (instance != nullptr)
            if (const auto value = conversionModel->tryConvertFromText (text.toStdString()))
                return range.convertTo0to1 (toFloat (*value));

        // A text reading as not-a-number holds no number: the value 0, like any other such text.
        const auto number = text.getDoubleValue();
        return range.convertTo0to1 (std::isnan (number) ? 0.0f : static_cast<float> (number));
    }

    //==============================================================================
    void parameterGestureStarted (std::string_view) override { beginChangeGesture(); }
    void parameterGestureEnded (std::string_view) override { endChangeGesture(); }

    /** Tells the host of a change made by anyone but the host write running on this thread; in
        real-time work off the message thread only asks the message thread to. */
    void parameterValueChanged (std::string_view, const ParameterValue& value) override
    {
        if (detail::BridgeTransfer::isRunningOnThisThread (this))
            return;

        if (RealtimeScope::isActive() && ! CoalescedMessageThreadCall::isMessageThread())
        {
            deferredNotice.request();
            return;
        }

        const float plain = std::visit ([] (auto v) { return toFloat (v); }, value);
        notifyHost (range.convertTo0to1 (plain));
    }

    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }

private:
    static juce::NormalisableRange<float> makeRange()
    {
        if constexpr (std::is_same_v<T, bool>)
            return { 0.0f, 1.0f, 1.0f };
        else
            return { static_cast<float> (Spec->minValue), static_cast<float> (Spec->maxValue), static_cast<float> (Spec->step) };
    }

    template <typename V>
    static float toFloat (V v)
    {
        if constexpr (std::is_same_v<V, bool>)
            return v ? 1.0f : 0.0f;
        else
            return static_cast<float> (v);
    }

    /** int: truncated toward zero; bool: anything but 0 is true. plain is never a NaN here. */
    static T fromPlain (float plain)
    {
        if constexpr (std::is_same_v<T, bool>)
            return plain != 0.0f;
        else if constexpr (std::is_same_v<T, int>)
            return static_cast<int> (juce::jlimit (static_cast<float> (Spec->minValue), static_cast<float> (Spec->maxValue), plain));
        else
            return plain;
    }

    void notifyHost (float normalised)
    {
        const detail::BridgeTransfer transfer (this);
        // JUCE's setValueNotifyingHost without the write back into this parameter.
        sendValueChangedMessageToListeners (normalised);
    }

    /** Message thread: the change made on the audio thread, as the instance holds it now. */
    void notifyHostOfDeferredChange()
    {
        if (instance != nullptr)
            notifyHost (getValue());
    }

    Instance* instance;
    Model* conversionModel;
    juce::NormalisableRange<float> range;
    CoalescedMessageThreadCall deferredNotice { [this] { notifyHostOfDeferredChange(); } };

    JUCE_DECLARE_NON_COPYABLE (JUCEBridgedParameter)
};
} // namespace movra
