#include "SmoothedRandom.h"

namespace zuvo
{
SmoothedRandom::SmoothedRandom (float smoothingFactor, juce::int64 seed)
    : generator (seed),
      // A weight above 1 would make the filter diverge, one below 0 make it ring.
      smoothing (juce::jlimit (0.0f, 1.0f, smoothingFactor))
{
}

SmoothedRandom::SmoothedRandom (float smoothingFactor)
    : SmoothedRandom (smoothingFactor, juce::Random::getSystemRandom().nextInt64())
{
}

float SmoothedRandom::next()
{
    const auto r = generator.nextFloat();
    last = (1.0f - smoothing) * r + smoothing * last;
    return last;
}

float SmoothedRandom::next (float minimum, float maximum)
{
    const auto y = next();
    return minimum + (maximum - minimum) * y;
}

float SmoothedRandom::next (juce::Range<float> range)
{
    return next (range.getStart(), range.getEnd());
}
} // namespace zuvo
