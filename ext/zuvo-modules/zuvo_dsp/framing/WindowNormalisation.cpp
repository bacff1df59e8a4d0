/*
 * Overlap-adds the product of two windows and scales the first so that this sum sits around 1. The
 * scaling function takes its factor from the sum function's central frame.
 */
#include "WindowNormalisation.h"

#include "../containers/Vector.h"

#include <algorithm>

namespace zuvo::dsp
{
std::vector<float> overlapAddedWindowSum (const std::vector<float>& analysis, const std::vector<float>& synthesis, std::uint64_t hop)
{
    const auto n = std::min (analysis.size(), synthesis.size());
    if (n == 0 || hop == 0)
        return {};

    // f is the number of further copies on each side: n = 1024 and hop = 256 give f = 3, seven
    // copies and a central frame starting at 768.
    const auto f = static_cast<std::uint64_t> (std::max<std::int64_t> (0, static_cast<std::int64_t> (n / hop) - 1));
    std::vector<float> sum (n + 2 * f * hop, 0.0f);
    for (std::uint64_t copy = 0; copy < 2 * f + 1; ++copy)
        for (std::size_t i = 0; i < n; ++i)
            sum[copy * hop + i] += analysis[i] * synthesis[i];

    return { sum.begin() + static_cast<std::ptrdiff_t> (f * hop), sum.begin() + static_cast<std::ptrdiff_t> (f * hop + n) };
}

bool normaliseAnalysisWindow (std::vector<float>& analysis, const std::vector<float>& synthesis, std::uint64_t hop)
{
    const auto central = overlapAddedWindowSum (analysis, synthesis, hop);
    if (! central.empty())
    {
        const auto [lowest, highest] = std::minmax_element (central.begin(), central.end());
        const float centre = (*lowest + *highest) * 0.5f;
        // An all-zero product leaves the window as it is, which avoids a division by zero.
        if (centre > 0.0f)
            for (auto& x : analysis)
                x *= 1.0f / centre;
    }

    Vector<float, std::vector<float>> view (analysis);
    return ! view.isUnity();
}
} // namespace zuvo::dsp
