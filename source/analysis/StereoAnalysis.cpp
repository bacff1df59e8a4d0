/*
 * Turns two channels' spectra and band magnitudes into correlation and width figures, and compares
 * a smoothed band curve with a target curve in three regions. For the correlations, the bins are
 * cut into pieces, the cross sums are taken once per piece, and each region adds up the pieces
 * inside it. The widths then need those correlations, so they come second. The band quality part
 * takes its curves, region bands and level from other threads through buffers and atomics, and
 * reads them afresh for each frame it processes.
 */
#include "StereoAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <limits>

#include <zuvo_dsp/maths/SpectrumKernels.h>

namespace
{
constexpr float epsilon23 = 1.0f / 8388608.0f; // 2^-23

struct Accumulator
{
    // The correlation is the real part of the cross sum over the root of the two energies.
    float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;

    /** Sums that overflow (finite samples near the float limit) have no meaningful correlation;
        they read as 0, uncorrelated, so nothing non-finite reaches the streams or the state. */
    float correlation() const noexcept
    {
        // The small term keeps silence from becoming 0 / 0: empty sums give 0. It also pulls very
        // quiet input towards 0: with all three sums at 1e-4 the result is about 0.28, not 1.
        const float divisor = std::sqrt (sxx * syy + epsilon23);
        if (! std::isfinite (divisor) || divisor == 0.0f)
            return 0.0f;
        const float value = sxy / divisor;
        return std::isfinite (value) ? value : 0.0f;
    }
};
} // namespace

namespace
{
struct Region
{
    float from, to;
};

// Order is low, mid, high, whole range, with both ends inclusive. If high lies below low, mid
// shrinks to the single frequency low instead of running backwards.
std::array<Region, 4> regionsAt (float low, float high) noexcept
{
    constexpr float largest = std::numeric_limits<float>::max();
    return { Region { 0.0f, std::max (low, 0.0f) }, Region { low, std::max (low, high) }, Region { high, std::max (high, largest) },
             Region { 0.0f, largest } };
}
} // namespace

StereoAnalysis::Pieces StereoAnalysis::piecesFor (const float* binFrequencies, size_t numBins) const noexcept
{
    // Each limit is loaded once, so all four regions of one call are built from the same two
    // values.
    const auto regions = regionsAt (lowLimit.load(), highLimit.load());

    // The bin frequencies rise, so every region covers one contiguous run of bins (both limits
    // included, so a bin exactly on a limit counts in both neighbouring regions). The runs
    // overlap (the whole range holds the three regions), so the spectrum is summed once, in the
    // pieces between all their ends, and each region adds up the pieces it covers.
    Pieces pieces;
    for (size_t i = 0; i < 4; ++i)
    {
        // Inclusive frequencies become half-open bin ranges. With bins at 0, 100, 200, 300 and 400
        // Hz and limits 200 and 300, the ranges are [0, 3), [2, 4), [3, 5) and [0, 5), which leave
        // the cuts 0, 2, 3, 4, 5.
        pieces.firsts[i] = (size_t) (std::lower_bound (binFrequencies, binFrequencies + numBins, regions[i].from) - binFrequencies);
        pieces.ends[i] = (size_t) (std::upper_bound (binFrequencies, binFrequencies + numBins, regions[i].to) - binFrequencies);
        // A region without bins adds no cuts but keeps its firsts and ends, so the summing step
        // has to repeat this test.
        if (pieces.ends[i] <= pieces.firsts[i])
            continue;
        pieces.cuts[pieces.numCuts++] = pieces.firsts[i];
        pieces.cuts[pieces.numCuts++] = pieces.ends[i];
    }
    // At most eight ends, sorted in place with repeats dropped. (An insertion sort: std::sort's
    // branch for long ranges makes GCC warn about reading past the array.)
    auto& cuts = pieces.cuts;
    // Before each turn the first i cuts are in order; the rotation moves cut i to its place among
    // them.
    for (size_t i = 1; i < pieces.numCuts; ++i)
        std::rotate (std::upper_bound (cuts.begin(), cuts.begin() + (std::ptrdiff_t) i, cuts[i]), cuts.begin() + (std::ptrdiff_t) i,
                     cuts.begin() + (std::ptrdiff_t) i + 1);
    // Without repeats the cuts rise strictly, so no piece is empty. Entries past numCuts are
    // leftovers and must not be read.
    pieces.numCuts = (size_t) (std::unique (cuts.begin(), cuts.begin() + (std::ptrdiff_t) pieces.numCuts) - cuts.begin());
    return pieces;
}

// The sums must belong to these same pieces, one for each pair of neighbouring cuts.
void StereoAnalysis::computeCorrelations (const Pieces& pieces, const zuvo::dsp::SpectrumKernels::CrossSums* sums) noexcept
{
    Accumulator accumulators[4] {};
    // Written as c + 1 < numCuts because numCuts - 1 would wrap around when there are no cuts.
    for (size_t c = 0; c + 1 < pieces.numCuts; ++c)
    {
        const auto& piece = sums[c];
        for (size_t i = 0; i < 4; ++i)
        {
            // Both ends of every non-empty region are cuts, so a piece lies either wholly inside a
            // region or wholly outside it, never across its edge.
            if (pieces.ends[i] <= pieces.firsts[i] || pieces.cuts[c] < pieces.firsts[i] || pieces.cuts[c + 1] > pieces.ends[i])
                continue;
            auto& acc = accumulators[i];
            acc.sxy += piece.xyRe;
            acc.sxx += piece.xx;
            acc.syy += piece.yy;
        }
    }

    for (size_t i = 0; i < 4; ++i)
        correlations[i] = accumulators[i].correlation();
}

void StereoAnalysis::computeCorrelations (const std::complex<float>* left, const std::complex<float>* right,
                                          const float* binFrequencies, size_t numBins) noexcept
{
    const auto pieces = piecesFor (binFrequencies, numBins);
    // Only the first numCuts - 1 entries are filled, and only those are read.
    PieceSums sums;
    for (size_t c = 0; c + 1 < pieces.numCuts; ++c)
        sums[c] = zuvo::dsp::SpectrumKernels::crossSums (left, right, pieces.cuts[c], pieces.cuts[c + 1]);
    computeCorrelations (pieces, sums.data());
}

void computeStereoWidths (const BandVector& leftMagnitudes, const BandVector& rightMagnitudes,
                          const std::array<float, 4>& correlations, std::array<float, 8>& widths) noexcept
{
    const float a = sumOf (leftMagnitudes.data(), numAnalysisBands);
    const float b = sumOf (rightMagnitudes.data(), numAnalysisBands);

    // The angle runs from 0 (left only) through 0.5 (equal) to 1 (right only). Sums of 1 and 3
    // give about 0.795, hence a balance of 0.59 and a spread of 0.64; a correlation of 0.5 then
    // yields an interval of about 27 to 91.
    float angle;
    if (std::abs (a - b) < epsilon23)
        angle = 0.5f;
    else if (a < epsilon23)
        angle = 1.0f;
    else
        angle = std::atan (b / a) / 1.5707964f;

    float balance = 2.0f * angle - 1.0f;
    // Spread is 1 at the centre and 0 at either side. Silence counts as centred, so without the
    // threshold it would show the full width.
    float spread = (a + b < 2.3841858e-7f) ? 0.0f : std::sqrt (1.0f - std::abs (balance));

    // Magnitudes that overflow their sums leave no balance to speak of: the interval collapses to
    // the centre rather than carry a NaN to the display.
    if (! std::isfinite (balance) || ! std::isfinite (spread))
        balance = spread = 0.0f;

    for (size_t region = 0; region < 4; ++region)
    {
        const float correlation = std::isfinite (correlations[region]) ? correlations[region] : 0.0f;
        // The sign of the correlation is dropped: -1 narrows the interval to a point just as +1
        // does.
        const float w = (1.0f - std::abs (correlation)) * spread;
        const float minimum = juce::jlimit (-1.0f, 1.0f, balance - w) * 100.0f;
        // A correlation rounded slightly beyond 1 makes w negative; the outer maximum still keeps
        // the pair in order.
        const float maximum = std::max (juce::jlimit (-1.0f, 1.0f, balance + w) * 100.0f, minimum);
        widths[region * 2] = minimum;
        widths[region * 2 + 1] = maximum;
    }
}

// Returns 0 when there are no bands or the frequency is not finite, since no distance then beats
// the starting value.
uint64_t nearestBand (const float* bandFrequencies, size_t numBands, float frequency) noexcept
{
    uint64_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t band = 0; band < numBands; ++band)
    {
        const float distance = std::abs (bandFrequencies[band] - frequency);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = band;
        }
    }
    return best;
}

//==============================================================================
BandQualityAnalysis::BandQualityAnalysis() = default;

void BandQualityAnalysis::pushTargetCurves (const BandVector& mean, const BandVector& tolerance)
{
    // The lock only orders writers among themselves; process reads the buffers without taking it.
    const std::lock_guard<std::mutex> writer (curveWriterLock);
    targetMeanBuffer.push (mean);
    toleranceBuffer.push (tolerance);
}

// Stored as given; process bounds and orders the values when it reads them.
void BandQualityAnalysis::setRegionBands (uint64_t lowEnd, uint64_t highStart) noexcept
{
    lowRegionEnd.store (lowEnd);
    highRegionStart.store (highStart);
}

void BandQualityAnalysis::process (const BandVector& smoothedAverage) noexcept
{
    auto target = targetMeanBuffer.read();
    // Moves the whole curve so that its mean lands on the target level: a mean of -30 with a level
    // of -18 adds 12 to each band. The tolerance is a distance, so it is not shifted.
    const float shift = targetLevel.load() - meanOf (target);
    for (auto& value : target)
        value += shift;
    const auto tolerance = toleranceBuffer.read();

    // Low [0, lowEnd), mid [lowEnd, h), high [h, 331): the top band belongs to no region.
    const uint64_t lowEnd = std::min<uint64_t> (lowRegionEnd.load(), numAnalysisBands - 1);
    // Mid always keeps at least one band. The defaults 21 and 213 give bands 0 to 20, 21 to 212
    // and 213 to 330.
    const uint64_t h = std::min<uint64_t> (std::max (lowEnd + 1, highRegionStart.load()), numAnalysisBands);
    const uint64_t n = h < numAnalysisBands - 1 ? numAnalysisBands - 1 - h : 0;
    const std::pair<uint64_t, uint64_t> bounds[3] = { { 0, lowEnd }, { lowEnd, h }, { h, h + n } };

    for (size_t r = 0; r < 3; ++r)
    {
        const auto [begin, end] = bounds[r];
        auto& region = regions[r];
        // An empty region has no mean to divide out, so it gets fixed values and counts as outside
        // tolerance.
        if (end <= begin)
        {
            region = { -100.0f, 0.0f, 0.0f, false };
            continue;
        }
        const auto n = (size_t) (end - begin);
        const float measured = sumOf (smoothedAverage.data() + begin, n);
        const float targetSum = sumOf (target.data() + begin, n);
        const float toleranceSum = sumOf (tolerance.data() + begin, n);
        const auto count = (float) n;
        region.measuredMean = measured / count;
        region.targetMean = targetSum / count;
        region.toleranceMean = toleranceSum / count;
        // Means are compared, not single bands, so an excess and a lack within one region can
        // cancel out. A difference equal to the tolerance still passes.
        region.isWithinTolerance = region.toleranceMean >= std::abs (region.targetMean - region.measuredMean);
    }
}

// The order of these six elements is what setState reads back by index, so both must change
// together.
juce::var BandQualityAnalysis::getState() const
{
    juce::Array<juce::var> regionList;
    for (const auto& region : regions)
        regionList.add (juce::Array<juce::var> { (double) region.measuredMean, (double) region.targetMean,
                                                 (double) region.toleranceMean, region.isWithinTolerance });

    juce::Array<juce::var> state;
    state.add (regionList);
    state.add (bandListToVar (targetMeanBuffer.read()));
    state.add (bandListToVar (toleranceBuffer.read()));
    state.add ((int) lowRegionEnd.load());
    state.add ((int) highRegionStart.load());
    state.add ((double) targetLevel.load());
    return state;
}

void BandQualityAnalysis::setState (const juce::var& state)
{
    const auto* elements = state.getArray();
    if (elements == nullptr || elements->size() != 6)
        return;

    if (const auto* regionList = (*elements)[0].getArray(); regionList != nullptr && regionList->size() == 3)
    {
        for (int r = 0; r < 3; ++r)
        {
            const auto* record = (*regionList)[r].getArray();
            if (record == nullptr || record->size() != 4)
                continue;
            // A record is taken whole or not at all; one bad number leaves that region's present
            // values.
            const BandQualityRegion restored { (float) (double) (*record)[0], (float) (double) (*record)[1],
                                               (float) (double) (*record)[2], (bool) (*record)[3] };
            if (std::isfinite (restored.measuredMean) && std::isfinite (restored.targetMean)
                && std::isfinite (restored.toleranceMean))
                regions[(size_t) r] = restored;
        }
    }

    {
        // Held across both pushes so that another writer's pair cannot fall between them. A curve
        // that fails to read leaves the current one in place.
        const std::lock_guard<std::mutex> writer (curveWriterLock);
        BandVector curve;
        if (readBandList ((*elements)[1], curve))
            targetMeanBuffer.push (curve);
        if (readBandList ((*elements)[2], curve))
            toleranceBuffer.push (curve);
    }

    const auto low = readStoredWholeNumber ((*elements)[3]);
    const auto high = readStoredWholeNumber ((*elements)[4]);
    // Equal bands are accepted: 100 and 100 make process use band 100 as mid and start high at
    // 101.
    if (0 <= low && low <= high && high <= (int64_t) numAnalysisBands - 1)
        setRegionBands ((uint64_t) low, (uint64_t) high);

    const auto level = (float) (double) (*elements)[5];
    // A non-finite level would spread through the shift into every band of the target.
    if (std::isfinite (level))
        targetLevel.store (level);
}
