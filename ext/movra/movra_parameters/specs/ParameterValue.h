#pragma once

#include <cstddef>
#include <type_traits>
#include <variant>

namespace movra
{
/** The value of any parameter: tag 0 float, 1 int, 2 bool. No operation converts between the three
    types; every receiver checks the tag against its own type. */
using ParameterValue = std::variant<float, int, bool>;

static_assert (sizeof (ParameterValue) == 8, "a parameter value must fit one 8-byte word");
static_assert (std::is_trivially_copyable_v<ParameterValue>);

/** The tag that a parameter of value type T carries in a ParameterValue. */
template <typename T>
constexpr std::size_t parameterValueTag()
{
    static_assert (std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, bool>,
                   "parameters are float, int or bool");
    if constexpr (std::is_same_v<T, float>)
        return 0;
    else if constexpr (std::is_same_v<T, int>)
        return 1;
    else
        return 2;
}
} // namespace movra
