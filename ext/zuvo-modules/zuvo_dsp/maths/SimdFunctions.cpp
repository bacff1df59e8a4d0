/*
 * Computes elementary functions on small vectors of floats and doubles, one lane at a time. The
 * perLane helpers unpack a vector, run a scalar kernel on each lane and pack the results, so the
 * float maths sits in the kernels. The float logarithm and exponential work on the exponent and
 * mantissa bits, and the float powers chain one into the other. Sine and cosine start from a
 * common range reduction, which sincos4 runs once per lane for both. Nothing here is modified
 * after load, but the integer power compares with zeroVector and so needs that constant
 * initialised.
 */
#include "SimdFunctions.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace zuvo::dsp
{
namespace
{
    // Copies the bytes because reading a float through an integer pointer would break the aliasing
    // rules.
    std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t i;
        std::memcpy (&i, &x, sizeof (i));
        return i;
    }

    float floatOf (std::uint32_t i) noexcept
    {
        float x;
        std::memcpy (&x, &i, sizeof (x));
        return x;
    }

    float allBitsNaN() noexcept { return floatOf (0xFFFFFFFFu); }

    template <typename Kernel>
    float4 perLane (const float4& x, Kernel&& kernel) noexcept
    {
        float4 result {};
        for (std::size_t i = 0; i < laneCount; ++i)
            result.set (i, kernel (x.get (i)));
        return result;
    }

    template <typename Kernel>
    float4 perLane (const float4& x, const float4& y, Kernel&& kernel) noexcept
    {
        float4 result {};
        for (std::size_t i = 0; i < laneCount; ++i)
            result.set (i, kernel (x.get (i), y.get (i)));
        return result;
    }

    template <typename Kernel>
    int4 perLaneToInt (const float4& x, Kernel&& kernel) noexcept
    {
        int4 result {};
        for (std::size_t i = 0; i < laneCount; ++i)
            result.set (i, kernel (x.get (i)));
        return result;
    }

    //==============================================================================================
    float fastLog2Lane (float x) noexcept
    {
        // Read as an integer and scaled by 2^-23, the bits of a positive float give the biased
        // exponent plus the mantissa fraction, already a rough log2. The terms in m, the mantissa
        // moved into [0.5, 1), correct the curve between powers of two. For x = 1 the scaled bits
        // are 127 and m is 0.5, and the sum comes to about 0. An x of 0 gives about -127, not
        // minus infinity.
        const auto i = bitsOf (x);
        const float m = floatOf ((i & 0x007FFFFFu) | 0x3F000000u);
        return static_cast<float> (static_cast<std::int32_t> (i)) * 1.1920929e-7f - 124.225517f - 1.4980303f * m - 1.72588003f / (0.35208872f + m);
    }

    float fastPow2Lane (float p) noexcept
    {
        // The lower clamp keeps the exponent field at 1 or above, so the bits built below stay a
        // positive normal float.
        p = std::max (p, -126.0f);
        const float w = std::floor (p);
        const float z = p - w;
        // Builds the bits of the result as a number: 127 + w lands in the exponent field after
        // scaling by 2^23, and the terms in z fill the mantissa. For p = 3, w is 3 and z is 0, so
        // the value is about 130 * 2^23, the bits of 8.
        const float v = (27.7283669f / (4.84259033f - z) - 5.72592592f - 0.490132421f * z + 127.0f + w) * 8388608.0f;
        return floatOf (static_cast<std::uint32_t> (std::nearbyint (v)));
    }

    constexpr float expLimit = 88.37626f;

    float cephesLog (float x) noexcept
    {
        // Written as a negated comparison so that NaN takes this exit together with zero and
        // negative x.
        if (! (x > 0.0f))
            return allBitsNaN();

        // Denormals have no implicit leading one, so they are raised to the smallest normal float
        // before the exponent is extracted.
        x = std::max (x, FLT_MIN);
        const auto bits = bitsOf (x);
        // Splits x into m * 2^e with m in [0.5, 1), hence the + 1. For x = 8 this gives e = 4 and
        // m = 0.5; the branch below turns that into e = 3 and t = 0, and the result is 3 ln 2 =
        // 2.0794.
        float e = static_cast<float> (static_cast<std::int32_t> ((bits >> 23) & 0xFFu) - 127 + 1);
        const float m = floatOf ((bits & 0x807FFFFFu) | 0x3F000000u);

        float t;
        // Splitting at sqrt(1/2) keeps t between about -0.293 and 0.414, close to the zero the
        // polynomial is expanded around.
        if (m < 0.70710677f)
        {
            e -= 1.0f;
            t = m + m - 1.0f;
        }
        else
        {
            t = m - 1.0f;
        }

        const float z = t * t;
        float p = 0.070376836f;
        for (const float c : { -0.1151461f, 0.116769984f, -0.12420141f, 0.14249323f, -0.16668057f, 0.20000714f, -0.24999994f, 0.3333333f })
            p = p * t + c;
        p *= t;

        float y = p * z;
        // ln 2 is added in two parts, 0.693359375 - 0.000212194. The large part has few
        // significant bits, so its product with e is exact; the small part goes in first, while
        // the running sum is still small.
        y += e * -2.12194440e-4f;
        y += -0.5f * z;
        float result = t + y;
        result += e * 0.693359375f;
        return result;
    }

    float cephesExp (float x) noexcept
    {
        // NaN passes through std::clamp unchanged, and converting it to an integer below would be
        // undefined.
        if (std::isnan (x))
            return x;

        x = std::clamp (x, -expLimit, expLimit);
        const float fx = x * 1.442695f + 0.5f;
        // The cast truncates toward zero, so negative values need the step down below to become a
        // floor. For x = -1, fx is -0.943, the cast gives 0 and n becomes -1; r is then -0.30685,
        // and e^r / 2 is 0.36788.
        float n = static_cast<float> (static_cast<std::int32_t> (fx));
        if (n > fx)
            n -= 1.0f;

        float r = x - n * 0.693359375f;
        r = r - n * -2.12194440e-4f;
        const float z = r * r;
        float y = 1.9875691e-4f;
        for (const float c : { 1.3981999e-3f, 8.3334520e-3f, 4.1665796e-2f, 0.16666666f, 0.5f })
            y = y * r + c;
        y = y * z + r + 1.0f;

        // The clamp on x holds n within -127 to 127, so the field stays within 0 to 254 and cannot
        // encode infinity. At n = -127, for x below about -87.68, the field is 0 and the result is
        // exactly 0.
        const auto exponent = static_cast<std::int32_t> (n) + 127;
        return y * floatOf (static_cast<std::uint32_t> (exponent) << 23);
    }

    struct Reduced
    {
        std::int32_t j;
        float sinPoly;
        float cosPoly;
    };

    // Folds |x| to within pi/4 of an even multiple j of pi/4 and evaluates both polynomials there.
    // The octant must fit an int32, so x has to be finite and not huge. For x = 2, j is 2 and a is
    // 0.4292; bit 1 of j then gives the sine the cosine polynomial, 0.9093.
    Reduced reduce (float x) noexcept
    {
        float a = std::abs (x);
        std::int32_t j = static_cast<std::int32_t> (a * 1.2732395f) + 1;
        j &= ~1;
        const float y = static_cast<float> (j);
        // Pi/4 is subtracted in three parts of falling size, so the cancellation against a loses
        // little precision.
        a = ((a - 0.78515625f * y) - 2.4187564849853515625e-4f * y) - 3.77489497744594108e-8f * y;
        const float z = a * a;
        const float cosPoly = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
        const float sinPoly = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * a + a;
        return { j, sinPoly, cosPoly };
    }

    float withSign (float value, bool negative) noexcept { return negative ? -value : value; }

    float cephesSinFrom (float x, const Reduced& r) noexcept
    {
        const float poly = (r.j & 2) != 0 ? r.cosPoly : r.sinPoly;
        // Bit 2 of j marks the half turn where the sine changes sign; signbit rather than x < 0
        // lets -0 return -0.
        return withSign (poly, std::signbit (x) != ((r.j & 4) != 0));
    }

    float cephesCosFrom (const Reduced& r) noexcept
    {
        // For even j, bit 1 of j - 2 is the complement of bit 1 of j: the cosine takes the
        // polynomial the sine does not.
        const auto shifted = r.j - 2;
        const float poly = (shifted & 2) != 0 ? r.cosPoly : r.sinPoly;
        return withSign (poly, ((~shifted) & 4) != 0);
    }

    float cephesPow (float x, float y) noexcept
    {
        // The logarithm would give NaN for 0, so zero is answered first, whatever y is: 0 to the
        // power 0 gives 0 here.
        if (x == 0.0f)
            return 0.0f;
        const float l = cephesLog (x) * y;
        return std::isnan (l) ? allBitsNaN() : cephesExp (std::clamp (l, -expLimit, expLimit));
    }

    template <typename Function>
    double2 perLaneDouble (const double2& x, Function&& f) noexcept
    {
        double2 result {};
        for (std::size_t i = 0; i < double2::SIMDNumElements; ++i)
            result.set (i, f (x.get (i)));
        return result;
    }
} // namespace

namespace simd
{
    const float4 zeroVector = float4::expand (0.0f);
    const int4 signMask = int4::expand (static_cast<std::int32_t> (0x80000000u));
    const int4 integerOne = int4::expand (1);

    float4 fastLog2 (const float4& x) noexcept { return perLane (x, fastLog2Lane); }
    float4 fastPow2 (const float4& p) noexcept { return perLane (p, fastPow2Lane); }

    float4 fastPow (const float4& x, const float4& y) noexcept
    {
        return perLane (x, y, [] (float a, float b) { return a == 0.0f ? 0.0f : fastPow2Lane (std::max (fastLog2Lane (a) * b, -126.0f)); });
    }

    float4 copySign (const float4& magnitude, const float4& sign) noexcept
    {
        return perLane (magnitude, sign, [] (float m, float s) { return floatOf ((bitsOf (m) & 0x7FFFFFFFu) | (bitsOf (s) & 0x80000000u)); });
    }

    float4 log (const float4& x) noexcept { return perLane (x, cephesLog); }
    float4 log2 (const float4& x) noexcept { return perLane (x, [] (float v) { return cephesLog (v) / 0.6931471805599453f; }); }
    float4 log10 (const float4& x) noexcept { return perLane (x, [] (float v) { return cephesLog (v) / 2.302585092994046f; }); }
    float4 exp (const float4& x) noexcept { return perLane (x, cephesExp); }
    float4 pow (const float4& x, const float4& y) noexcept { return perLane (x, y, cephesPow); }

    float4 pow (const float4& x, const int4& n) noexcept
    {
        // Compares whole vectors, so this shortcut needs zero in each lane; mixed vectors are
        // handled lane by lane below.
        if (x == zeroVector)
            return zeroVector;

        float4 result {};
        for (std::size_t i = 0; i < laneCount; ++i)
        {
            const float v = x.get (i);
            const auto e = n.get (i);
            // The logarithm takes |v| because it has no value for negatives; the sign returns
            // below for odd e. For v = -2 and e = 3, exp (3 ln 2) is 8 and becomes -8.
            float r = v == 0.0f ? 0.0f : cephesExp (std::clamp (cephesLog (std::abs (v)) * static_cast<float> (e), -expLimit, expLimit));
            if ((e & 1) != 0)
                r = floatOf ((bitsOf (r) & 0x7FFFFFFFu) | (bitsOf (v) & 0x80000000u));
            result.set (i, r);
        }
        return result;
    }

    float4 sin (const float4& x) noexcept { return perLane (x, [] (float v) { return cephesSinFrom (v, reduce (v)); }); }
    float4 cos (const float4& x) noexcept { return perLane (x, [] (float v) { return cephesCosFrom (reduce (v)); }); }

    int4 floorToInt (const float4& x) noexcept { return perLaneToInt (x, [] (float v) { return static_cast<std::int32_t> (std::floor (v)); }); }
    int4 ceilToInt (const float4& x) noexcept { return perLaneToInt (x, [] (float v) { return static_cast<std::int32_t> (std::ceil (v)); }); }
    int4 roundToInt (const float4& x) noexcept { return perLaneToInt (x, [] (float v) { return static_cast<std::int32_t> (std::nearbyint (v)); }); }
    float4 floor (const float4& x) noexcept { return perLane (x, [] (float v) { return std::floor (v); }); }
    float4 ceil (const float4& x) noexcept { return perLane (x, [] (float v) { return std::ceil (v); }); }
    float4 round (const float4& x) noexcept { return perLane (x, [] (float v) { return std::nearbyint (v); }); }

    double2 sin (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::sin (v); }); }
    double2 cos (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::cos (v); }); }
    double2 tan (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::tan (v); }); }
    double2 asin (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::asin (v); }); }
    double2 acos (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::acos (v); }); }
    double2 atan (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::atan (v); }); }
    double2 exp (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::exp (v); }); }
    double2 log (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::log (v); }); }
    double2 log10 (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::log10 (v); }); }
    double2 sqrt (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::sqrt (v); }); }
    double2 cbrt (const double2& x) noexcept { return perLaneDouble (x, [] (double v) { return std::cbrt (v); }); }

    double2 pow (const double2& x, const double2& y) noexcept
    {
        // Follows std::pow, so 0 to the power 0 is 1 here, unlike the float versions.
        double2 result {};
        for (std::size_t i = 0; i < double2::SIMDNumElements; ++i)
            result.set (i, std::pow (x.get (i), y.get (i)));
        return result;
    }
} // namespace simd

float4 sin4 (const float* values) noexcept { return simd::sin (float4::fromRawArray (values)); }
float4 cos4 (const float* values) noexcept { return simd::cos (float4::fromRawArray (values)); }
float4 exp4 (const float* values) noexcept { return simd::exp (float4::fromRawArray (values)); }
float4 log4 (const float* values) noexcept { return simd::log (float4::fromRawArray (values)); }

float4 sincos4 (const float* values, float* sines, float* cosines) noexcept
{
    const auto x = float4::fromRawArray (values);
    float4 s {}, c {};
    // Both results are complete before either block is written, so an output may be the input
    // block.
    for (std::size_t i = 0; i < laneCount; ++i)
    {
        const auto r = reduce (x.get (i));
        s.set (i, cephesSinFrom (x.get (i), r));
        c.set (i, cephesCosFrom (r));
    }
    s.copyToRawArray (sines);
    c.copyToRawArray (cosines);
    return s;
}
} // namespace zuvo::dsp
