#pragma once

#include <string>

namespace movra
{
/** The outcome of a value-to-text conversion. Controls of the editor read the fields directly to set
    number, sign and unit in their own typography; everyone else uses toString(). */
struct ParameterValueConversionResult
{
    /** A finished text (a table entry or a message). */
    explicit ParameterValueConversionResult (std::string plainText);

    /** A number: prefix, sign, digits of the magnitude and unit. */
    ParameterValueConversionResult (std::string prefix, bool isNegative, std::string valueText, std::string unit);

    /** The display text: for a number "prefix -digits unit", leaving out empty parts. */
    std::string toString() const;

    bool isPlainText = false;
    bool isNegative = false;
    std::string prefix;
    std::string valueText;
    std::string unit;
};
} // namespace movra
