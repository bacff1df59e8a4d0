#pragma once

#include "ParameterValueConversionResult.h"

#include <string>
#include <utility>

namespace movra
{
/** A closed value range, both ends included. */
template <typename T>
struct ParameterValueRange
{
    T min;
    T max;

    /** False for a not-a-number, which no range covers. */
    bool covers (T value) const { return min <= value && value <= max; }
};

/** One piece of a conversion model: it formats the values of its range. Segments live by value
    inside their model and are reached through base pointers, but never deleted through one. */
template <typename T>
class ParameterValueConversionSegment
{
public:
    virtual ParameterValueConversionResult convertToText (T value) const = 0;

    ParameterValueRange<T> range;
    std::string errorText;

protected:
    ParameterValueConversionSegment (ParameterValueRange<T> rangeToCover, std::string textOnError)
        : range (rangeToCover), errorText (std::move (textOnError))
    {
    }

    ParameterValueConversionSegment (const ParameterValueConversionSegment&) = default;
    ParameterValueConversionSegment& operator= (const ParameterValueConversionSegment&) = default;
    ~ParameterValueConversionSegment() = default;
};
} // namespace movra
