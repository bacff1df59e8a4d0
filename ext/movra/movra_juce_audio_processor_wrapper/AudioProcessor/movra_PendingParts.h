#pragma once

namespace movra
{
/** Gives every parameter its registry index: the automatable ones first (0 to 9, the indices the
    host will see), then the internal ones, each group in catalogue order. This numbering stands in
    for the host parameter registration, which records the same indices as it publishes the
    automatable parameters to the host. */
inline void registerParameterIndices (MemoryViewParameterHelpers& registry, const ParameterInstanceSet& parameters)
{
    int index = 0;
    const auto add = [&] (const auto&... instances) { (registry.registerParameter (index++, instances.getId()), ...); };
    std::apply (add, parameters.automatableParameters);
    std::apply (add, parameters.internalParameters);
}
} // namespace movra
