/*
 * Holds the compiled part of the vector primitives: plain loops over caller-owned arrays, plus a
 * lookup that turns a status code into text. Each array routine first runs the shared argument
 * check and gives up before touching the destination if it fails. After that the whole array is
 * processed, and a value outside the domain of a square root or logarithm only changes the
 * returned status. The three ramp fills share one slope calculation in double precision, and the
 * mean is built on the sum. No state is kept between calls.
 */
#include "VectorMaths.h"

namespace zuvo
{
// Takes a plain int, so codes outside VectorMaths::Status can be looked up too. Zero is success,
// positive codes are warnings and negative ones errors: 3 gives the text for a negative square
// root argument, -8 the one for a null pointer. The result is a string literal, so it stays valid
// for the life of the program and must not be freed.
const char* ippStatusToString (int status) noexcept
{
    switch (status)
    {
        case 0:    return "No errors.";
        case 1:    return "No operation has been executed.";
        case 2:    return "Zero value(s) for the divisor in the Div function.";
        case 3:    return "Negative value(s) for the argument in the Sqrt function.";
        case 4:    return "INF result. Zero value was met by InvThresh with zero level.";
        case 5:    return "Even size of the Median Filter mask was replaced with the odd one.";
        case 7:    return "Zero value(s) for the argument in the Ln function.";
        case 8:    return "Negative value(s) for the argument in the Ln function.";
        case 9:    return "Argument value is not a number.";
        case 12:   return "Overflow in the operation.";
        case 17:   return "Underflow in the operation.";
        case 18:   return "Singularity in the operation.";
        case 19:   return "Argument is out of the function domain.";
        case 20:   return "The target CPU is not Genuine Intel.";
        case 21:   return "Cannot set the library for the given CPU.";
        case 26:   return "Number of destination strings is more than expected.";
        case 27:   return "Length of one of the destination strings is more than expected.";
        case 28:   return "4th vertex of destination quad is not equal to customer's one.";
        case 29:   return "ROI has no intersection with the source or destination ROI. No operation.";
        case 30:   return "Quadrangle has no intersection with the source or destination ROI. No operation.";
        case 32:   return "DC: Size of the source buffer is less than the expected one.";
        case 33:   return "DC: Size of the destination buffer is less than the expected one.";
        case 35:   return "Width or height of image is odd.";
        case 36:   return "The CPU is not supported.";
        case 37:   return "The CPU is supported, but the size of the cache is unknown.";
        case 38:   return "The Kernel is not symmetric.";
        case 39:   return "Even weight of the Weighted Median Filter is replaced with the odd one.";
        case 40:   return "VOI has no intersection with the source or destination volume. No operation.";
        case 43:   return "Cannot load required library, waterfall is used.";
        case 46:   return "The mode does not support antialiasing.";
        case 47:   return "DC: The source data is too repetitive.";
        case 48:   return "The size does not allow to perform full operation.";
        case 49:   return "Current CPU doesn't support at least 1 of the desired features.";
        case 50:   return "At least one of the desired features is unknown.";
        case 51:   return "Wrong combination of features.";
        case 52:   return "Accurate mode is not supported.";
        case -2:   return "Unknown/unspecified error. ";
        case -4:   return "Not enough memory for the operation.";
        case -5:   return "Incorrect arg/param of the function.";
        case -6:   return "Incorrect value for data size.";
        case -7:   return "Incorrect values for bounds: the lower bound is greater than the upper bound.";
        case -8:   return "Null pointer error.";
        case -9:   return "Memory allocated for the operation is not enough.";
        case -10:  return "An attempt to divide by zero.";
        case -11:  return "Argument is out of range, or point is outside the image.";
        case -12:  return "Scale bounds are out of range.";
        case -13:  return "Context parameter does not match the operation.";
        case -14:  return "The requested mode is currently not supported.";
        case -15:  return "Incorrect value for string length.";
        case -221: return "Error when loading the dynamic library.";
        default:   return "Unknown IPP status.";
    }
}

VectorMaths::Status VectorMaths::sqrt (const float* source, float* destination, int length) noexcept
{
    if (const auto status = check (source, destination, length); status != noError)
        return status;

    bool metNegative = false;
    for (int i = 0; i < length; ++i)
    {
        // Tested before the write below, because with source and destination the same array the
        // write replaces the value. The flag stays set once raised. Negative zero and NaN do not
        // compare below zero, so neither raises it.
        metNegative = metNegative || source[i] < 0.0f;
        destination[i] = std::sqrt (source[i]);
    }
    // A warning rather than a refusal: by now the whole destination has been written, with NaN
    // only where the input was negative or already NaN.
    return metNegative ? sqrtNegativeArgument : noError;
}

VectorMaths::Status VectorMaths::magnitude (const std::complex<float>* source, float* destination, int length) noexcept
{
    if (const auto status = check (source, destination, length); status != noError)
        return status;

    // The standard guarantees that an array of std::complex<float> can be read as alternating real
    // and imaginary floats, so element i sits at 2i and 2i + 1.
    const auto* interleaved = realPointer (source);
    for (int i = 0; i < length; ++i)
    {
        const auto re = interleaved[2 * i];
        const auto im = interleaved[2 * i + 1];
        // For 3 + 4i this is sqrt (9 + 16) = 5. The squares are formed in float, so parts beyond
        // roughly 1.8e19 give infinity.
        destination[i] = std::sqrt (re * re + im * im);
    }
    return noError;
}

namespace
{
    // Step between neighbouring ramp points. From 0 to 10 with 5 points, an inclusive ramp has 4
    // steps of 2.5 and ends on 10; an exclusive one has 5 steps of 2 and ends on 8, one step short
    // of the end.
    template <typename T>
    double rampSlope (int count, VectorMaths::Range<T> range, bool includeEnd) noexcept
    {
        // Widened before subtracting: the span of two 32-bit integers can reach 4294967295, which
        // would overflow in their own type.
        const auto span = static_cast<double> (range.end) - static_cast<double> (range.start);
        const auto steps = includeEnd ? count - 1 : count;
        // A one-point inclusive ramp has no step; it is just the start value.
        return steps > 0 ? span / steps : 0.0;
    }
} // namespace

VectorMaths::Status VectorMaths::fillLinearRamp (float* destination, int count, Range<float> range, bool includeEnd) noexcept
{
    if (const auto status = check (destination, count); status != noError)
        return status;
    // Divided in double and rounded to float once. Each point is then computed from its index
    // rather than from the point before, so rounding errors do not build up along the ramp.
    const auto slope = static_cast<float> (rampSlope (count, range, includeEnd));
    for (int i = 0; i < count; ++i)
        destination[i] = range.start + slope * static_cast<float> (i);
    return noError;
}

VectorMaths::Status VectorMaths::fillLinearRamp (double* destination, int count, Range<double> range, bool includeEnd) noexcept
{
    if (const auto status = check (destination, count); status != noError)
        return status;
    const auto slope = rampSlope (count, range, includeEnd);
    for (int i = 0; i < count; ++i)
        destination[i] = range.start + slope * static_cast<double> (i);
    return noError;
}

VectorMaths::Status VectorMaths::fillLinearRamp (std::int32_t* destination, int count, Range<std::int32_t> range, bool includeEnd) noexcept
{
    if (const auto status = check (destination, count); status != noError)
        return status;
    // Kept in double, which holds every 32-bit integer exactly; float has only 24 significant
    // bits.
    const auto slope = rampSlope (count, range, includeEnd);
    constexpr auto lowest = static_cast<double> (std::numeric_limits<std::int32_t>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < count; ++i)
    {
        // Rounds to nearest, with ties going to the even neighbour in the default rounding mode: 0
        // to 10 over 5 inclusive points gives 0, 2, 5, 8, 10.
        const auto value = std::nearbyint (static_cast<double> (range.start) + slope * static_cast<double> (i));
        // Converting a double outside the integer's range is undefined behaviour, so the clamp
        // must come before the cast.
        destination[i] = static_cast<std::int32_t> (std::clamp (value, lowest, highest));
    }
    return noError;
}

float VectorMaths::sum (const float* source, int length, float valueIfRejected) noexcept
{
    if (check (source, length) != noError)
        return valueIfRejected;

    // Four running sums, as a vectorised sum would keep them, then added pairwise.
    float partial[4] = {};
    int i = 0;
    for (; i + 4 <= length; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            partial[lane] += source[i + lane];
    // The one to three values left over all go to the first running sum. With 6 values, elements 4
    // and 5 join element 0 there.
    for (; i < length; ++i)
        partial[0] += source[i];
    // The grouping affects the last bits of the result, since float addition is not associative.
    return (partial[0] + partial[2]) + (partial[1] + partial[3]);
}

float VectorMaths::mean (const float* source, int length, float valueIfRejected) noexcept
{
    // Checked here as well as in sum: otherwise a rejected input would have its default divided by
    // the length, turning -1 into -0.25 for a null pointer with length 4.
    if (check (source, length) != noError)
        return valueIfRejected;
    return sum (source, length, valueIfRejected) / static_cast<float> (length);
}

VectorMaths::Status VectorMaths::ln (const float* source, float* destination, int length) noexcept
{
    if (const auto status = check (source, destination, length); status != noError)
        return status;

    // Holds the most serious condition met so far. A negative value overrides an earlier zero, and
    // a later zero cannot override a negative, so {0, -1} and {-1, 0} both report
    // lnNegativeArgument. NaN matches neither test and leaves the status alone.
    auto status = noError;
    for (int i = 0; i < length; ++i)
    {
        const auto x = source[i];
        if (x < 0.0f)
            status = lnNegativeArgument;
        else if (x == 0.0f && status == noError)
            status = lnZeroArgument;
        destination[i] = std::log (x);
    }
    return status;
}

VectorMaths::Status VectorMaths::exp (const std::complex<float>* source, std::complex<float>* destination, int length) noexcept
{
    if (const auto status = check (source, destination, length); status != noError)
        return status;
    for (int i = 0; i < length; ++i)
        destination[i] = std::exp (source[i]);
    // Reports only that the arguments were accepted; results that overflow to infinity do not
    // change the status.
    return noError;
}
} // namespace zuvo
