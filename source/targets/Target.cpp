/*
 * Builds the table of factory targets from the constant curve data, with each curve's position as
 * its key.
 */
#include "Target.h"

#include <utility>

#include "FactoryTargetData.h"

namespace
{
template <std::size_t... Keys>
FactoryTargets makeTable (std::index_sequence<Keys...>)
{
    // Keys run 0 to 15; a seventeenth curve would otherwise be left out unnoticed.
    static_assert (sizeof... (Keys) == (std::size_t) FactoryTargetData::numTargets);
    return FactoryTargets { { std::pair<std::uint64_t, FactoryTarget> {
        (std::uint64_t) Keys,
        FactoryTarget (FactoryTargetData::curves[Keys].name, FactoryTargetData::curves[Keys].mean,
                       FactoryTargetData::curves[Keys].tolerance) }... } };
}
} // namespace

FactoryTargets makeFactoryTargets()
{
    return makeTable (std::make_index_sequence<16>());
}
