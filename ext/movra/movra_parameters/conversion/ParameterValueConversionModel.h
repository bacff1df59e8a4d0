#pragma once

#include "../specs/ParameterValue.h"
#include "ParameterValueConversionResult.h"

#include <cstdint>
#include <string_view>

namespace movra
{
/** A parameter's value-to-text converter, as reached without knowing the parameter's type.
    Conversions never raise: failures come back as texts, parsing failures as the caller's fallback. */
class ParameterValueConversionModel
{
public:
    /** How a control maps the parameter's range [a, b] onto a travel of 0..1. The model only carries
        it; int and bool models always hold linear. */
    enum class Scaling : std::int32_t
    {
        linear = 0,
        logarithmic = 1,
        quadratic = 2,
        cubic = 3
    };

    virtual ~ParameterValueConversionModel() = default;

    /** "invalid value type" when the tag is not the model's type, "value out of range" when no
        segment covers the value. */
    virtual ParameterValueConversionResult convertToText (const ParameterValue& value) const = 0;

    /** The parsed value clamped to the parameter's range and tagged with the model's type, or the
        fallback unchanged when the text gives no value. */
    virtual ParameterValue convertFromText (std::string_view text, ParameterValue fallback) const = 0;

    /** The value at travel t (0..1) of the range [a, b] under a scaling (logarithmic needs a, b > 0). */
    static float valueFromTravel (Scaling scaling, float a, float b, float t);

    /** The travel (0..1) of value v in the range [a, b] under a scaling. */
    static float travelFromValue (Scaling scaling, float a, float b, float v);

    Scaling scaling = Scaling::linear;

protected:
    explicit ParameterValueConversionModel (Scaling scalingForControls) : scaling (scalingForControls) {}
    ParameterValueConversionModel (const ParameterValueConversionModel&) = default;
    ParameterValueConversionModel& operator= (const ParameterValueConversionModel&) = delete;
};
} // namespace movra
