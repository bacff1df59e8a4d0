#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** Maps a value (a frequency, a level, a normalised parameter) to a position 0 .. 1 along one
    direction of a plot, and back.

    An axis is an immutable value: the built-in scales generate both mappings from the range and
    the base when the axis is built and keep their own copies of those numbers, so copies are
    independent and a plot can map through its axis on the drawing thread without touching any
    other object. Changing the range or the scale means building a new axis with one of the
    `with` members and assigning it. */
class Axis
{
public:
    enum Scale : int
    {
        linear = 0,
        logarithmic = 1,
        exponential = 2,
        inverseExponential = 3,
        hyperbolic = 4,
        inverseHyperbolic = 5,
        custom = 6,
        power = 7
    };

    using Function = std::function<float (float)>;

    using Range = juce::Range<float>;

    /** The general form. For every built-in scale (all but custom, including unknown values above
        custom, which behave like custom) the given functions are replaced by the generated ones. */
    Axis (Function positionToValue, Function valueToPosition, bool inverted, float base, Scale scale, const Range& range);

    /** A built-in scale over the range. */
    Axis (const Range& range, Scale scale, bool inverted = false, float base = 10.0f);

    /** The identity axis (linear over 0 .. 1) with the given base. */
    explicit Axis (float base = 10.0f);

    /** A custom axis over 0 .. 1 whose mappings are the conversions of a normalisable range
        (anything with convertFrom0to1 and convertTo0to1, such as juce::NormalisableRange<float>).
        The flag is accepted for symmetry with the other forms; such an axis is never inverted. */
    template <typename NormalisableRange>
    Axis (const NormalisableRange& normalisable, bool /*unused*/)
        : Axis ([normalisable] (float p) { return (float) normalisable.convertFrom0to1 (p); },
                [normalisable] (float v) { return (float) normalisable.convertTo0to1 (v); },
                false, 10.0f, custom, Range { 0.0f, 1.0f })
    {
    }

    float valueToPosition (float value) const
    {
        const float p = identity ? value : valueToPositionFunction (value);
        return invertedFlag ? 1.0f - p : p;
    }

    float positionToValue (float position) const
    {
        const float q = invertedFlag ? 1.0f - position : position;
        return identity ? q : positionToValueFunction (q);
    }

    /** An inverted copy; an inverted axis stays inverted. */
    Axis inverted() const;

    /** n values from position 0 to 1 (n >= 2). */
    std::vector<float> createSlope (size_t n) const;

    template <typename Values>
    std::vector<float> createPositionsFromValues (const Values& values) const
    {
        std::vector<float> positions;
        positions.reserve ((size_t) values.size());
        for (const auto value : values)
            positions.push_back (valueToPosition ((float) value));
        return positions;
    }

    Axis withRange (const Range& newRange) const;
    Axis withBase (float newBase) const;
    Axis withScale (Scale newScale) const;
    Axis withEndScaledBy (float factor) const;
    Axis withStartScaledBy (float factor) const;
    Axis withRangeDividedBy (float divisor) const;
    Axis withRangeOffsetBy (float offset) const;

    float proportionToPosition (float proportion) const;
    float positionToProportion (float position) const;

    bool isInverted() const noexcept { return invertedFlag; }
    Scale getScale() const noexcept { return scale; }
    const Range& getRange() const noexcept { return range; }
    float getBase() const noexcept { return base; }
    bool isIdentity() const noexcept { return identity; }

private:
    void generateMappings();

    bool invertedFlag = false;
    Scale scale = linear;
    Function positionToValueFunction;
    Function valueToPositionFunction;
    Range range { 0.0f, 1.0f };
    float base = 10.0f;
    bool identity = true;
};

/** The meter's level-to-position mapping: 0 dB at 0, -12 dB at 1/3, -36 dB at 2/3, -84 dB at 1,
    each further third spanning twice the decibels of the one before. */
float meterLevelToPosition (float levelDb) noexcept;

/** Its inverse, level in dB of a meter position (positions at or below 0 give 0 dB). */
float meterPositionToLevel (float position) noexcept;

/** The spectrum's horizontal axis: 20 Hz to 20 kHz, a third per decade. */
inline const Axis frequencyAxis { Axis::Range { 20.0f, 20000.0f }, Axis::logarithmic, false, 10.0f };

/** The spectrum's vertical axis: 0 dB at the top, -60 dB at the bottom. */
inline const Axis levelAxis { Axis::Range { -60.0f, 0.0f }, Axis::linear, true, 10.0f };

/** The level meter's vertical axis (levels in dB in, positions out). */
inline const Axis meterAxis { [] (float p) { return meterPositionToLevel (p); },
                              [] (float v) { return meterLevelToPosition (v); },
                              false, 10.0f, Axis::custom, Axis::Range { 0.0f, 1.0f } };
} // namespace zuvo
