/*
 * Builds the attachments that tie sliders and buttons to parameters, plus the text and range
 * helpers of the slider adapter. The factories look the parameter up through the context's link
 * and pick the adapter type by which typed spec it has. Where none fits, the slider factory
 * returns an empty pointer while the button path throws. The create functions hand the adapter to
 * their caller; attachButton passes it straight to the link.
 */
namespace movra
{
namespace detail
{
    juce::String controlTextOf (const ParameterValueConversionResult& result)
    {
        juce::String text = juce::String::fromUTF8 (result.prefix.data(), (int) result.prefix.size());

        // The sign comes from the flag, after the prefix: value text "3.5", unit "dB" and
        // isNegative give "−3.5 dB".
        if (result.isNegative)
            text << juce::String::fromUTF8 ("\xe2\x88\x92"); // U+2212 MINUS SIGN

        text << juce::String::fromUTF8 (result.valueText.data(), (int) result.valueText.size());

        if (! result.unit.empty())
            text << juce::String::fromUTF8 ("\xe2\x80\x89") // U+2009 THIN SPACE
                 << juce::String::fromUTF8 (result.unit.data(), (int) result.unit.size());

        return text;
    }

    juce::NormalisableRange<double> makeSliderRange (double minimum, double maximum, std::int32_t mappingType)
    {
        using Remap = std::function<double (double, double, double)>;
        // Each pair must stay inverse, or a value set on the slider would not come back from its
        // position. Here a and b are the range's ends and x runs from 0 to 1.
        Remap fromPosition, toPosition;

        switch (mappingType)
        {
            case 0:
                fromPosition = [] (double a, double b, double x) { return a + (b - a) * x; };
                toPosition = [] (double a, double b, double v) { return (v - a) / (b - a); };
                break;
            case 1:
                // Equal steps of x multiply the value equally: from 20 to 20000, x = 0.5 gives
                // about 632. The ends must differ, be nonzero and share a sign, since b / a goes
                // through log10, which is also a divisor.
                fromPosition = [] (double a, double b, double x) { return a * std::pow (10.0, std::log10 (b / a) * x); };
                toPosition = [] (double a, double b, double v) { return std::log10 (v / a) / std::log10 (b / a); };
                break;
            case 2:
                // From 0 to 100, x = 0.5 gives 25, and the square root of 0.25 leads back to 0.5.
                fromPosition = [] (double a, double b, double x) { return x * x * (b - a) + a; };
                toPosition = [] (double a, double b, double v) { return std::sqrt ((v - a) / (b - a)); };
                break;
            case 3:
                // From 0 to 100, x = 0.5 gives 12.5, leaving finer control near the minimum than
                // the square does.
                fromPosition = [] (double a, double b, double x) { return x * x * x * (b - a) + a; };
                toPosition = [] (double a, double b, double v) { return std::cbrt ((v - a) / (b - a)); };
                break;
            default:
                return juce::NormalisableRange<double> (minimum, maximum);
        }

        return juce::NormalisableRange<double> (minimum, maximum, std::move (fromPosition), std::move (toPosition));
    }
} // namespace detail

std::unique_ptr<ParameterAttachmentBase> createSliderAttachmentAdapter (juce::Slider& slider, ParameterAttachmentContext context)
{
    auto* parameter = context.parameterLink->getParameter (context.parameterId);

    if (parameter == nullptr)
        return {};
    // The template type must match the spec found, as the adapter's constructor reads that spec
    // and casts the conversion model to the same type.
    if (parameter->getFloatSpec() != nullptr)
        return std::make_unique<SliderAttachmentAdapter<float>> (slider, std::array<ParameterAttachmentContext, 1> { context });
    if (parameter->getIntSpec() != nullptr)
        return std::make_unique<SliderAttachmentAdapter<int>> (slider, std::array<ParameterAttachmentContext, 1> { context });
    return {};
}

namespace
{
    [[noreturn]] void throwNotAButtonParameter()
    {
        throw std::runtime_error ("A button can only be attached to a bool or an int parameter!");
    }

    std::unique_ptr<ParameterAttachmentBase> makeButtonAdapter (juce::Button& button, ParameterAttachmentContext context,
                                                                bool boolOn, int intOn)
    {
        auto* parameter = context.parameterLink->getParameter (context.parameterId);
        const std::array<ParameterAttachmentContext, 1> contexts { context };

        // A null parameter fails both tests and reaches the throw, so an unknown id ends like an
        // unsupported type.
        if (parameter != nullptr && parameter->getBoolSpec() != nullptr)
            return std::make_unique<ButtonAttachmentAdapter<bool>> (button, contexts, boolOn, ! boolOn);
        if (parameter != nullptr && parameter->getIntSpec() != nullptr)
            return std::make_unique<ButtonAttachmentAdapter<int>> (button, contexts, intOn, 0);
        throwNotAButtonParameter();
    }
} // namespace

std::unique_ptr<ParameterAttachmentBase> createButtonAttachmentAdapter (juce::Button& button, ParameterAttachmentContext context)
{
    return makeButtonAdapter (button, context, true, 1);
}

void attachButton (ParameterLink& link, std::string_view parameterId, juce::Button& button, int onValue)
{
    // For a bool parameter, onValue 0 inverts the button: on means false. An int parameter with
    // onValue 2 gets 2 when on and 0 when off. The adapter is made first, so a throw leaves the
    // link without a new attachment.
    link.addAttachment (makeButtonAdapter (button, { &link, parameterId }, onValue != 0, onValue));
}
} // namespace movra
