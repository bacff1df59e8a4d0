/*
 * Smooths a list of values with separate coefficients for rising and falling, and can let the
 * outputs drift toward a limit when no new input should count. The peak-hold variant runs the same
 * smoothing but sets one coefficient to 0 after an output moves outward, which freezes the return
 * movement for a number of calls. One counter serves all elements, so a rise in one holds them
 * all.
 */
#include "DataSmoother.h"

#include <algorithm>

namespace zuvo
{
DataSmoother::DataSmoother (float rise, float fall, float limitValue, float stepValue) noexcept
    : limit (limitValue), step (stepValue), riseCoefficient (rise), fallCoefficient (fall), inverted (stepValue < 0.0f)
{
}

DataSmoother::DataSmoother (const DataSmootherSettings& settings) noexcept
    : DataSmoother (settings.rise, settings.fall, settings.limit, settings.step)
{
}

void DataSmoother::processValue (float value, bool decay)
{
    process (VectorViewBase<const float> (&value, 1), decay);
}

void DataSmoother::process (VectorViewBase<const float> input, bool decay)
{
    // A change of length discards the history and starts every element from the first input value.
    if (input.size() != size)
        reset (static_cast<std::size_t> (input.size()), input.empty() ? 0.0f : input[0]);

    if (! decay)
    {
        smoothTowards (input.data());
        return;
    }

    // Input values are ignored on a decay call. With limit 0 and step 0.1, an output of 0.25 gets
    // the target 0.15; a fall coefficient of 0.5 then moves it to 0.2. A negative step moves
    // outputs up to the limit instead.
    for (auto& o : outputs)
    {
        if (! inverted && o > limit)
            o = std::max (limit, o - step);
        else if (inverted && o < limit)
            o = std::min (limit, o - step);
    }
    smoothTowards (outputs.data());
}

void DataSmoother::smoothTowards (const float* targets) noexcept
{
    for (std::size_t i = 0; i < size; ++i)
    {
        auto& e = elements[i];
        // The target is read before the output is written, because a decay call passes the outputs
        // themselves as targets.
        const float x = targets[i];
        const float c = x >= e.state ? e.rise : e.fall; // an unordered comparison counts as below
        // From 0 toward 1 with c = 0.25 the state goes 0.25, then 0.4375; c = 1 jumps and c = 0
        // freezes.
        e.state = (1.0f - c) * e.state + c * x;
        outputs[i] = e.state;
    }
}

void DataSmoother::setRiseCoefficient (float coefficient)
{
    if (coefficient == riseCoefficient)
        return;
    riseCoefficient = coefficient;
    for (auto& e : elements)
        e.rise = coefficient;
}

void DataSmoother::setFallCoefficient (float coefficient)
{
    if (coefficient == fallCoefficient)
        return;
    fallCoefficient = coefficient;
    for (auto& e : elements)
        e.fall = coefficient;
}

void DataSmoother::reset (std::size_t newSize, float value)
{
    size = newSize;
    outputs.assign (newSize, value);
    elements.assign (newSize, Element { riseCoefficient, fallCoefficient, value });
}

//==================================================================================================
PeakHold::PeakHold (float rise, float fall, float limitValue, float stepValue, std::size_t holdCalls) noexcept
    : DataSmoother (rise, fall, limitValue, stepValue), holdLength (holdCalls), holdCounter (holdCalls)
{
}

PeakHold::PeakHold (const DataSmootherSettings& settings, std::size_t holdCalls) noexcept
    : PeakHold (settings.rise, settings.fall, settings.limit, settings.step, holdCalls)
{
}

void PeakHold::setHoldCoefficients (float value) noexcept
{
    for (auto& e : elements)
        (inverted ? e.rise : e.fall) = value;
}

void PeakHold::process (VectorViewBase<const float> input, bool decay)
{
    if (holdCounter > 0)
        --holdCounter;

    // Once the hold has run out (also for a hold length of 0, which would otherwise freeze the
    // outputs for good) or on a decay call, the stored coefficient is back in every element.
    if (holdCounter == 0 || decay)
        setHoldCoefficients (storedHoldCoefficient());

    DataSmoother::process (input, decay);

    if (previousOutputs.size() != size)
        previousOutputs.assign (size, limit);

    bool anyRose = false;
    for (std::size_t i = 0; i < size; ++i)
    {
        const float o = outputs[i];
        anyRose = anyRose || (inverted ? o < previousOutputs[i] : o > previousOutputs[i]);
        previousOutputs[i] = o;
    }

    if (anyRose)
    {
        // With a hold length of 3, the next two calls count down to 1 with the outputs held; the
        // third reaches 0 and lets them fall.
        holdCounter = holdLength;
        setHoldCoefficients (0.0f);
    }
}

void PeakHold::setRiseCoefficient (float coefficient)
{
    riseCoefficient = coefficient;
}

void PeakHold::setFallCoefficient (float coefficient)
{
    // Writing the elements here, as the base class does, could end a running hold early.
    fallCoefficient = coefficient;
}

void PeakHold::reset (std::size_t newSize, float value)
{
    DataSmoother::reset (newSize, value);
    holdCounter = holdLength;
    previousOutputs.assign (newSize, limit);
    // This comes after the base reset, which fills the elements with the stored coefficients.
    setHoldCoefficients (0.0f);
}

void PeakHold::setHoldLength (std::size_t calls) noexcept
{
    holdLength = calls;
    // A shorter length cuts a running hold; a longer one applies from the next rise or reset.
    holdCounter = std::min (holdCounter, calls);
}
} // namespace zuvo
