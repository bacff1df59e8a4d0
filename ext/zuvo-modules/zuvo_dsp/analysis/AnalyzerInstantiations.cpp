/*
 * Generates the code of the band-limited analyzer templates once, matching the header's extern
 * declarations.
 */
#include "AnalyzerWithBandProjection.h"

namespace zuvo
{
template class BandProjection<BandLimitedLinLogBandGenerator>;
template class dsp::MagnitudeProjection<BandProjection<BandLimitedLinLogBandGenerator>>;
template class AnalyzerWithBandProjection<BandProjection<BandLimitedLinLogBandGenerator>>;
} // namespace zuvo
