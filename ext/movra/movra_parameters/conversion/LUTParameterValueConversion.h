#pragma once

#include "ParameterValueConversionSegment.h"

#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace movra
{
namespace detail
{
/** Byte-wise equality after lowering A-Z only (the classic mapping; other bytes compare as they are). */
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b);
} // namespace detail

/** A table segment: fixed texts for exact values (such as "smooth", "medium", "detailed"). */
template <typename T>
class LUTParameterValueConversion final : public ParameterValueConversionSegment<T>
{
public:
    /** Pairs are entered in list order; a later pair for an equal value replaces the earlier text. */
    LUTParameterValueConversion (ParameterValueRange<T> rangeToCover,
                                 const std::vector<std::pair<T, std::string>>& entries,
                                 std::string textOnError)
        : ParameterValueConversionSegment<T> (rangeToCover, std::move (textOnError))
    {
        for (const auto& [value, text] : entries)
            texts.insert_or_assign (value, text);
    }

    /** The text of exactly this value (floats compare for equality), or the error text. */
    ParameterValueConversionResult convertToText (T value) const override
    {
        const auto it = texts.find (value);
        return ParameterValueConversionResult (it != texts.end() ? it->second : this->errorText);
    }

    /** Inserts or replaces the text of a value. Writes without a lock: only while the processor is
        being built, before any other thread can read the table. A text outside the range is kept
        but never shown. */
    void setText (T value, std::string text) { texts.insert_or_assign (value, std::move (text)); }

    /** The smallest value whose text equals the given one ignoring A-Z case; no trimming. */
    std::optional<T> findValue (std::string_view text) const
    {
        for (const auto& [value, entry] : texts)
            if (detail::equalsIgnoringAsciiCase (entry, text))
                return value;
        return std::nullopt;
    }

    std::map<T, std::string> texts;
};
} // namespace movra
