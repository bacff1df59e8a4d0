#pragma once

#include "../specs/ParameterSpecConstants.h"
#include "LUTParameterValueConversion.h"
#include "ParameterValueConversionModel.h"
#include "RangedParameterValueConversion.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace movra
{
namespace detail
{
/** A decimal integer at the start of the text: optional "-", then digits 0-9; the rest is ignored.
    No blanks, no "+"; no digits or a number outside the 32-bit range gives nothing. */
std::optional<int> readLeadingInt (std::string_view text);

/** A number at the start of the text, read as the C library's strtof reads it in the "C" locale,
    then an optional magnitude letter after blanks: "g" 1e6, "k" 1e3, "m" 1e-3. Texts spelling
    infinity or not-a-number give nothing, so neither can ever reach a parameter; an overflowing
    number comes back infinite and is clamped by the caller. Never reads beyond the text. */
std::optional<float> readLeadingFloat (std::string_view text);

template <typename T>
struct ConversionSegmentFor
{
    using type = std::variant<LUTParameterValueConversion<T>, RangedParameterValueConversion<T>>;
};

template <>
struct ConversionSegmentFor<bool>
{
    using type = std::variant<LUTParameterValueConversion<bool>>;
};
} // namespace detail

/** The converter of a parameter of value type T: an ordered list of table and number segments. */
template <typename T>
class ParameterValueConversionModelForType final : public ParameterValueConversionModel
{
public:
    using Table = LUTParameterValueConversion<T>;
    /** One owned segment: a table or a number segment (flags have tables only). */
    using Segment = typename detail::ConversionSegmentFor<T>::type;
    using Segments = std::vector<Segment>;

    /** Float and int models: parsed values are clamped to the parameter's range. */
    template <typename U = T, std::enable_if_t<! std::is_same_v<U, bool>, int> = 0>
    ParameterValueConversionModelForType (const ParameterSpecConstants<T>& spec,
                                          Segments segmentsToUse,
                                          Scaling scalingForControls = Scaling::linear)
        : ParameterValueConversionModel (scalingForControls),
          valueRange { spec.minValue, spec.maxValue },
          segments (std::move (segmentsToUse))
    {
        deriveSearchOrder();
    }

    /** Bool models: the range is false..true and only table texts are read. */
    template <typename U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    explicit ParameterValueConversionModelForType (Segments segmentsToUse)
        : ParameterValueConversionModel (Scaling::linear),
          valueRange { false, true },
          segments (std::move (segmentsToUse))
    {
        deriveSearchOrder();
    }

    /** A copy converts through its source's segments: its search order holds the source's
        pointers. This is how code outside the processor writes table texts of a live parameter
        (it copies the model, takes the table from the copy's search order and calls setText).
        A copy must not be used after its source is gone. */
    ParameterValueConversionModelForType (const ParameterValueConversionModelForType&) = default;
    ParameterValueConversionModelForType& operator= (const ParameterValueConversionModelForType&) = delete;

    /** The first segment of the search order that covers the value formats it. */
    ParameterValueConversionResult convertToText (T value) const
    {
        for (const auto* segment : searchOrder)
            if (segment->range.covers (value))
                return segment->convertToText (value);
        return ParameterValueConversionResult ("value out of range");
    }

    ParameterValueConversionResult convertToText (const ParameterValue& value) const override
    {
        if (const auto* typed = std::get_if<T> (&value))
            return convertToText (*typed);
        return ParameterValueConversionResult ("invalid value type");
    }

    /** Table texts first (in search order), then, when the model has a number segment, a number. */
    std::optional<T> tryConvertFromText (std::string_view text) const
    {
        for (const auto* segment : searchOrder)
            if (const auto* table = dynamic_cast<const Table*> (segment))
                if (auto value = table->findValue (text))
                    return value;

        if constexpr (std::is_same_v<T, bool>)
            return std::nullopt;
        else
        {
            if (! hasRangedSegment)
                return std::nullopt;

            std::optional<T> number;
            if constexpr (std::is_same_v<T, int>)
                number = detail::readLeadingInt (text);
            else
                number = detail::readLeadingFloat (text);

            if (! number)
                return std::nullopt;
            return clampToRange (*number);
        }
    }

    ParameterValue convertFromText (std::string_view text, ParameterValue fallback) const override
    {
        if (const auto value = tryConvertFromText (text))
            return ParameterValue (std::in_place_type<T>, clampToRange (*value));
        return fallback;
    }

    T clampToRange (T value) const { return std::clamp (value, valueRange.min, valueRange.max); }

    ParameterValueRange<T> valueRange;
    Segments segments;
    std::vector<ParameterValueConversionSegment<T>*> searchOrder;
    bool hasRangedSegment = false;

private:
    void deriveSearchOrder()
    {
        searchOrder.reserve (segments.size());
        for (auto& segment : segments)
        {
            searchOrder.push_back (std::visit ([] (auto& s) -> ParameterValueConversionSegment<T>* { return &s; }, segment));
            hasRangedSegment = hasRangedSegment || segment.index() == 1;
        }
    }
};
} // namespace movra
