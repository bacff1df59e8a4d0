#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** Uniform random values in [0, 1) through a one-pole low-pass: a smoothing factor of 0 gives
    plain uniform values, one close to 1 a slow drift around 0.5. The filter keeps the unscaled
    value, so the ranged forms can be mixed on one object. Not thread-safe. */
class SmoothedRandom
{
public:
    /** smoothingFactor is the weight of the previous value, clamped to 0..1. */
    SmoothedRandom (float smoothingFactor, juce::int64 seed);
    /** Seeded from the system's random source. */
    explicit SmoothedRandom (float smoothingFactor);

    float next();
    float next (float minimum, float maximum);
    float next (juce::Range<float> range);

    float getSmoothingFactor() const noexcept { return smoothing; }

private:
    juce::Random generator;
    float smoothing;
    float last = 0.0f;
};
} // namespace zuvo
