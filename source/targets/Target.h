#pragma once

#include <string_view>

#include "analysis/BandVector.h"

/** A spectral reference the measured spectrum is compared against: the mean level of every band
    and the tolerance around it, both in dB on the product's band layout. The corridor spans
    ltas - std to ltas + std.

    Factory targets and the targets made from reference tracks derive from it, so everything that
    consumes a target (the target controller, the analysis, the curve requests of the editor)
    handles them alike. A target owns its curves by value and allocates nothing else. */
class Target
{
public:
    Target (const BandVector& mean, const BandVector& tolerance) : ltas (mean), std (tolerance) {}
    Target (const Target&) = default;
    Target& operator= (const Target&) = default;
    virtual ~Target() = default;

    /** The display name as UTF-8; valid as long as the target's name does not change. */
    virtual std::string_view getName() const = 0;

    /** Mean level of each band, dB. */
    BandVector ltas;
    /** Half-width of the corridor in each band, dB. */
    BandVector std;
};
