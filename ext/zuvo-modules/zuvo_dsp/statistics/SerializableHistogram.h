#pragma once

#include <zuvo_utilities/serialization/Serializable.h>

#include <cstdint>
#include <vector>

namespace zuvo
{
/** A value histogram that stores itself as a var array. Bins are a / 2^k wide and every value
    is counted in the k bins that end at its own bin, which smooths the counts; quantiles are read
    from the bottom or from the top. Not synchronised: one thread at a time. */
class SerializableHistogram : public Serializable
{
public:
    /** Bins of baseBinWidth / 2^subdivision covering 0 ... valueRange. Allocates. */
    SerializableHistogram (float baseBinWidth, std::int32_t subdivision, float valueRange);

    SerializableHistogram& operator= (const SerializableHistogram& other);

    void addValue (float x) noexcept;
    void setAllValues (const float* values, int count) noexcept;
    void clear() noexcept;

    /** Removes the counts of the bin of x and of every bin above it. A value below the first
        bin clears the whole histogram. */
    void clearFrom (float x) noexcept;

    /** One bin value per ascending fraction; `out` grows to the number of fractions when it is
        shorter (allocates then). Fractions never reached keep out's previous content. */
    void getQuantiles (const std::vector<float>& fractions, bool fromTop, std::vector<float>& out) const;
    std::vector<float> getQuantiles (const std::vector<float>& fractions, bool fromTop) const;
    float getQuantile (float fraction, bool fromTop);

    const std::vector<float>& getCounts() const noexcept { return counts; }
    const std::vector<float>& getBinValues() const noexcept { return binValues; }
    float getTotal() const noexcept { return total; }
    float getBinWidth() const noexcept { return binWidth; }
    std::int32_t getNumBins() const noexcept { return numBins; }

private:
    void registerMembers();

    float baseBinWidth;
    float valueRange;
    std::int32_t subdivision;
    float binWidth;
    std::int32_t numBins;
    std::vector<float> counts;
    std::vector<float> binValues;
    float total = 0.0f;
    std::vector<float> queryInput { 0.0f };
    std::vector<float> queryOutput { 0.0f };
};
} // namespace zuvo
