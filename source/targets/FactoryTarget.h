#pragma once

#include <cstdint>
#include <string_view>

#include <zuvo_utilities/zuvo_utilities.h>

#include "Target.h"

/** One of the sixteen targets compiled into the product. Its name points at constant text, so a
    copy shares the text instead of owning one. */
class FactoryTarget : public Target
{
public:
    FactoryTarget (std::string_view targetName, const BandVector& mean, const BandVector& tolerance)
        : Target (mean, tolerance), name (targetName)
    {
    }

    std::string_view getName() const override { return name; }

    std::string_view name;
};

/** The factory table: keys 0 to 15 in ascending order, each with its target. */
using FactoryTargets = zuvo::ConstantMap<std::uint64_t, FactoryTarget, 16>;

/** The product's factory table. Built from the generated curve data on first use and constant
    from then on; any thread may read it. */
const FactoryTargets& getFactoryTargetTable();

/** A copy of the factory table, the form in which the controllers take it. */
inline FactoryTargets makeFactoryTargets()
{
    return getFactoryTargetTable();
}

/** The table key a parameter value selects. The int is widened with its sign, so a negative
    value becomes a key far outside the table and never matches. */
inline std::uint64_t factoryKeyFromParameterValue (int value) noexcept
{
    return static_cast<std::uint64_t> (static_cast<std::int64_t> (value));
}
