#pragma once

#include <charconv>
#include <string>

namespace zuvo
{
/** The value with the given number of digits after the point (0 to 9), correctly rounded, as
    printf's "%.*f" writes it in the "C" locale. Neither the C locale nor std::locale::global has a
    say: hosts set their own, and a decimal comma must not reach the product's texts. */
inline std::string toFixedText (double value, int decimals)
{
    char text[400]; // the longest double with nine decimals fits
    const auto digits = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    const auto [end, error] = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, digits);
    return error == std::errc() ? std::string (text, end) : std::string();
}

/** The value with six significant digits, as printf's "%g" (and a default std::ostream) writes
    it in the "C" locale: 0.5 is "0.5", 1234567 is "1.23457e+06". Neither locale has a say. */
inline std::string toGeneralText (double value)
{
    char text[32];
    const auto [end, error] = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);
    return error == std::errc() ? std::string (text, end) : std::string();
}
} // namespace zuvo
