/*
 * Stores a conversion outcome as either finished text or separate number parts; the flag fixed at
 * construction decides whether toString returns the text untouched or joins the parts.
 */
#include "ParameterValueConversionResult.h"

#include <utility>

namespace movra
{
ParameterValueConversionResult::ParameterValueConversionResult (std::string plainText)
    : isPlainText (true), valueText (std::move (plainText))
{
}

// The digits must carry no minus of their own, since toString adds one from the flag.
ParameterValueConversionResult::ParameterValueConversionResult (std::string prefixToUse,
                                                                bool negative,
                                                                std::string digits,
                                                                std::string unitToUse)
    : isPlainText (false),
      isNegative (negative),
      prefix (std::move (prefixToUse)),
      valueText (std::move (digits)),
      unit (std::move (unitToUse))
{
}

std::string ParameterValueConversionResult::toString() const
{
    if (isPlainText)
        return valueText;

    std::string text;
    // Each blank belongs to an optional part, so "Gain", true, "3.5", "dB" gives "Gain -3.5 dB",
    // while empty prefix and unit give "-3.5".
    if (! prefix.empty())
        text += prefix + " ";
    if (isNegative)
        text += "-";
    text += valueText;
    if (! unit.empty())
        text += " " + unit;
    return text;
}
} // namespace movra
