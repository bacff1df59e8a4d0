#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

/*  Logarithm, power, exponential, floor and ceiling of single-precision values without the
    platform maths library, so tables and layouts can be computed at compile time. The band layout
    of the analyzer depends on these exact step-by-step float results (the linear and logarithmic
    band counts must come out as 69 and 262), so they are deliberately not replaced by <cmath>.
*/
namespace zuvo::detail
{
template <typename T>
constexpr T maths_epsilon() noexcept
{
    return std::numeric_limits<T>::epsilon();
}

template <typename T>
constexpr bool maths_isNaN (T x) noexcept
{
    return x != x;
}

template <typename T>
constexpr T maths_abs (T x) noexcept
{
    return x < T (0) ? -x : x;
}

/** ln n for n = 2 ... 10; 0 for any other n. */
constexpr double logOfSmallInteger (std::int64_t n) noexcept
{
    switch (n)
    {
        case 2:  return 0.6931471805599453;
        case 3:  return 1.0986122886681098;
        case 4:  return 1.3862943611198906;
        case 5:  return 1.6094379124341003;
        case 6:  return 1.791759469228055;
        case 7:  return 1.9459101490553132;
        case 8:  return 2.0794415416798357;
        case 9:  return 2.1972245773362196;
        case 10: return 2.302585092994046;
        default: return 0.0;
    }
}

constexpr double eulersNumber = 2.718281828459045;
constexpr double ln2 = 0.6931471805599453;

template <typename T>
constexpr T ln10() noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return 2.3025851f;
    else
        return 2.302585092994046;
}

/** Continued fraction of the logarithm: depth d of the expansion of ln((1 + y) / (1 - y)), q = y^2. */
template <typename T>
constexpr T logContinuedFraction (T q, int d) noexcept
{
    if (d > 24)
        return T (2 * d - 1);
    return T (2 * d - 1) - T (d * d) * q / logContinuedFraction (q, d + 1);
}

/** ln r for r near 1 through the continued fraction. */
template <typename T>
constexpr T logNearOne (T r) noexcept
{
    const T y = (r - T (1)) / (r + T (1));
    const T q = y * y;
    return T (2) * y / (T (1) - q / logContinuedFraction (q, 2));
}

/** Natural logarithm (float, or the double twin with 2^-52 thresholds). */
template <typename T>
constexpr T constexprLog (T x) noexcept
{
    if (maths_isNaN (x) || x < T (0))
        return std::numeric_limits<T>::quiet_NaN();
    if (x < maths_epsilon<T>())
        return -std::numeric_limits<T>::infinity();
    if (x - T (1) == T (0) || maths_abs (x - T (1)) < maths_epsilon<T>())
        return T (0);
    if (x == std::numeric_limits<T>::infinity())
        return std::numeric_limits<T>::infinity();
    if (x >= T (0.5) && x <= T (1.5))
        return logNearOne (x);

    // Range reduction by decades: x = m * 10^k with 1 <= m <= 10.
    T m = x;
    int k = 0;
    while (m < T (1))
    {
        m *= T (10);
        --k;
    }
    while (m > T (10))
    {
        m /= T (10);
        ++k;
    }

    const auto i = static_cast<std::int64_t> (m);
    const T lnM = logNearOne (m / T (i)) + static_cast<T> (logOfSmallInteger (i));
    return T (k) * ln10<T>() + lnM;
}

constexpr float constexprLog2 (float x) noexcept
{
    if (maths_isNaN (x) || x < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    if (x < FLT_EPSILON)
        return -std::numeric_limits<float>::infinity();
    if (x - 1.0f == 0.0f || maths_abs (x - 1.0f) < FLT_EPSILON)
        return 0.0f;
    if (x == std::numeric_limits<float>::infinity())
        return std::numeric_limits<float>::infinity();
    return static_cast<float> (constexprLog (x) / ln2);
}

/** x to the integer power n by square and multiply. */
constexpr double constexprIntegerPower (double x, std::int64_t n) noexcept
{
    if (n == 0)
        return 1.0;
    if (n == 1)
        return x;
    if (n == 2)
        return x * x;
    if (n == 3)
        return x * x * x;
    if (n == std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<double>::infinity();
    if (n == std::numeric_limits<std::int64_t>::min())
        return 0.0;
    if (n < 0)
        return 1.0 / constexprIntegerPower (x, -n);

    double result = 1.0;
    double square = x;
    for (auto bits = static_cast<std::uint64_t> (n); bits != 0; bits >>= 1)
    {
        if ((bits & 1u) != 0)
            result *= square;
        square *= square;
    }
    return result;
}

/** Truncation toward zero; floats of magnitude 2^23 and above are whole numbers already. */
constexpr float maths_truncate (float x) noexcept
{
    if (maths_abs (x) >= 8388608.0f)
        return x;
    return static_cast<float> (static_cast<std::int64_t> (x));
}

constexpr bool maths_isInfinite (float x) noexcept
{
    return x == std::numeric_limits<float>::infinity() || x == -std::numeric_limits<float>::infinity();
}

constexpr float constexprFloor (float x) noexcept
{
    if (maths_isNaN (x))
        return x;
    if (maths_isInfinite (x) || x == 0.0f || maths_abs (x) < FLT_EPSILON)
        return x;
    const float t = maths_truncate (x);
    return (x < 0.0f && x < t) ? t - 1.0f : t;
}

constexpr float constexprCeil (float x) noexcept
{
    if (maths_isNaN (x))
        return x;
    if (maths_isInfinite (x) || x == 0.0f || maths_abs (x) < FLT_EPSILON)
        return x;
    const float t = maths_truncate (x);
    return (x > 0.0f && x > t) ? t + 1.0f : t;
}

/** Continued fraction of the exponential at depth d. */
constexpr float expContinuedFraction (float t, int d) noexcept
{
    if (d > 24)
        return 1.0f;
    if (d == 1)
        return 1.0f - t / expContinuedFraction (t, 2);
    return 1.0f + t / static_cast<float> (d - 1) - t / static_cast<float> (d) / expContinuedFraction (t, d + 1);
}

constexpr float expNearZero (float t) noexcept
{
    return 1.0f / (1.0f - t / expContinuedFraction (t, 2));
}

/** Whole part and fraction of the split the exponential uses for large arguments; their sum is t. */
struct ExpSplit
{
    float whole;
    float fraction;
};

constexpr ExpSplit splitForExp (float t) noexcept
{
    const float f0 = constexprFloor (t);
    const float sign = t > 0.0f ? 1.0f : -1.0f;
    if (t - f0 != 0.0f && maths_abs (t - f0) >= 0.5f)
        return { f0 + sign, t - f0 - sign };
    return { f0, t - f0 };
}

/** The whole part of the exponential's split (halves round away from zero for positive t). */
constexpr std::int64_t constexprRound (float t) noexcept
{
    return static_cast<std::int64_t> (splitForExp (t).whole);
}

constexpr float constexprExp (float t) noexcept
{
    if (maths_isNaN (t))
        return t;
    if (t == -std::numeric_limits<float>::infinity())
        return 0.0f;
    if (t == 0.0f || maths_abs (t) < FLT_EPSILON)
        return 1.0f;
    if (t == std::numeric_limits<float>::infinity())
        return t;
    if (maths_abs (t) < 2.0f)
        return expNearZero (t);

    const auto split = splitForExp (t);
    return static_cast<float> (constexprIntegerPower (eulersNumber, static_cast<std::int64_t> (split.whole))
                               * static_cast<double> (expNearZero (split.fraction)));
}

/** a^b = exp(b ln a) for a >= 0; a negative base gives NaN. A base below FLT_EPSILON counts as 0. */
constexpr float constexprPow (float base, float exponent) noexcept
{
    if (base < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    return constexprExp (constexprLog (base) * exponent);
}

/** Rounds halves away from zero. */
constexpr float constexprRoundFloat (float x) noexcept
{
    if (maths_isNaN (x) || maths_isInfinite (x) || x == 0.0f || maths_abs (x) < FLT_EPSILON)
        return x;
    const float sign = x > 0.0f ? 1.0f : -1.0f;
    return static_cast<float> (constexprRound (maths_abs (x))) * sign;
}

/** 20 log10(x + FLT_MIN), through the platform log10. */
inline float gainToDecibels (float gain) noexcept
{
    return 20.0f * std::log10 (gain + FLT_MIN);
}

/** 10^(0.05 x), through the platform pow. */
inline float decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0f, 0.05f * decibels);
}

/** Band counts of the linear-logarithmic band layout: `stepsPerOctave` logarithmic bands per
    octave above `transition`, and linear bands below it as wide as the first logarithmic one. */
constexpr std::int64_t linearBandCount (float transition, float stepsPerOctave) noexcept
{
    return static_cast<std::int64_t> (
        constexprCeil (transition / (constexprPow (2.0f, 1.0f / stepsPerOctave) * transition - transition)));
}

constexpr std::int64_t logarithmicBandCount (float transition, float upper, float stepsPerOctave) noexcept
{
    return static_cast<std::int64_t> (constexprFloor (stepsPerOctave * constexprLog2 (upper / transition)));
}

constexpr std::int64_t bandEdgeCount (float transition, float upper, float stepsPerOctave) noexcept
{
    return linearBandCount (transition, stepsPerOctave) + logarithmicBandCount (transition, upper, stepsPerOctave) + 1;
}

static_assert (linearBandCount (500.0f, 48.0f) == 69);
static_assert (logarithmicBandCount (500.0f, 22000.0f, 48.0f) == 262);
static_assert (bandEdgeCount (500.0f, 22000.0f, 48.0f) == 332);
} // namespace zuvo::detail
