#pragma once

#include "ParameterValueConversionSegment.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace movra
{
/** A number segment: prefix, the decimal digits of the value, unit. The error text is never shown. */
template <typename T>
class RangedParameterValueConversion final : public ParameterValueConversionSegment<T>
{
    static_assert (std::is_same_v<T, int>, "number segments exist for int and float parameters");

public:
    RangedParameterValueConversion (ParameterValueRange<T> rangeToCover,
                                    std::string prefixToUse,
                                    std::string unitToUse,
                                    std::string textOnError)
        : ParameterValueConversionSegment<T> (rangeToCover, std::move (textOnError)),
          prefix (std::move (prefixToUse)),
          unit (std::move (unitToUse))
    {
    }

    /** The decimal digits of the magnitude: no leading zeros, no grouping. */
    ParameterValueConversionResult convertToText (int value) const override
    {
        const auto magnitude = value < 0 ? -static_cast<long long> (value) : static_cast<long long> (value);
        return ParameterValueConversionResult (prefix, value < 0, std::to_string (magnitude), unit);
    }

    std::string prefix;
    std::string unit;
};

template <>
class RangedParameterValueConversion<float> final : public ParameterValueConversionSegment<float>
{
public:
    /** decimals: digits after the point, a negative count meaning 6; displayScale is multiplied into
        the value before formatting (0.001 shows Hz as kHz). */
    RangedParameterValueConversion (ParameterValueRange<float> rangeToCover,
                                    std::string prefixToUse,
                                    std::string unitToUse,
                                    std::int32_t decimalsToShow,
                                    float scaleForDisplay,
                                    std::string textOnError)
        : ParameterValueConversionSegment<float> (rangeToCover, std::move (textOnError)),
          prefix (std::move (prefixToUse)),
          unit (std::move (unitToUse)),
          decimals (decimalsToShow),
          displayScale (scaleForDisplay)
    {
    }

    ParameterValueConversionResult convertToText (float value) const override;

    std::string prefix;
    std::string unit;
    std::int32_t decimals;
    float displayScale;
};
} // namespace movra
