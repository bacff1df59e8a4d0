#pragma once

#include <cstdint>
#include <string_view>

#include <zuvo_utilities/zuvo_utilities.h>

#include "processing/BandVector.h"

/** A spectral reference: the mean level of each band and the tolerance around it, both in dB
    (the corridor spans ltas - std to ltas + std). Factory and reference-track targets derive from
    it, so every consumer handles them alike. */
class Target
{
public:
    Target (const BandVector& mean, const BandVector& tolerance) : ltas (mean), std (tolerance) {}
    Target (const Target&) = default;
    virtual ~Target() = default;

    virtual std::string_view getName() const = 0;

    BandVector ltas;
    BandVector std;
};

/** One of the sixteen factory targets; its name points at constant text. */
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

/** The factory table, keys 0 to 15 in ascending order. */
using FactoryTargets = zuvo::ConstantMap<std::uint64_t, FactoryTarget, 16>;

/** A copy of the product's factory table. */
FactoryTargets makeFactoryTargets();
