#pragma once

namespace movra
{
namespace detail
{
    /** The value of type T a control position stands for: ints truncate toward zero, floats take
        the nearest float. */
    template <typename T>
    T fromControlValue (double value)
    {
        return static_cast<T> (value);
    }

    /** The control's text of a conversion result: prefix, U+2212 for a negative value, the value
        text, and U+2009 before the unit. An error shows its message alone. */
    juce::String controlTextOf (const ParameterValueConversionResult& result);

    /** The slider range of a parameter range under a mapping type (0 linear, 1 logarithmic,
        2 square, 3 cube; any other keeps JUCE's linear mapping), computed in double precision. */
    juce::NormalisableRange<double> makeSliderRange (double minimum, double maximum, std::int32_t mappingType);
} // namespace detail

/** Binds a juce::Slider to an int or float parameter: the slider takes the parameter's range, its
    mapping and its texts, writes the parameter when the user moves it and follows the parameter
    otherwise. A drag is bracketed by host gestures from its first change to its end; a press
    without movement sends none. The slider may be deleted first: the adapter then does nothing.
    Message thread only. */
template <typename T>
class SliderAttachmentAdapter final : public ParameterAttachmentAdapter<1>,
                                      public juce::Slider::Listener
{
public:
    static_assert (std::is_same_v<T, int> || std::is_same_v<T, float>, "sliders bind int or float parameters");

    SliderAttachmentAdapter (juce::Slider& slider, std::array<ParameterAttachmentContext, 1> contextsToUse)
        : ParameterAttachmentAdapter<1> (slider, contextsToUse),
          widget (&slider)
    {
        auto& link = *contexts[0].parameterLink;
        auto* parameter = link.getParameter (contexts[0].parameterId);
        jassert (parameter != nullptr);

        const auto* spec = getSpec (*parameter);
        model = &dynamic_cast<ParameterValueConversionModelForType<T>&> (parameter->getConversionModel());

        // The slider may outlive this adapter; its functions then fall back to plain numbers.
        juce::WeakReference<SliderAttachmentAdapter> weakThis (this);
        slider.textFromValueFunction = [weakThis] (double value)
        {
            if (auto* self = weakThis.get())
                return self->textFromValue (value);
            // Six significant digits with a point, whatever locale the host has set.
            char text[32];
            const auto [end, error] = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);
            return error == std::errc() ? juce::String (text, (size_t) (end - text)) : juce::String();
        };
        slider.valueFromTextFunction = [weakThis] (const juce::String& text)
        {
            if (auto* self = weakThis.get())
                return self->valueFromText (text);
            return text.getDoubleValue();
        };

        slider.setNormalisableRange (detail::makeSliderRange ((double) spec->minValue, (double) spec->maxValue,
                                                              (std::int32_t) model->scaling));
        slider.setValue ((double) std::get<T> (link.getValue (contexts[0].parameterId)), juce::dontSendNotification);
        slider.valueChanged();
        slider.addListener (this);
    }

    ~SliderAttachmentAdapter() override
    {
        if (auto* slider = getSlider())
            slider->removeListener (this);
        masterReference.clear();
    }

    /** The slider's text of a value of the range. */
    juce::String textFromValue (double value) const
    {
        return detail::controlTextOf (model->convertToText (detail::fromControlValue<T> (value)));
    }

    /** The value a typed text stands for; a text that gives none keeps the slider's value. */
    double valueFromText (const juce::String& text) const
    {
        const auto fallback = detail::fromControlValue<T> (getSlider() != nullptr ? getSlider()->getValue() : 0.0);
        const auto parsed = model->convertFromText (text.toStdString(), ParameterValue (std::in_place_type<T>, fallback));
        const auto* typed = std::get_if<T> (&parsed);
        return (double) (typed != nullptr ? *typed : fallback);
    }

private:
    static const ParameterSpecConstants<T>* getSpec (const ParameterInstanceBase& parameter)
    {
        if constexpr (std::is_same_v<T, int>)
            return parameter.getIntSpec();
        else
            return parameter.getFloatSpec();
    }

    juce::Slider* getSlider() const { return dynamic_cast<juce::Slider*> (widget.getComponent()); }

    void updateComponent (int, const ParameterValue& value) override
    {
        auto* slider = getSlider();
        const auto* typed = std::get_if<T> (&value);
        if (slider == nullptr || typed == nullptr)
            return;

        // The slider tells its listeners inside this call, so its notification cannot write the
        // value back (a later write-back could undo a newer change of the parameter).
        const juce::ScopedValueSetter<bool> guard (updatingSlider, true);
        slider->setValue ((double) *typed, juce::sendNotificationSync);
    }

public:
    // The slider's notifications, from JUCE on the message thread.
    void sliderValueChanged (juce::Slider* changed) override
    {
        if (updatingSlider || changed != getSlider())
            return;

        if (gestureStartPending)
        {
            gestureStartPending = false;
            notifyGesture (0, ParameterGesture::started);
            gestureSent = true;
        }

        writeParameter (0, ParameterValue (std::in_place_type<T>, detail::fromControlValue<T> (changed->getValue())));
    }

    void sliderDragStarted (juce::Slider*) override
    {
        gestureStartPending = true;
        gestureSent = false;
    }

    void sliderDragEnded (juce::Slider*) override
    {
        // A drag that changed nothing sent no start, so it sends no end either.
        gestureStartPending = false;

        if (gestureSent)
        {
            gestureSent = false;
            notifyGesture (0, ParameterGesture::ended);
        }
    }

private:
    juce::Component::SafePointer<juce::Component> widget;
    bool updatingSlider = false;
    bool gestureStartPending = false;
    bool gestureSent = false;
    const ParameterValueConversionModelForType<T>* model = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderAttachmentAdapter)
    JUCE_DECLARE_NON_COPYABLE (SliderAttachmentAdapter)
};

/** Binds a juce::Button to a bool or int parameter: on-value when the button is on, off-value when
    it is off. Each click writes between a gesture start and end. Message thread only. */
template <typename T>
class ButtonAttachmentAdapter final : public ParameterAttachmentAdapter<1>,
                                      public juce::Button::Listener
{
public:
    static_assert (std::is_same_v<T, bool> || std::is_same_v<T, int>, "buttons bind bool or int parameters");

    ButtonAttachmentAdapter (juce::Button& button, std::array<ParameterAttachmentContext, 1> contextsToUse, T on, T off)
        : ParameterAttachmentAdapter<1> (button, contextsToUse),
          widget (&button), onValue (on), offValue (off)
    {
        const auto current = contexts[0].parameterLink->getValue (contexts[0].parameterId);
        const auto* typed = std::get_if<T> (&current);
        button.setToggleState (typed != nullptr && *typed == onValue, juce::dontSendNotification);
        button.addListener (this);
    }

    ~ButtonAttachmentAdapter() override
    {
        if (auto* button = getButton())
            button->removeListener (this);
        masterReference.clear();
    }

private:
    juce::Button* getButton() const { return dynamic_cast<juce::Button*> (widget.getComponent()); }

    void updateComponent (int, const ParameterValue& value) override
    {
        // The button reports nothing for a state set this way, so no guard is needed.
        if (auto* button = getButton())
        {
            const auto* typed = std::get_if<T> (&value);
            button->setToggleState (typed != nullptr && *typed == onValue, juce::dontSendNotification);
        }
    }

public:
    // The button's notification, from JUCE on the message thread.
    void buttonClicked (juce::Button* clicked) override
    {
        if (clicked != getButton())
            return;

        notifyGesture (0, ParameterGesture::started);
        writeParameter (0, ParameterValue (std::in_place_type<T>, clicked->getToggleState() ? onValue : offValue));
        notifyGesture (0, ParameterGesture::ended);
    }

private:
    juce::Component::SafePointer<juce::Component> widget;
    T onValue;
    T offValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ButtonAttachmentAdapter)
    JUCE_DECLARE_NON_COPYABLE (ButtonAttachmentAdapter)
};

/** A slider adapter of the parameter's type (float or int), or nothing for any other parameter. */
std::unique_ptr<ParameterAttachmentBase> createSliderAttachmentAdapter (juce::Slider& slider, ParameterAttachmentContext context);

/** A button adapter: bool parameters with on true and off false, int parameters with on 1 and off
    0; any other parameter raises std::runtime_error. */
std::unique_ptr<ParameterAttachmentBase> createButtonAttachmentAdapter (juce::Button& button, ParameterAttachmentContext context);

/** Binds a button to a parameter of the link with an on-value: a bool parameter is on for
    (onValue != 0), an int parameter is onValue when on and 0 when off; any other parameter raises
    std::runtime_error. */
void attachButton (ParameterLink& link, std::string_view parameterId, juce::Button& button, int onValue);
} // namespace movra
