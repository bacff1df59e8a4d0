#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace zuvo
{
/** Text of a vector-maths status code; "Unknown IPP status." for codes without an entry. */
const char* ippStatusToString (int status) noexcept;

/** The library's typed vector primitives.

    The codes, argument orders and results follow the Intel IPP conventions the library was
    written against, so callers read the same way on every platform; here they are plain loops.
    Conventions:
    - element-wise operations take (sources..., destination, length);
    - subtract and divide take (a, b, destination, length) and compute a - b and a / b;
    - operations with a constant take (source, destination, constant, length);
    - a complex vector given to an operation with a real constant is handled as interleaved floats
      (twice the length);
    - reductions return their value (sum and mean of floats return the given default when the
      input is rejected); everything else returns a status: nullPointer for a null pointer and
      sizeError for a length below 1, checked in that order.
    Stateless; nothing allocates, so every function is safe on the audio thread. */
struct VectorMaths
{
    enum Status : int
    {
        noError = 0,
        noOperation = 1,
        divideByZeroWarning = 2,
        sqrtNegativeArgument = 3,
        lnZeroArgument = 7,
        lnNegativeArgument = 8,
        badArgument = -5,
        sizeError = -6,
        nullPointer = -8,
        divideByZero = -10,
        thresholdNegativeLevel = -20
    };

    enum class Relation
    {
        less,
        lessOrEqual,
        equal,
        greaterOrEqual,
        greater
    };

    template <typename T>
    struct Range
    {
        T start;
        T end;
    };

    template <typename T>
    static constexpr bool isReal = std::is_same_v<T, float> || std::is_same_v<T, double>;
    template <typename T>
    static constexpr bool isComplex = std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>;
    template <typename T>
    static constexpr bool isSupported = isReal<T> || isComplex<T>;

    //==============================================================================================
    template <typename T>
    static Status add (const T* a, const T* b, T* destination, int length) noexcept
    {
        static_assert (isReal<T>);
        return elementWise (a, b, destination, length, [] (T x, T y) { return x + y; });
    }

    /** srcDst += source */
    template <typename T>
    static Status addInPlace (const T* source, T* sourceDestination, int length) noexcept
    {
        static_assert (isReal<T>);
        return elementWise (sourceDestination, source, sourceDestination, length, [] (T x, T y) { return x + y; });
    }

    template <typename T>
    static Status addConstant (const T* source, T* destination, T constant, int length) noexcept
    {
        static_assert (isSupported<T>);
        return withConstant (source, destination, length, [constant] (T x) { return x + constant; });
    }

    template <typename T>
    static Status addConstant (const std::complex<T>* source, std::complex<T>* destination, T constant, int length) noexcept
    {
        return addConstant (realPointer (source), realPointer (destination), constant, doubled (length));
    }

    /** a - b */
    template <typename T>
    static Status subtract (const T* a, const T* b, T* destination, int length) noexcept
    {
        static_assert (isReal<T>);
        return elementWise (a, b, destination, length, [] (T x, T y) { return x - y; });
    }

    /** aAndDestination = aAndDestination - b */
    template <typename T>
    static Status subtractInPlace (T* aAndDestination, const T* b, int length) noexcept
    {
        static_assert (isReal<T>);
        return elementWise (aAndDestination, b, aAndDestination, length, [] (T x, T y) { return x - y; });
    }

    template <typename T>
    static Status subtractConstant (const T* source, T* destination, T constant, int length) noexcept
    {
        static_assert (isSupported<T>);
        return withConstant (source, destination, length, [constant] (T x) { return x - constant; });
    }

    template <typename T>
    static Status subtractConstant (const std::complex<T>* source, std::complex<T>* destination, T constant, int length) noexcept
    {
        return subtractConstant (realPointer (source), realPointer (destination), constant, doubled (length));
    }

    template <typename T>
    static Status multiply (const T* a, const T* b, T* destination, int length) noexcept
    {
        static_assert (isSupported<T>);
        return elementWise (a, b, destination, length, [] (T x, T y) { return x * y; });
    }

    template <typename T>
    static Status multiplyInPlace (const T* source, T* sourceDestination, int length) noexcept
    {
        static_assert (isSupported<T>);
        return elementWise (sourceDestination, source, sourceDestination, length, [] (T x, T y) { return x * y; });
    }

    template <typename T>
    static Status multiplyByConstant (const T* source, T* destination, T constant, int length) noexcept
    {
        static_assert (isSupported<T>);
        return withConstant (source, destination, length, [constant] (T x) { return x * constant; });
    }

    template <typename T>
    static Status multiplyByConstant (const std::complex<T>* source, std::complex<T>* destination, T constant, int length) noexcept
    {
        return multiplyByConstant (realPointer (source), realPointer (destination), constant, doubled (length));
    }

    /** a / b; a zero divisor gives IEEE results and the divideByZeroWarning status. */
    template <typename T>
    static Status divide (const T* a, const T* b, T* destination, int length) noexcept
    {
        static_assert (isSupported<T>);
        if (const auto status = check (a, b, destination, length); status != noError)
            return status;

        bool metZero = false;
        for (int i = 0; i < length; ++i)
        {
            metZero = metZero || b[i] == T (0);
            destination[i] = a[i] / b[i];
        }
        return metZero ? divideByZeroWarning : noError;
    }

    /** A zero constant is refused with divideByZero and the destination is left unchanged. */
    template <typename T>
    static Status divideByConstant (const T* source, T* destination, T constant, int length) noexcept
    {
        static_assert (isSupported<T>);
        if (const auto status = check (source, destination, length); status != noError)
            return status;
        if (constant == T (0))
            return divideByZero;
        for (int i = 0; i < length; ++i)
            destination[i] = source[i] / constant;
        return noError;
    }

    template <typename T>
    static Status divideByConstant (const std::complex<T>* source, std::complex<T>* destination, T constant, int length) noexcept
    {
        return divideByConstant (realPointer (source), realPointer (destination), constant, doubled (length));
    }

    /** destination += a * b */
    template <typename T>
    static Status multiplyAccumulate (const T* a, const T* b, T* sourceDestination, int length) noexcept
    {
        static_assert (isSupported<T>);
        if (const auto status = check (a, b, sourceDestination, length); status != noError)
            return status;
        for (int i = 0; i < length; ++i)
            sourceDestination[i] += a[i] * b[i];
        return noError;
    }

    template <typename T>
    static Status square (const T* source, T* destination, int length) noexcept
    {
        static_assert (isSupported<T> && ! std::is_same_v<T, std::complex<double>>);
        return withConstant (source, destination, length, [] (T x) { return x * x; });
    }

    template <typename T>
    static Status abs (const T* source, T* destination, int length) noexcept
    {
        static_assert (isReal<T>);
        return withConstant (source, destination, length, [] (T x) { return std::abs (x); });
    }

    /** Square root; negative values become NaN and give the sqrtNegativeArgument status. */
    static Status sqrt (const float* source, float* destination, int length) noexcept;

    static Status magnitude (const std::complex<float>* source, float* destination, int length) noexcept;

    /** Reverses the order; in place when source and destination are the same. */
    template <typename T>
    static Status flip (const T* source, T* destination, int length) noexcept
    {
        static_assert (isSupported<T>);
        if (const auto status = check (source, destination, length); status != noError)
            return status;
        if (source == destination)
            std::reverse (destination, destination + length);
        else
            std::reverse_copy (source, source + length, destination);
        return noError;
    }

    template <typename T>
    static Status replaceNaN (T* values, int length, T replacement) noexcept
    {
        static_assert (isReal<T>);
        if (const auto status = check (values, length); status != noError)
            return status;
        for (int i = 0; i < length; ++i)
            if (std::isnan (values[i]))
                values[i] = replacement;
        return noError;
    }

    template <typename T>
    static Status replaceNaN (std::complex<T>* values, int length, T replacement) noexcept
    {
        return replaceNaN (realPointer (values), doubled (length), replacement);
    }

    /** start, start + step, ... with step = (end - start) / (n - 1) when includeEnd, else / n. */
    static Status fillLinearRamp (float* destination, int count, Range<float> range, bool includeEnd) noexcept;
    static Status fillLinearRamp (double* destination, int count, Range<double> range, bool includeEnd) noexcept;
    static Status fillLinearRamp (std::int32_t* destination, int count, Range<std::int32_t> range, bool includeEnd) noexcept;

    //==============================================================================================
    /** Sum of floats, or `valueIfRejected` for a null pointer or a length below 1. */
    static float sum (const float* source, int length, float valueIfRejected) noexcept;
    static float mean (const float* source, int length, float valueIfRejected) noexcept;

    template <typename T>
    static T sum (const T* source, int length) noexcept
    {
        static_assert (isSupported<T> && ! std::is_same_v<T, float>);
        T result {};
        if (check (source, length) == noError)
            for (int i = 0; i < length; ++i)
                result += source[i];
        return result;
    }

    template <typename T>
    static T mean (const T* source, int length) noexcept
    {
        static_assert (isSupported<T> && ! std::is_same_v<T, float>);
        if (check (source, length) != noError)
            return T {};
        return sum (source, length) / static_cast<typename RealOf<T>::type> (length);
    }

    /** Smallest / largest element; 0 when the input is rejected. */
    template <typename T>
    static T minimum (const T* source, int length) noexcept
    {
        static_assert (isReal<T>);
        if (check (source, length) != noError)
            return T (0);
        return *std::min_element (source, source + length);
    }

    template <typename T>
    static T maximum (const T* source, int length) noexcept
    {
        static_assert (isReal<T>);
        if (check (source, length) != noError)
            return T (0);
        return *std::max_element (source, source + length);
    }

    template <typename T>
    static Status minimumAndMaximum (const T* source, int length, T& minimumOut, T& maximumOut) noexcept
    {
        static_assert (isReal<T>);
        if (const auto status = check (source, length); status != noError)
            return status;
        if constexpr (std::is_same_v<T, float>)
        {
            // One vectorised pass (minimum and maximum do not depend on the order of the pass).
            const auto range = juce::FloatVectorOperations::findMinAndMax (source, length);
            minimumOut = range.getStart();
            maximumOut = range.getEnd();
        }
        else
        {
            T lo = source[0], hi = source[0];
            for (int i = 1; i < length; ++i)
            {
                lo = std::min (lo, source[i]);
                hi = std::max (hi, source[i]);
            }
            minimumOut = lo;
            maximumOut = hi;
        }
        return noError;
    }

    /** max(|minimum|, |maximum|) from one pass; 0 when the input is rejected. */
    template <typename T>
    static T absolutePeak (const T* source, int length) noexcept
    {
        T lo {}, hi {};
        if (minimumAndMaximum (source, length, lo, hi) != noError)
            return T (0);
        return std::max (std::abs (lo), std::abs (hi));
    }

    template <typename T>
    static T normL1 (const T* source, int length) noexcept
    {
        static_assert (isReal<T>);
        double result = 0.0;
        if (check (source, length) == noError)
            for (int i = 0; i < length; ++i)
                result += std::abs (static_cast<double> (source[i]));
        return static_cast<T> (result);
    }

    template <typename T>
    static T normL2 (const T* source, int length) noexcept
    {
        static_assert (isReal<T>);
        double result = 0.0;
        if (check (source, length) == noError)
            for (int i = 0; i < length; ++i)
                result += static_cast<double> (source[i]) * static_cast<double> (source[i]);
        return static_cast<T> (std::sqrt (result));
    }

    template <typename T>
    static T normInf (const T* source, int length) noexcept
    {
        static_assert (isReal<T>);
        T result = 0;
        if (check (source, length) == noError)
            for (int i = 0; i < length; ++i)
                result = std::max (result, std::abs (source[i]));
        return result;
    }

    /** Sum of a[i] * b[i] (no conjugation for complex vectors). */
    template <typename T>
    static T dotProduct (const T* a, const T* b, int length) noexcept
    {
        static_assert (isSupported<T>);
        using Wide = std::conditional_t<isComplex<T>, std::complex<double>, double>;
        Wide result {};
        if (check (a, b, length) == noError)
            for (int i = 0; i < length; ++i)
                result += static_cast<Wide> (a[i]) * static_cast<Wide> (b[i]);
        return static_cast<T> (result);
    }

    /** Relation less: values below the level become the level; greater: values above it do.
        Any other relation is refused with badArgument. */
    template <typename T>
    static Status threshold (const T* source, T* destination, int length, T level, Relation relation) noexcept
    {
        static_assert (isReal<T>);
        if (const auto status = check (source, destination, length); status != noError)
            return status;
        if (relation == Relation::less)
            for (int i = 0; i < length; ++i)
                destination[i] = source[i] < level ? level : source[i];
        else if (relation == Relation::greater)
            for (int i = 0; i < length; ++i)
                destination[i] = source[i] > level ? level : source[i];
        else
            return badArgument;
        return noError;
    }

    /** As threshold, on magnitudes: signs stay. A negative level is refused. */
    template <typename T>
    static Status thresholdAbs (const T* source, T* destination, int length, T level, Relation relation) noexcept
    {
        static_assert (isReal<T>);
        if (const auto status = check (source, destination, length); status != noError)
            return status;
        if (level < T (0))
            return thresholdNegativeLevel;
        if (relation != Relation::less && relation != Relation::greater)
            return badArgument;
        for (int i = 0; i < length; ++i)
        {
            const auto magnitude = std::abs (source[i]);
            const bool replace = relation == Relation::less ? magnitude < level : magnitude > level;
            destination[i] = replace ? std::copysign (level, source[i]) : source[i];
        }
        return noError;
    }

    /** Natural logarithm; zero gives -inf and lnZeroArgument, negatives NaN and lnNegativeArgument. */
    static Status ln (const float* source, float* destination, int length) noexcept;

    /** Complex exponential. */
    static Status exp (const std::complex<float>* source, std::complex<float>* destination, int length) noexcept;

private:
    template <typename T>
    struct RealOf
    {
        using type = T;
    };
    template <typename T>
    struct RealOf<std::complex<T>>
    {
        using type = T;
    };

    template <typename T>
    static T* realPointer (std::complex<T>* p) noexcept { return reinterpret_cast<T*> (p); }
    template <typename T>
    static const T* realPointer (const std::complex<T>* p) noexcept { return reinterpret_cast<const T*> (p); }

    static int doubled (int length) noexcept
    {
        // A negative or zero length stays invalid; a huge one cannot overflow into a valid one.
        return length < 1 ? length : (length > std::numeric_limits<int>::max() / 2 ? -1 : length * 2);
    }

    template <typename... Pointers>
    static Status check (Pointers... pointersAndLength) noexcept
    {
        return checkImpl (pointersAndLength...);
    }

    static Status checkImpl (int length) noexcept { return length < 1 ? sizeError : noError; }

    template <typename P, typename... Rest>
    static Status checkImpl (const P* pointer, Rest... rest) noexcept
    {
        if (pointer == nullptr)
        {
            // Any null pointer reports nullPointer, whatever the length.
            return nullPointer;
        }
        return checkImpl (rest...);
    }

    template <typename T, typename Op>
    static Status elementWise (const T* a, const T* b, T* destination, int length, Op op) noexcept
    {
        if (const auto status = check (a, b, destination, length); status != noError)
            return status;
        for (int i = 0; i < length; ++i)
            destination[i] = op (a[i], b[i]);
        return noError;
    }

    template <typename T, typename Op>
    static Status withConstant (const T* source, T* destination, int length, Op op) noexcept
    {
        if (const auto status = check (source, destination, length); status != noError)
            return status;
        for (int i = 0; i < length; ++i)
            destination[i] = op (source[i]);
        return noError;
    }
};
} // namespace zuvo
