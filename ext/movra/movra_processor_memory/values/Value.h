#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace movra
{
/** The one value type carried by requests, resources and actions.

    The order of the alternatives is part of the contract: typed wrappers test the alternative
    index, so never reorder or insert. Index 0 (nothing) is the default and stands for "no
    argument" and "no result".
*/
using Value = std::variant<std::monostate,                    // 0 nothing
                           float,                             // 1
                           std::int32_t,                      // 2
                           bool,                              // 3
                           std::string,                       // 4 UTF-8 text
                           std::vector<std::uint8_t>,         // 5 bytes
                           std::vector<float>,                // 6
                           std::vector<std::int32_t>,         // 7
                           std::vector<std::string>,          // 8
                           std::map<std::int32_t, std::string>, // 9
                           std::map<std::string, std::int32_t>>; // 10

/** Marks "no argument" in typed request specs. */
using NoValue = std::monostate;

/** Reads alternative T of a value.

    Raises std::bad_variant_access with its plain text ("bad variant access") when the value holds
    another alternative; std::get's own message differs between standard libraries, and callers
    report this text. Nothing converts between alternatives.
*/
template <typename T>
const T& getValueAs (const Value& value)
{
    if (const auto* held = std::get_if<T> (&value))
        return *held;

    throw std::bad_variant_access();
}

template <typename T>
T& getValueAs (Value& value)
{
    if (auto* held = std::get_if<T> (&value))
        return *held;

    throw std::bad_variant_access();
}

/** Wraps a typed value into its own alternative (no conversions, so a bool stays a bool). */
template <typename T>
Value makeValue (T&& typed)
{
    return Value (std::in_place_type<std::decay_t<T>>, std::forward<T> (typed));
}
} // namespace movra
