#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>

namespace zuvo::dsp
{
/** One 4-lane float register and its integer and mask companions. Lane-wise +, -, * (also with a
    broadcast scalar), comparisons and bit operations are the register's own operators; these
    helpers add what the library's vectorised code needs beyond them. */
using FloatLanes = juce::dsp::SIMDRegister<float>;
using IntLanes = juce::dsp::SIMDRegister<std::int32_t>;
using LaneMask = FloatLanes::vMaskType;

constexpr std::size_t laneCount = 4;
static_assert (FloatLanes::SIMDNumElements == laneCount, "the library's vectorised code expects four lanes");

inline FloatLanes laneBroadcast (float value) noexcept { return FloatLanes::expand (value); }

/** |x| as x - 2x on the negative lanes. */
inline FloatLanes laneAbs (FloatLanes x) noexcept
{
    const auto negative = FloatLanes::lessThan (x, FloatLanes::expand (0.0f));
    return x - ((x + x) & negative);
}

/** scalar / x, lane by lane. */
inline FloatLanes laneDivideScalar (float scalar, FloatLanes x) noexcept
{
    auto result = FloatLanes::expand (0.0f);
    for (std::size_t i = 0; i < laneCount; ++i)
        result.set (i, scalar / x.get (i));
    return result;
}

inline FloatLanes laneMax (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::max (a, b); }
inline LaneMask laneLessThan (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::lessThan (a, b); }
inline LaneMask laneEqual (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::equal (a, b); }
inline bool laneAllEqual (FloatLanes a, FloatLanes b) noexcept { return a == b; }

inline FloatLanes laneAnd (FloatLanes a, LaneMask mask) noexcept { return a & mask; }
inline FloatLanes laneAndNot (FloatLanes a, LaneMask mask) noexcept { return a & (~mask); }
inline FloatLanes laneOr (FloatLanes a, LaneMask mask) noexcept { return a | mask; }

inline FloatLanes laneSqrt (FloatLanes x) noexcept
{
    auto result = FloatLanes::expand (0.0f);
    for (std::size_t i = 0; i < laneCount; ++i)
        result.set (i, std::sqrt (x.get (i)));
    return result;
}

inline FloatLanes laneToFloat (IntLanes x) noexcept
{
    auto result = FloatLanes::expand (0.0f);
    for (std::size_t i = 0; i < laneCount; ++i)
        result.set (i, static_cast<float> (x.get (i)));
    return result;
}

/** Truncation toward zero. */
inline IntLanes laneToInt (FloatLanes x) noexcept
{
    auto result = IntLanes::expand (0);
    for (std::size_t i = 0; i < laneCount; ++i)
        result.set (i, static_cast<std::int32_t> (x.get (i)));
    return result;
}

/** (l0 + l2) + (l1 + l3). */
inline float laneHorizontalSum (FloatLanes x) noexcept
{
    return (x.get (0) + x.get (2)) + (x.get (1) + x.get (3));
}

inline FloatLanes laneReplace (FloatLanes x, std::size_t lane, float value) noexcept
{
    x.set (lane, value);
    return x;
}
} // namespace zuvo::dsp
