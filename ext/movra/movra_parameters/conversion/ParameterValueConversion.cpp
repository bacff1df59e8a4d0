#include "LUTParameterValueConversion.h"
#include "ParameterValueConversionModelForType.h"
#include "RangedParameterValueConversion.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <system_error>

namespace movra
{
namespace detail
{
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

std::optional<int> readLeadingInt (std::string_view text)
{
    std::size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative)
        ++pos;

    // One past the magnitude of the smallest int, so "-2147483648" reads and "2147483648" does not.
    constexpr long long limit = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    std::size_t digits = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
    {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > limit)
            return std::nullopt;
    }

    if (digits == 0)
        return std::nullopt;

    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int> (value);
}

namespace
{
// Hosts and the system may switch the process locale; numbers typed into a parameter always use
// the "C" conventions (a point as the decimal mark).
locale_t classicLocale()
{
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}

bool isStrtofSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

std::optional<float> readLeadingFloat (std::string_view text)
{
    // strtof needs a terminated string; the copy keeps it from reading past the given text.
    const std::string terminated (text);
    const char* const start = terminated.c_str();
    char* end = nullptr;
    const auto locale = classicLocale();
    float number = locale != static_cast<locale_t> (nullptr) ? strtof_l (start, &end, locale)
                                                               : std::strtof (start, &end);
    if (end == start)
        return std::nullopt;

    // Infinity and not-a-number are accepted by strtof but must never become a parameter value.
    std::size_t first = 0;
    while (first < terminated.size() && isStrtofSpace (terminated[first]))
        ++first;
    if (first < terminated.size() && (terminated[first] == '+' || terminated[first] == '-'))
        ++first;
    if (first < terminated.size())
    {
        const char c = terminated[first];
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N')
            return std::nullopt;
    }
    if (std::isnan (number))
        return std::nullopt;

    auto pos = static_cast<std::size_t> (end - start);
    while (pos < terminated.size() && terminated[pos] == ' ')
        ++pos;
    if (pos < terminated.size())
    {
        switch (terminated[pos])
        {
            case 'g': number *= 1000000.0f; break;
            case 'k': number *= 1000.0f; break;
            case 'm': number *= 0.001f; break;
            default: break;
        }
    }
    return number;
}
} // namespace detail

ParameterValueConversionResult RangedParameterValueConversion<float>::convertToText (float value) const
{
    const float scaled = value * displayScale;
    const int digitsAfterPoint = decimals < 0 ? 6 : decimals;
    const float magnitude = std::fabs (scaled);

    // Fixed-point text of the exact binary value, correctly rounded (ties to even).
    char buffer[32];
    const auto [last, error] = std::to_chars (buffer, buffer + sizeof (buffer),
                                              static_cast<double> (magnitude),
                                              std::chars_format::fixed, digitsAfterPoint);
    std::string digits = error == std::errc() ? std::string (buffer, last)
                                              : std::make_error_code (std::errc::value_too_large).message();

    // Negative for every negative value (also when the digits round to zero) and not-a-number;
    // negative zero shows without a sign.
    const bool negative = scaled != magnitude;
    return ParameterValueConversionResult (prefix, negative, std::move (digits), unit);
}

float ParameterValueConversionModel::valueFromTravel (Scaling scalingToUse, float a, float b, float t)
{
    switch (scalingToUse)
    {
        case Scaling::logarithmic: return a * std::pow (10.0f, std::log10 (b / a) * t);
        case Scaling::quadratic: return a + (b - a) * t * t;
        case Scaling::cubic: return a + (b - a) * t * t * t;
        case Scaling::linear:
        default: return a + (b - a) * t;
    }
}

float ParameterValueConversionModel::travelFromValue (Scaling scalingToUse, float a, float b, float v)
{
    switch (scalingToUse)
    {
        case Scaling::logarithmic: return std::log10 (v / a) / std::log10 (b / a);
        case Scaling::quadratic: return std::sqrt ((v - a) / (b - a));
        case Scaling::cubic: return std::cbrt ((v - a) / (b - a));
        case Scaling::linear:
        default: return (v - a) / (b - a);
    }
}
} // namespace movra
