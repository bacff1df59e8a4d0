/*
 * Converts band values to and from a juce::var array and reads whole numbers back from stored
 * vars.
 */
#include "BandVector.h"

#include <cmath>

bool readBandList (const juce::var& list, BandVector& out)
{
    const auto* values = list.getArray();
    if (values == nullptr || values->size() != (int) numAnalysisBands)
        return false;

    BandVector result;
    for (size_t band = 0; band < numAnalysisBands; ++band)
    {
        const auto& value = values->getReference ((int) band);
        // Strings and bools would convert to numbers silently, so the type is checked first.
        if (! (value.isDouble() || value.isInt() || value.isInt64()))
            return false;
        const auto number = (double) value;
        if (! std::isfinite (number))
            return false;
        result[band] = (float) number;
    }
    // Written only after every entry has passed, so a refused list leaves out untouched.
    out = result;
    return true;
}

juce::var bandListToVar (const BandVector& values)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) values.size());
    for (auto value : values)
        list.add ((double) value);
    return list;
}

int64_t readStoredWholeNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return (int64_t) (juce::int64) value;

    if (value.isDouble())
    {
        const auto number = (double) value;
        constexpr double limit = 4.611686018427387904e18; // 2^62
        // Casting a double beyond the range of int64_t is undefined, hence the limit; fractions
        // are cut towards zero, so 7.9 gives 7.
        if (std::isfinite (number) && std::abs (number) < limit)
            return (int64_t) number;
    }
    return -1;
}
