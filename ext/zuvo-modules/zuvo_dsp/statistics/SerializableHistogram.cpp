/*
 * Counts values into narrow overlapping bins and reads quantiles back by walking the running sum
 * of the counts. The constructor fixes the layout, addValue raises several neighbouring bins for
 * one value, and total grows by one per raised bin, so it is the sum of the counts and not the
 * number of values. Quantile thresholds are fractions of that total, so whatever changes counts
 * must change total with it.
 */
#include "SerializableHistogram.h"

#include <algorithm>
#include <cmath>

namespace zuvo
{
// With base 1, power 2 and range 10 the bins are 0.25 wide and there are 40 of them. numBins is
// computed from binWidth, so binWidth has to stay declared before it.
SerializableHistogram::SerializableHistogram (float base, std::int32_t power, float range)
    : baseBinWidth (base),
      valueRange (range),
      subdivision (power),
      binWidth (base / std::ldexp (1.0f, power)),
      numBins (static_cast<std::int32_t> (std::nearbyint (range / binWidth)))
{
    counts.assign (static_cast<std::size_t> (std::max (0, numBins)), 0.0f);
    binValues.resize (counts.size());
    for (std::size_t i = 0; i < binValues.size(); ++i)
        binValues[i] = static_cast<float> (i) * binWidth + base / 2.0f;
    registerMembers();
}

SerializableHistogram& SerializableHistogram::operator= (const SerializableHistogram& other)
{
    if (this != &other)
    {
        counts = other.counts;
        binValues = other.binValues;
        total = other.total;
        registerMembers();
    }
    return *this;
}

void SerializableHistogram::registerMembers()
{
    // Starting from an empty list lets operator= call this again without registering the members
    // twice.
    clearMembers();
    addMember (baseBinWidth);
    addMember (valueRange);
    addMember (subdivision);
    addMember (binWidth);
    addMember (numBins);
    addMember (counts);
    addMember (binValues);
    addMember (total);
}

void SerializableHistogram::addValue (float x) noexcept
{
    if (numBins <= 0 || std::isnan (x))
        return;

    // Clamp before converting, so a huge or infinite value cannot overflow the bin index.
    const double j = std::clamp (std::floor (static_cast<double> (x) / binWidth), -1.0e9, 1.0e9);
    const auto bin = static_cast<std::int64_t> (j);
    const std::int64_t last = std::min<std::int64_t> (bin, numBins - 1);
    // With bins 0.25 wide and subdivision 2, x = 0.6 falls in bin 2 and raises bins 1 and 2,
    // adding 2 to total. Of 40 bins, a value far above the range raises just bin 39, while a
    // negative one leaves last below first and counts nothing.
    const std::int64_t first = std::clamp<std::int64_t> (bin - subdivision + 1, 0, numBins - 1);

    for (std::int64_t i = first; i <= last; ++i)
    {
        counts[static_cast<std::size_t> (i)] += 1.0f;
        total += 1.0f;
    }
}

void SerializableHistogram::setAllValues (const float* values, int count) noexcept
{
    clear();
    for (int i = 0; i < count; ++i)
        addValue (values[i]);
}

void SerializableHistogram::clear() noexcept
{
    std::fill (counts.begin(), counts.end(), 0.0f);
    total = 0.0f;
}

void SerializableHistogram::clearFrom (float x) noexcept
{
    const double j = std::nearbyint (std::clamp (static_cast<double> (x) / binWidth, -1.0e9, 1.0e9));
    for (auto i = static_cast<std::int64_t> (std::max (0.0, j)); i < numBins; ++i)
    {
        total -= counts[static_cast<std::size_t> (i)];
        counts[static_cast<std::size_t> (i)] = 0.0f;
    }
}

void SerializableHistogram::getQuantiles (const std::vector<float>& fractions, bool fromTop, std::vector<float>& out) const
{
    if (out.size() < fractions.size())
        out.resize (fractions.size());
    if (fractions.empty())
        return;

    // One pass serves the whole list because sum carries on from one fraction to the next, hence
    // the ascending order. Counts 1, 3, 4 with fractions 0.25 and 0.75 give thresholds 2 and 6,
    // met at bins 1 and 2. Each bin answers at most one fraction.
    float threshold = total * fractions[0];
    float sum = 0.0f;
    std::size_t next = 0;

    for (std::int32_t step = 0; step < numBins && next < fractions.size(); ++step)
    {
        const auto bin = static_cast<std::size_t> (fromTop ? numBins - 1 - step : step);
        sum += counts[bin];
        if (sum >= threshold)
        {
            out[next++] = binValues[bin];
            if (next < fractions.size())
                threshold = total * fractions[next];
        }
    }
}

std::vector<float> SerializableHistogram::getQuantiles (const std::vector<float>& fractions, bool fromTop) const
{
    // Starting from zeros makes a fraction that is not reached read as 0 here.
    std::vector<float> out (fractions.size(), 0.0f);
    getQuantiles (fractions, fromTop, out);
    return out;
}

float SerializableHistogram::getQuantile (float fraction, bool fromTop)
{
    // Both one-element buffers are members, so a query needs no allocation.
    queryInput[0] = fraction;
    getQuantiles (queryInput, fromTop, queryOutput);
    return queryOutput[0];
}
} // namespace zuvo
