#pragma once

#include <cstdint>
#include <string_view>

namespace movra
{
/** The compile-time description of one parameter. One static object per parameter; its address is
    the template argument of every class that handles that parameter, so the numbers below become
    constants of those instantiations. */
template <typename T>
struct ParameterSpecConstants
{
    std::string_view id;   // lower snake case, unique; also the field name in the saved state
    std::string_view name; // shown by hosts and controls
    std::uint32_t kind;    // 1 or 2, carried along; no behaviour depends on it
    bool automatable;      // true: bridged to the host, false: internal
    T defaultValue;
    T minValue;
    T maxValue;
    T step;
};

/** Flags range over false..true and have no step, so their spec ends with the default. */
template <>
struct ParameterSpecConstants<bool>
{
    std::string_view id;
    std::string_view name;
    std::uint32_t kind;
    bool automatable;
    bool defaultValue;
};
} // namespace movra
