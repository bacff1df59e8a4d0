#include "FactoryTarget.h"

#include <utility>

#include "FactoryTargetData.h"

namespace
{
template <std::size_t... Keys>
FactoryTargets makeTable (std::index_sequence<Keys...>)
{
    static_assert (sizeof... (Keys) == (std::size_t) FactoryTargetData::numTargets);
    static_assert (FactoryTargetData::numBands == (int) numAnalysisBands);

    using FactoryTargetData::curves;
    return FactoryTargets { { std::pair<std::uint64_t, FactoryTarget> {
        (std::uint64_t) Keys, FactoryTarget (curves[Keys].name, curves[Keys].mean, curves[Keys].tolerance) }... } };
}
} // namespace

const FactoryTargets& getFactoryTargetTable()
{
    // A function-level static: other static initialisers may ask for the table before this
    // file's globals would have been built.
    static const FactoryTargets table = makeTable (std::make_index_sequence<FactoryTargetData::numTargets>());
    return table;
}
