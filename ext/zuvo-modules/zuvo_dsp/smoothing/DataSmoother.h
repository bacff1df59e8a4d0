#pragma once

#include "../containers/Vector.h"

#include <cstdint>
#include <vector>

namespace zuvo
{
struct DataSmootherSettings
{
    float rise;
    float fall;
    float limit;
    float step;
};

/** One-pole smoothing of a vector of values, with separate weights for new values at or above
    the state (rise) and below it (fall). A weight of 1 follows the input at once, 0 never moves.

    A decay call ignores the input: it first moves every output toward `limit` by `step` (upward
    when the step is negative, the "inverted" direction), then smooths toward those values.

    One thread at a time, no lock. Allocation-free once sized: a call with a new input size
    re-initialises (and allocates), so keep the size constant in steady state. */
class DataSmoother
{
public:
    DataSmoother (float rise, float fall, float limit, float step) noexcept;
    explicit DataSmoother (const DataSmootherSettings& settings) noexcept;
    virtual ~DataSmoother() = default;

    /** Wraps the value in a one-element view and calls process. */
    virtual void processValue (float value, bool decay = false);

    /** Smooths the input; the results are in getOutputs(). */
    virtual void process (VectorViewBase<const float> input, bool decay = false);

    /** Stores the coefficient and writes it into every element, when it differs from the stored
        one (a NaN always differs). */
    virtual void setRiseCoefficient (float coefficient);
    virtual void setFallCoefficient (float coefficient);

    /** `size` elements whose outputs and states are `value`, with the current coefficients. */
    virtual void reset (std::size_t size, float value);

    template <typename Container>
    void process (const Container& input, bool decay = false)
    {
        process (VectorViewBase<const float> (input.data(), static_cast<std::uint64_t> (input.size())), decay);
    }

    const std::vector<float>& getOutputs() const noexcept { return outputs; }
    std::size_t getSize() const noexcept { return size; }
    bool isInverted() const noexcept { return inverted; }
    float getRiseCoefficient() const noexcept { return riseCoefficient; }
    float getFallCoefficient() const noexcept { return fallCoefficient; }
    float getLimit() const noexcept { return limit; }

protected:
    struct Element
    {
        float rise;
        float fall;
        float state;
    };

    /** The shared smoothing step over the elements, toward `targets`. */
    void smoothTowards (const float* targets) noexcept;

    std::vector<Element> elements;
    float limit;
    float step;
    float riseCoefficient;
    float fallCoefficient;
    std::vector<float> outputs;
    std::size_t size = 0;
    bool inverted;
};

/** A smoother whose falling side (rising side when inverted) freezes for `holdLength` calls after
    any output rose (fell, when inverted). A decay call lifts the hold at once. */
class PeakHold : public DataSmoother
{
public:
    PeakHold (float rise, float fall, float limit, float step, std::size_t holdCalls) noexcept;
    PeakHold (const DataSmootherSettings& settings, std::size_t holdCalls) noexcept;

    void process (VectorViewBase<const float> input, bool decay = false) override;
    using DataSmoother::process;

    /** Store the coefficient only; the hold logic writes the elements. */
    void setRiseCoefficient (float coefficient) override;
    void setFallCoefficient (float coefficient) override;

    /** The base reset, then a full hold: a freshly reset peak hold does not fall during its first
        holdLength calls. */
    void reset (std::size_t size, float value) override;

    void setHoldLength (std::size_t calls) noexcept;
    std::size_t getHoldLength() const noexcept { return holdLength; }
    std::size_t getHoldCounter() const noexcept { return holdCounter; }

private:
    void setHoldCoefficients (float value) noexcept;
    float storedHoldCoefficient() const noexcept { return inverted ? riseCoefficient : fallCoefficient; }

    std::size_t holdLength;
    std::size_t holdCounter;
    std::vector<float> previousOutputs;
};

/** The single-value form: weight `rise` for values at or above the state, `fall` below. */
struct AsymmetricSmoothedValue
{
    AsymmetricSmoothedValue (float riseWeight, float fallWeight, float initialState) noexcept
        : rise (riseWeight), fall (fallWeight), state (initialState)
    {
    }

    float process (float x) noexcept
    {
        const float c = x >= state ? rise : fall;
        state = (1.0f - c) * state + c * x;
        return state;
    }

    float rise;
    float fall;
    float state;
};
} // namespace zuvo
