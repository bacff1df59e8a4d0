/*
 * Converts between values and normalised positions along a plot axis or a level meter. An axis is
 * built from a range, a scale and a base; its constructor turns them into a pair of functions that
 * undo each other. The with... methods change nothing in place but pass altered settings through
 * that constructor, which derives the functions afresh unless the scale is custom. The two meter
 * functions stand apart and need no axis.
 */
namespace zuvo
{
namespace
{
    Axis::Function linearToValue (float start, float end)
    {
        return [start, end] (float p) { return start + (end - start) * p; };
    }

    Axis::Function linearToPosition (float start, float end)
    {
        // Needs start and end to differ, as their difference is the divisor.
        return [start, end] (float v) { return (v - start) / (end - start); };
    }
} // namespace

Axis::Axis (Function positionToValue, Function valueToPosition, bool inverted, float axisBase, Scale axisScale, const Range& axisRange)
    : invertedFlag (inverted),
      scale (axisScale),
      positionToValueFunction (std::move (positionToValue)),
      valueToPositionFunction (std::move (valueToPosition)),
      range (axisRange),
      base (axisBase),
      identity (axisScale == linear && axisRange.getStart() == 0.0f && axisRange.getEnd() == 1.0f)
{
    // Runs last because it reads the range, scale and base members. The functions passed in
    // survive only for the custom scale.
    generateMappings();
}

Axis::Axis (const Range& axisRange, Scale axisScale, bool inverted, float axisBase)
    : Axis ({}, {}, inverted, axisBase, axisScale, axisRange)
{
}

Axis::Axis (float axisBase)
    : Axis ({}, {}, false, axisBase, linear, Range { 0.0f, 1.0f })
{
}

void Axis::generateMappings()
{
    const float start = range.getStart();
    const float end = range.getEnd();
    const float b = base;

    // Each mapping holds copies of the numbers it needs, so an axis never refers to another object.
    // The value-to-position function is assigned last.
    switch (scale)
    {
        case linear:
            positionToValueFunction = linearToValue (start, end);
            valueToPositionFunction = linearToPosition (start, end);
            break;

        case logarithmic:
            // The logarithm of zero does not exist, so a range from zero is shifted by one: with
            // end 99, l is 2 and position 0.5 gives 10 - 1 = 9. From position 1 on, end is
            // returned exactly, free of rounding error.
            if (start == 0.0f)
            {
                const float l = log10f (end + 1.0f);
                positionToValueFunction = [end, l] (float p) { return p >= 1.0f ? end : powf (10.0f, p * l) - 1.0f; };
                valueToPositionFunction = [l] (float v) { return log10f (std::max (v, 0.0f) + 1.0f) / l; };
            }
            else
            {
                // Equal steps multiply the value equally: from 20 to 20000, s is 3 and position
                // 1/3 gives 200. Both ends must be positive.
                const float a = log10f (start);
                const float s = log10f (end) - a;
                const float reciprocal = 1.0f / s;
                positionToValueFunction = [end, a, s] (float p) { return p >= 1.0f ? end : powf (10.0f, p * s + a); };
                valueToPositionFunction = [a, reciprocal] (float v) { return (log10f (std::max (v, 1.0f)) - a) * reciprocal; };
            }
            break;

        case exponential:
        {
            // Rises fast, then flattens. With base 10 on 0 to 1, position 0.5 gives log10 (5.5),
            // about 0.74. The base must be positive and not 1.
            const float logBase = log10f (b);
            positionToValueFunction = [start, end, b, logBase] (float p) { return start + (end - start) * log10f (1.0f + (b - 1.0f) * p) / logBase; };
            valueToPositionFunction = [start, end, b] (float v) { return (powf (b, (v - start) / (end - start)) - 1.0f) / (b - 1.0f); };
            break;
        }

        case inverseExponential:
        {
            // The exponential curve turned by half a circle: slow first, then steep. Base 10 on 0
            // to 1 gives about 0.26 at position 0.5, which is 1 - 0.74.
            const float logBase = log10f (b);
            positionToValueFunction = [start, end, b, logBase] (float p) { return start - (end - start) * log10f (1.0f - (b - 1.0f) * p / b) / logBase; };
            valueToPositionFunction = [start, end, b] (float v) { return (1.0f - powf (b, -(v - start) / (end - start))) * b / (b - 1.0f); };
            break;
        }

        case hyperbolic:
        {
            // m scales the curve so that start lands on 0 and end on 1.
            const float m = 1.0f / (1.0f - 1.0f / ((1.0f / b - start + end) * b));
            // With base 1 on 0 to 1, m is 2 and position 0.5 gives 1 / 0.75 - 1, about 0.33. Base
            // and range length must not be zero.
            positionToValueFunction = [start, b, m] (float p) { return 1.0f / ((1.0f - p / m) * b) - (1.0f / b - start); };
            valueToPositionFunction = [start, b, m] (float v) { return m - m / ((v - start + 1.0f / b) * b); };
            break;
        }

        case inverseHyperbolic:
        {
            // Same m as the hyperbolic case, but measured back from end: base 1 on 0 to 1 gives 2
            // - 2 / 1.5, about 0.67, at position 0.5.
            const float m = 1.0f / (1.0f - 1.0f / ((1.0f / b - start + end) * b));
            positionToValueFunction = [end, b, m] (float p) { return (1.0f / b + end) - m / ((m + p - 1.0f) * b); };
            valueToPositionFunction = [end, b, m] (float v) { return 1.0f - (m - m / ((1.0f / b + end - v) * b)); };
            break;
        }

        case power:
            // Base 2 on 0 to 100 gives 25 at position 0.5, and the root leads back from 25 to 0.5.
            positionToValueFunction = [start, end, b] (float p) { return start + (end - start) * powf (p, b); };
            valueToPositionFunction = [start, end, b] (float v) { return powf ((v - start) / (end - start), 1.0f / b); };
            break;

        // Keeps the functions given to the constructor.
        case custom:
        default:
            break;
    }
}

Axis Axis::inverted() const
{
    return { positionToValueFunction, valueToPositionFunction, true, base, scale, range };
}

std::vector<float> Axis::createSlope (size_t n) const
{
    std::vector<float> slope (n);
    // The samples include both ends: n = 5 steps by 0.25. The divisor requires n of at least 2; n
    // = 0 returns an empty vector.
    for (size_t i = 0; i < n; ++i)
        slope[i] = positionToValue ((float) i / (float) (n - 1));
    return slope;
}

Axis Axis::withRange (const Range& newRange) const
{
    // A custom axis keeps its functions here, so its mapping does not follow the new range.
    return { positionToValueFunction, valueToPositionFunction, invertedFlag, base, scale, newRange };
}

Axis Axis::withBase (float newBase) const
{
    return { positionToValueFunction, valueToPositionFunction, invertedFlag, newBase, scale, range };
}

Axis Axis::withScale (Scale newScale) const
{
    return { positionToValueFunction, valueToPositionFunction, invertedFlag, base, newScale, range };
}

Axis Axis::withEndScaledBy (float factor) const
{
    const float end = range.getEnd() * factor;
    // A start above the new end is pulled down to it: 5 to 20 scaled by 0.1 becomes 2 to 2.
    return withRange (Range (std::min (range.getStart(), end), end));
}

Axis Axis::withStartScaledBy (float factor) const
{
    const float start = range.getStart() * factor;
    // Here the end gives way: 10 to 100 with factor 20 becomes 200 to 200.
    return withRange (Range (start, std::max (range.getEnd(), start)));
}

Axis Axis::withRangeDividedBy (float divisor) const
{
    const float start = range.getStart() / divisor;
    return withRange (Range (start, std::max (range.getEnd() / divisor, start)));
}

Axis Axis::withRangeOffsetBy (float offset) const
{
    const float start = range.getStart() + offset;
    return withRange (Range (start, std::max (range.getEnd() + offset, start)));
}

float Axis::proportionToPosition (float proportion) const
{
    // A proportion is a linear share of the value range, whatever the scale. On a non-inverted
    // logarithmic axis from 20 to 20000, 0.5 means the value 10010, at position 0.9 or so.
    return valueToPosition (range.getStart() + range.getLength() * proportion);
}

float Axis::positionToProportion (float position) const
{
    return (positionToValue (position) - range.getStart()) / range.getLength();
}

float meterLevelToPosition (float levelDb) noexcept
{
    if (levelDb >= 0.0f)
        return 0.0f;

    if (std::isnan (levelDb)) // reads as silence: the bottom of the meter
        return 1.0f;

    // Silence (-inf) and absurd levels would overflow the segment index; a billion decibels of
    // headroom is far below anything drawn.
    const float v = std::max (levelDb, -1.0e9f);
    // Each third of the meter spans twice the decibels of the one before: 0 to -12, -12 to -36,
    // -36 to -84. n counts started steps of 12 dB and k, its highest set bit, is the segment: -30
    // gives n = 3, k = 1.
    const auto n = (long long) std::ceil (v / -12.0f);
    int k = 0;
    while ((n >> (k + 1)) != 0)
        ++k;
    const float e = (float) (1LL << k);
    // Segment k starts at 12 x (e - 1) dB below zero and is 12 x e long: -24 dB gives 1/3 + 12 /
    // 72 = 0.5. Levels under -84 land beyond 1.
    return (float) k / 3.0f + (-v - 12.0f * (e - 1.0f)) / (36.0f * e);
}

float meterPositionToLevel (float position) noexcept
{
    // Written as a negation so that NaN also returns 0 dB.
    if (! (position > 0.0f))
        return 0.0f;

    // The inverse finds its segment from the position's third: 0.5 gives k = 1, e = 2 and -(12 +
    // 12) = -24 dB. Past segment 60 the last slope simply continues.
    const int k = std::min ((int) std::floor (position * 3.0f), 60);
    const float e = std::ldexp (1.0f, k);
    return -(12.0f * (e - 1.0f) + (position - (float) k / 3.0f) * 36.0f * e);
}
} // namespace zuvo
