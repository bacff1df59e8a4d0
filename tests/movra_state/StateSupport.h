#pragma once

#include <movra_state/movra_state.h>

#include <string>
#include <tuple>
#include <utility>

namespace movra::test
{
template <typename Tuple, typename Fn>
void forEachInstance (const Tuple& tuple, Fn&& fn)
{
    std::apply ([&fn] (auto&... instances) { (fn (instances), ...); }, tuple);
}

/** A value of the parameter other than its default, inside its range and on its grid. */
template <typename Instance>
typename Instance::ValueType otherValue (const Instance&)
{
    using T = typename Instance::ValueType;
    const auto& spec = Instance::spec();
    if constexpr (std::is_same_v<T, bool>)
        return ! spec.defaultValue;
    else
        return spec.defaultValue == spec.maxValue ? spec.minValue : spec.maxValue;
}

/** Moves every parameter of the set away from its default. */
inline void changeEveryParameter (ParameterInstanceSet& set)
{
    forEachInstance (set.allParameters, [] (auto& instance) { instance.setValue (otherValue (instance)); });
}

inline std::string serialise (const google::protobuf::MessageLite& message)
{
    std::string bytes;
    message.SerializeToString (&bytes);
    return bytes;
}
} // namespace movra::test
