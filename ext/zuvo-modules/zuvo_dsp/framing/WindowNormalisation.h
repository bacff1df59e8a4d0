#pragma once

#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** Scales the analysis window so that the product analysis x synthesis, overlap-added at the hop,
    is centred on 1 across a frame: the mean of the smallest and largest overlap-added value over
    the central frame becomes 1. Returns whether the scaled window differs from all ones (the
    window must then be applied). Allocates. */
bool normaliseAnalysisWindow (std::vector<float>& analysis, const std::vector<float>& synthesis, std::uint64_t hop);

/** The overlap-added sum of analysis x synthesis at spacing `hop`, over the central frame. */
std::vector<float> overlapAddedWindowSum (const std::vector<float>& analysis, const std::vector<float>& synthesis, std::uint64_t hop);
} // namespace zuvo::dsp
