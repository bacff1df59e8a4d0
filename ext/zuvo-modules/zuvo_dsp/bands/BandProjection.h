#pragma once

#include "BandGenerator.h"
#include "../containers/AlignedBuffer.h"
#include "../maths/SpectrumKernels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace zuvo
{
/** Turns a band layout into overlapping triangular weights over the bins of an FFT of a given
    size and sample rate, and projects magnitude spectra onto the bands.

    Band i has its lower edge at bandFrequencies[i], its centre at [i + g] and its upper edge at
    [i + 2g] (g = the guard count), the upper edge clamped to the upper limit. The triangles of
    neighbouring bands overlap so that, without normalisation, their weights sum to 1 at every
    frequency inside the layout.

    prepare allocates (not for the audio thread); project allocates nothing. Each band's weights
    over its own bins are also kept packed one run after another, so a projection walks only the
    weights that count, in order, as vectorised dot products.

    A band's triangle is linear between the layout's band frequencies (its knots), so it is a sum
    of the narrow triangles ("hats") that rise from one knot to the next and fall to the one after,
    weighted by the band's own weight at each knot. Every bin lies under two hats only, against
    eight bands, so the projection sums the bins into the hats and combines seven hats per band:
    well under half the weights of the bands' own runs, with the same figures to a few units in
    the last place (every term is positive, so nothing cancels). prepare checks every band's
    weights against the hats; a band they do not reproduce (the last one when a bin lies exactly
    on its centre, where its clamped upper edge makes its weight a step) is summed from its own
    run. */
template <typename Generator>
class BandProjection : public Generator
{
public:
    enum NormalisationMode
    {
        noNormalisation = 0,        ///< the analyzer's setting
        multiplyByGuardCount = 1,
        divideByBandSum = 2
    };

    void setNormalisationMode (int mode) noexcept { normalisationMode = mode; }
    int getNormalisationMode() const noexcept { return normalisationMode; }

    /** Builds the weights and the bin interpolation tables for this sample rate and FFT size. */
    void prepare (double sampleRate, std::uint64_t fftSize)
    {
        // Without a usable rate or size there are no bins, and every band reads 0.
        const bool usable = fftSize > 0 && sampleRate > 0.0 && std::isfinite (sampleRate);
        this->fftSize = usable ? fftSize : 0;
        numBins = usable ? fftSize / 2 + 1 : 0;
        binWidth = usable ? static_cast<float> (sampleRate / static_cast<double> (fftSize)) : 0.0f;

        binFrequencies.resize (numBins);
        for (std::uint64_t k = 0; k < numBins; ++k)
            binFrequencies[k] = static_cast<float> (k) * binWidth;
        // Zeros past the last bin: the padded ends of the weight runs read them.
        magnitudes.resize (static_cast<std::size_t> (numBins) + runPadding);

        this->finaliseBands();

        const auto bands = this->numBands;
        weights.assign (bands, std::vector<float> (numBins, 0.0f));
        startBins.assign (bands, 0);
        endBins.assign (bands, 0);

        computeWeights();
        normalise();
        packWeightRuns();
        buildKnotProjection();
        computeBinInterpolation();
    }

    /** Band magnitudes (weighted sums of the bin magnitudes |X_k|) of a complex spectrum. Works
        over the bins and bands both sides have; bands outside the spectrum stay 0. */
    void project (const std::complex<float>* spectrum, std::uint64_t spectrumSize, float* bands, std::uint64_t bandCount) noexcept
    {
        const auto bins = std::min (numBins, spectrumSize);
        dsp::SpectrumKernels::magnitudes (spectrum, magnitudes.data(), static_cast<std::size_t> (bins));
        projectMagnitudes (bins, bands, bandCount);
    }

    /** The band magnitudes of the spectrum a + b, without forming the sum: the projection of the
        sum of two channels (their mono mix, up to a gain) straight from their spectra. */
    void projectSum (const std::complex<float>* a, const std::complex<float>* b, std::uint64_t spectrumSize,
                     float* bands, std::uint64_t bandCount) noexcept
    {
        const auto bins = std::min (numBins, spectrumSize);
        dsp::SpectrumKernels::magnitudesOfSum (a, b, magnitudes.data(), static_cast<std::size_t> (bins));
        projectMagnitudes (bins, bands, bandCount);
    }

    /** The length of a magnitude row for projectMagnitudeRows: the bins, then zeros that the
        padded ends of the weight runs read. */
    std::size_t getMagnitudeRowLength() const noexcept { return static_cast<std::size_t> (numBins) + rowPadding; }

    /** Projects several rows of bin magnitudes at once (bands[r] from rows[r]), as project does
        for one spectrum; every row holds getMagnitudeRowLength() values and every band array
        bandCount. Rows that start a cache line (dsp::AlignedBuffer) are read fastest. */
    void projectMagnitudeRows (const float* const* rows, float* const* bands, std::size_t count, std::uint64_t bandCount) noexcept
    {
        const auto used = std::min<std::size_t> (weightRuns().numBands, static_cast<std::size_t> (bandCount));

        if (! knotsUsable || used == 0)
        {
            auto runs = weightRuns();
            runs.numBands = used;
            if (used > 0)
                dsp::SpectrumKernels::projectRows (runs, rows, bands, count);
        }
        else
        {
            for (std::size_t first = 0; first < count; first += maxRowsPerPass)
            {
                const auto n = std::min (maxRowsPerPass, count - first);
                projectThroughKnots (rows + first, bands + first, n, used);
            }
        }

        for (std::size_t r = 0; r < count; ++r)
            std::fill (bands[r] + used, bands[r] + bandCount, 0.0f);
    }

    /** Whether projections go through the hats (see the class notes), and the bands that are
        summed from their own runs instead. */
    bool projectsThroughKnots() const noexcept { return knotsUsable; }
    const std::vector<std::uint32_t>& getBandsOutsideKnots() const noexcept { return denseBands; }

    std::uint64_t getFftSize() const noexcept { return fftSize; }
    std::uint64_t getNumBins() const noexcept { return numBins; }
    float getBinWidth() const noexcept { return binWidth; }
    const std::vector<float>& getBinFrequencies() const noexcept { return binFrequencies; }
    const std::vector<std::vector<float>>& getWeights() const noexcept { return weights; }
    const std::vector<int>& getStartBins() const noexcept { return startBins; }
    const std::vector<int>& getEndBins() const noexcept { return endBins; }
    const std::vector<float>& getLowerInterpolationWeights() const noexcept { return lowerInterpolationWeights; }
    const std::vector<float>& getUpperInterpolationWeights() const noexcept { return upperInterpolationWeights; }
    const std::vector<int>& getBandBelow() const noexcept { return bandBelow; }

    /** The band value at bin k, interpolated between the band centres around it. */
    template <typename Bands>
    float interpolateAtBin (const Bands& bandValues, std::uint64_t bin) const noexcept
    {
        const auto below = static_cast<std::size_t> (bandBelow[bin]);
        return lowerInterpolationWeights[bin] * bandValues[below] + upperInterpolationWeights[bin] * bandValues[below + 1];
    }

private:
    static constexpr std::size_t runPadding = 8;
    static constexpr std::size_t maxRowsPerPass = 8;
    /** How closely the hats must rebuild a band's weights, relative to the weight. */
    static constexpr float knotTolerance = 4.0e-6f;

    /** Bins [bins, numBins) of the magnitudes are zero (a shorter spectrum); bands past
        bandCount are not written. */
    void projectMagnitudes (std::uint64_t bins, float* bands, std::uint64_t bandCount) noexcept
    {
        std::fill (magnitudes.data() + bins, magnitudes.data() + magnitudes.size(), 0.0f);

        if (knotsUsable)
        {
            const float* row = magnitudes.data();
            projectMagnitudeRows (&row, &bands, 1, bandCount);
            return;
        }

        auto runs = weightRuns();
        runs.numBands = std::min<std::size_t> (runs.numBands, static_cast<std::size_t> (bandCount));

        if (runs.numBands > 0)
            dsp::SpectrumKernels::project (runs, magnitudes.data(), bands);
        std::fill (bands + runs.numBands, bands + bandCount, 0.0f);
    }

    /** Up to maxRowsPerPass rows: the bins into the hats, the hats into the bands, and the bands
        outside the hats from their own runs. */
    void projectThroughKnots (const float* const* rows, float* const* bands, std::size_t count, std::size_t used) noexcept
    {
        float* hats[maxRowsPerPass];
        float* dense[maxRowsPerPass];
        for (std::size_t r = 0; r < count; ++r)
        {
            hats[r] = knotScratch.data() + r * knotRowStride;
            dense[r] = denseScratch.data() + r * std::max<std::size_t> (denseBands.size(), 1);
        }

        dsp::SpectrumKernels::projectRows (knotRuns(), rows, hats, count);
        if (! denseBands.empty())
            dsp::SpectrumKernels::projectRows (denseRuns(), rows, dense, count);

        // A band's weights at its own edges are 0: it takes the 2g - 1 hats between them.
        const auto taps = 2 * static_cast<std::size_t> (this->bandsPerSemitone) - 1;
        for (std::size_t r = 0; r < count; ++r)
        {
            dsp::SpectrumKernels::slidingDot (knotCoefficients.data(), paddedBandCount, taps, hats[r] + 1, bandScratch.data(), paddedBandCount);
            std::copy_n (bandScratch.data(), used, bands[r]);
            for (std::size_t d = 0; d < denseBands.size(); ++d)
                if (denseBands[d] < used)
                    bands[r][denseBands[d]] = dense[r][d];
        }
    }

    static dsp::SpectrumKernels::WeightRuns runsOf (const dsp::AlignedBuffer& weightsOfRuns, const std::vector<std::uint32_t>& offsets,
                                                    const std::vector<std::int32_t>& starts, const std::vector<std::uint32_t>& lengths) noexcept
    {
        dsp::SpectrumKernels::WeightRuns runs;
        runs.weights = weightsOfRuns.data();
        runs.offsets = offsets.data();
        runs.startBins = starts.data();
        runs.paddedLengths = lengths.data();
        runs.numBands = offsets.size();
        return runs;
    }

    dsp::SpectrumKernels::WeightRuns weightRuns() const noexcept { return runsOf (runWeights, runOffsets, runStartBins, runLengths); }

    dsp::SpectrumKernels::WeightRuns knotRuns() const noexcept
    {
        return runsOf (knotRunWeights, knotRunOffsets, knotRunStartBins, knotRunLengths);
    }

    /** The runs of the bands the hats do not reproduce (one per entry of denseBands). */
    dsp::SpectrumKernels::WeightRuns denseRuns() const noexcept
    {
        return runsOf (runWeights, denseRunOffsets, denseRunStartBins, denseRunLengths);
    }

    /** Places count runs one after another: run i weighs lengthOf (i) bins from startOf (i), and
        starts at the multiple of 8 bins at or below that bin, with zero weights before it: every
        load of magnitudes from an aligned row is then aligned too and never straddles two cache
        lines, which pays for the few extra zeros. Lengths are padded to a multiple of 8. Gives
        the number of weights the runs hold. */
    template <typename StartOf, typename LengthOf>
    static std::size_t layOutRuns (std::size_t count, StartOf startOf, LengthOf lengthOf, std::vector<std::uint32_t>& offsets,
                                   std::vector<std::uint32_t>& lengths, std::vector<std::int32_t>& starts)
    {
        offsets.assign (count, 0);
        lengths.assign (count, 0);
        starts.assign (count, 0);
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto length = lengthOf (i);
            const auto start = startOf (i);
            const auto lead = length > 0 ? start % runPadding : 0;
            starts[i] = length > 0 ? static_cast<std::int32_t> (start - lead) : 0;
            offsets[i] = static_cast<std::uint32_t> (total);
            lengths[i] = static_cast<std::uint32_t> ((lead + length + runPadding - 1) / runPadding * runPadding);
            total += lengths[i];
        }
        return total;
    }

    /** Copies each band's weights over its bins into one contiguous array, run after run, so
        that a projection reads only the weights that count, in order. */
    void packWeightRuns()
    {
        const auto bands = weights.size();
        const auto total = layOutRuns (
            bands, [&] (std::size_t i) { return static_cast<std::size_t> (std::max (0, startBins[i])); },
            [&] (std::size_t i) { return runLengthOf (i); }, runOffsets, runLengths, runStartBins);

        runWeights.resize (std::max<std::size_t> (total, 1));
        for (std::size_t i = 0; i < bands; ++i)
        {
            const auto length = runLengthOf (i);
            if (length > 0)
                std::copy_n (weights[i].begin() + startBins[i], length,
                             runWeights.data() + runOffsets[i] + static_cast<std::size_t> (startBins[i] - runStartBins[i]));
        }
    }

    std::size_t runLengthOf (std::size_t band) const noexcept
    {
        const auto start = static_cast<std::uint64_t> (std::max (0, startBins[band]));
        const auto end = static_cast<std::uint64_t> (std::max (0, endBins[band]));
        return start < numBins && end > start ? static_cast<std::size_t> (std::min (end, numBins) - start) : 0;
    }

    float centre (std::size_t band) const noexcept { return this->bandFrequencies[band + static_cast<std::size_t> (this->bandsPerSemitone)]; }

    /** Band i's triangle: lower edge, centre, upper edge (clamped) and the slopes' reciprocals. */
    struct Triangle
    {
        float lower = 0.0f, centre = 0.0f, upper = 0.0f, fallingReciprocal = 0.0f, risingReciprocal = 0.0f;
    };

    Triangle triangleOf (std::size_t i) const noexcept
    {
        const auto g = static_cast<std::size_t> (this->bandsPerSemitone);
        const auto& f = this->bandFrequencies;
        Triangle t;
        t.lower = f[i];
        t.centre = f[i + g];
        t.upper = std::min (f[i + 2 * g], this->upperLimit);
        // Where the upper edge is clamped onto the centre (the last band) the falling slope is
        // infinitely steep: bins below the centre get 0, a bin exactly at it the rising slope.
        t.fallingReciprocal = 1.0f / (t.centre - t.upper);
        t.risingReciprocal = 1.0f / (t.centre - t.lower);
        return t;
    }

    /** The weight of a triangle at a frequency inside its edges (before normalisation). */
    float weightAt (const Triangle& t, float frequency) const noexcept
    {
        const auto guard = static_cast<float> (this->bandsPerSemitone);
        const float falling = (frequency - t.centre) * t.fallingReciprocal + 1.0f;
        const float rising = (frequency - t.lower) * t.risingReciprocal;
        const float smaller = falling < rising ? falling : rising; // a NaN first term yields the second
        return (smaller > 0.0f ? smaller : 0.0f) / guard;
    }

    void computeWeights() noexcept
    {
        const auto g = static_cast<std::size_t> (this->bandsPerSemitone);
        const auto& f = this->bandFrequencies;
        knotValues.assign (this->numBands * (2 * g + 1), 0.0f);
        if (f.size() < this->numBands + 2 * g)
            return;

        for (std::size_t i = 0; i < this->numBands; ++i)
        {
            if (numBins == 0)
                break;

            const auto t = triangleOf (i);
            const auto start = std::max (0, static_cast<int> (std::ceil (t.lower / binWidth)));
            const auto end = static_cast<int> (std::min<double> (std::floor (t.upper / binWidth) + 1.0, static_cast<double> (numBins)));
            startBins[i] = start;
            endBins[i] = end;

            // The weights at the knots, for the hats: 0 on and beyond the edges (where the slopes
            // would leave a rounding residue that the bins' own range check never sees).
            for (std::size_t p = 0; p <= 2 * g; ++p)
                if (f[i + p] > t.lower && f[i + p] < t.upper)
                    knotValues[i * (2 * g + 1) + p] = weightAt (t, f[i + p]);

            if (static_cast<std::uint64_t> (start) >= numBins)
                continue;

            auto& w = weights[i];
            for (int k = start; k < end; ++k)
                w[static_cast<std::size_t> (k)] = weightAt (t, binFrequencies[static_cast<std::size_t> (k)]);
        }
    }

    void normalise() noexcept
    {
        const auto taps = 2 * static_cast<std::size_t> (this->bandsPerSemitone) + 1;
        for (std::size_t b = 0; b < weights.size(); ++b)
        {
            float scale = 1.0f;
            if (normalisationMode == multiplyByGuardCount)
            {
                scale = static_cast<float> (this->bandsPerSemitone);
                for (auto& x : weights[b])
                    x *= scale;
            }
            else if (normalisationMode == divideByBandSum)
            {
                float sum = 0.0f;
                for (auto x : weights[b])
                    sum += x;
                if (sum == 0.0f)
                    continue;
                for (auto& x : weights[b])
                    x /= sum;
                for (std::size_t p = 0; p < taps && b * taps + p < knotValues.size(); ++p)
                    knotValues[b * taps + p] /= sum;
                continue;
            }
            for (std::size_t p = 0; p < taps && b * taps + p < knotValues.size(); ++p)
                knotValues[b * taps + p] *= scale;
        }
    }

    /** The hats over the bins, the bands' weights at the knots as the coefficients of a sliding
        dot product, and the bands the hats do not reproduce. */
    void buildKnotProjection()
    {
        knotsUsable = false;
        rowPadding = runPadding;
        denseBands.clear();
        knotRunOffsets.clear();
        knotRunLengths.clear();
        knotRunStartBins.clear();

        const auto g = static_cast<std::size_t> (this->bandsPerSemitone);
        const auto bands = this->numBands;
        const auto& f = this->bandFrequencies;
        const auto numKnots = bands + 2 * g;
        if (numBins == 0 || bands == 0 || g == 0 || f.size() < numKnots || knotValues.size() < bands * (2 * g + 1))
            return;
        for (std::size_t j = 0; j < numKnots; ++j)
            if (! std::isfinite (f[j]) || (j > 0 && ! (f[j] > f[j - 1])))
                return;

        // Segment j holds the bins from knot j up to (not including) knot j + 1.
        std::vector<std::size_t> segmentStart (numKnots);
        for (std::size_t j = 0; j < numKnots; ++j)
            segmentStart[j] = static_cast<std::size_t> (std::lower_bound (binFrequencies.begin(), binFrequencies.end(), f[j])
                                                        - binFrequencies.begin());

        // Hat j rises over segment j - 1 and falls over segment j.
        const auto rising = [&] (std::size_t j, std::size_t k) { return (binFrequencies[k] - f[j - 1]) / (f[j] - f[j - 1]); };
        const auto falling = [&] (std::size_t j, std::size_t k) { return (f[j + 1] - binFrequencies[k]) / (f[j + 1] - f[j]); };
        const auto hatStart = [&] (std::size_t j) { return j > 0 ? segmentStart[j - 1] : segmentStart[0]; };
        const auto hatEnd = [&] (std::size_t j) { return j + 1 < numKnots ? segmentStart[j + 1] : segmentStart[j]; };
        const auto hatAt = [&] (std::size_t j, std::size_t k) {
            if (j > 0 && k >= segmentStart[j - 1] && k < segmentStart[j])
                return rising (j, k);
            if (j + 1 < numKnots && k >= segmentStart[j] && k < segmentStart[j + 1])
                return falling (j, k);
            return 0.0f;
        };

        layOutRuns (
            numKnots, hatStart, [&] (std::size_t j) { return hatEnd (j) > hatStart (j) ? hatEnd (j) - hatStart (j) : 0; },
            knotRunOffsets, knotRunLengths, knotRunStartBins);

        // The projection takes four runs at a time and walks them together as far as the
        // shortest goes; runs of one length (zeros added) leave it no branchy remainders.
        std::size_t total = 0;
        for (std::size_t j = 0; j < numKnots; ++j)
        {
            const auto group = j / 4 * 4;
            std::uint32_t longest = 0;
            for (auto q = group; q < std::min (group + 4, numKnots); ++q)
                longest = std::max (longest, knotRunLengths[q]);
            knotRunLengths[j] = longest;
            knotRunOffsets[j] = static_cast<std::uint32_t> (total);
            total += longest;
            const auto end = static_cast<std::size_t> (knotRunStartBins[j]) + longest;
            rowPadding = std::max (rowPadding, end > numBins ? end - static_cast<std::size_t> (numBins) : 0);
        }
        magnitudes.resize (static_cast<std::size_t> (numBins) + rowPadding);
        knotRunWeights.resize (std::max<std::size_t> (total, 1));
        for (std::size_t j = 0; j < numKnots; ++j)
            for (std::uint32_t q = 0; q < knotRunLengths[j]; ++q)
            {
                const auto k = static_cast<std::size_t> (knotRunStartBins[j]) + q;
                if (k < numBins)
                    knotRunWeights.data()[knotRunOffsets[j] + q] = hatAt (j, k);
            }

        // Every band's weights rebuilt from the hats, bin by bin, against its own: inside the
        // band's knots through the hats, outside them the band must have no weight at all.
        const auto taps = 2 * g + 1;
        std::vector<bool> reproduced (bands, true);
        for (std::size_t i = 0; i < bands; ++i)
        {
            const float* values = knotValues.data() + i * taps;
            const auto& w = weights[i];
            const float largest = *std::max_element (w.begin(), w.end());
            const auto from = segmentStart[i];
            const auto to = segmentStart[i + 2 * g];
            for (std::size_t k = 0; k < numBins && reproduced[i]; ++k)
                if ((k < from || k >= to) && w[k] != 0.0f)
                    reproduced[i] = std::abs (w[k]) <= 1.0e-7f * largest;

            // Bin k lies in segment s (knot s up to knot s + 1), under the fall of hat s and the
            // rise of hat s + 1.
            std::size_t s = i;
            for (auto k = from; k < to && reproduced[i]; ++k)
            {
                while (s + 1 < i + 2 * g && segmentStart[s + 1] <= k)
                    ++s;
                const float rebuilt = values[s - i] * falling (s, k) + values[s + 1 - i] * rising (s + 1, k);
                const float error = std::abs (rebuilt - w[k]);
                reproduced[i] = error <= knotTolerance * std::max (std::abs (w[k]), std::abs (rebuilt)) + 1.0e-7f * largest;
            }
        }

        // The coefficients of the sliding dot product: row p - 1 holds every band's weight at its
        // knot p, for the inner knots 1 .. 2g - 1 (the edges hold 0).
        paddedBandCount = (bands + runPadding - 1) / runPadding * runPadding;
        knotCoefficients.resize ((taps - 2) * paddedBandCount);
        for (std::size_t i = 0; i < bands; ++i)
            for (std::size_t p = 1; p + 1 < taps; ++p)
                knotCoefficients.data()[(p - 1) * paddedBandCount + i] = reproduced[i] ? knotValues[i * taps + p] : 0.0f;

        for (std::size_t i = 0; i < bands; ++i)
            if (! reproduced[i] && runLengthOf (i) > 0)
                denseBands.push_back (static_cast<std::uint32_t> (i));
        denseRunOffsets.clear();
        denseRunLengths.clear();
        denseRunStartBins.clear();
        for (auto b : denseBands)
        {
            denseRunOffsets.push_back (runOffsets[b]);
            denseRunLengths.push_back (runLengths[b]);
            denseRunStartBins.push_back (runStartBins[b]);
        }

        // The sliding dot product reads taps - 1 hats past the last band of a padded group.
        knotRowStride = std::max (numKnots, paddedBandCount + taps) + runPadding;
        knotScratch.resize (maxRowsPerPass * knotRowStride);
        bandScratch.resize (paddedBandCount);
        denseScratch.resize (maxRowsPerPass * std::max<std::size_t> (denseBands.size(), 1));
        knotsUsable = true;
    }

    void computeBinInterpolation()
    {
        const auto bands = this->numBands;
        lowerInterpolationWeights.assign (numBins, 0.0f);
        upperInterpolationWeights.assign (numBins, 0.0f);
        bandBelow.assign (numBins, 0);
        if (bands < 2 || this->bandFrequencies.size() < bands + static_cast<std::size_t> (this->bandsPerSemitone))
            return;

        std::size_t j = 1;
        for (std::uint64_t k = 0; k < numBins; ++k)
        {
            const float frequency = binFrequencies[k];
            if (frequency <= centre (0))
            {
                lowerInterpolationWeights[k] = 1.0f;
                bandBelow[k] = 0;
            }
            else if (frequency >= centre (bands - 1))
            {
                upperInterpolationWeights[k] = 1.0f;
                bandBelow[k] = static_cast<int> (bands - 2);
            }
            else
            {
                while (centre (j) < frequency)
                    ++j;
                const float lowerWeight = 1.0f - (frequency - centre (j - 1)) / (centre (j) - centre (j - 1));
                lowerInterpolationWeights[k] = lowerWeight;
                upperInterpolationWeights[k] = 1.0f - lowerWeight;
                bandBelow[k] = static_cast<int> (j - 1);
            }
        }
    }

    int normalisationMode = noNormalisation;
    std::uint64_t fftSize = 0;
    std::uint64_t numBins = 0;
    float binWidth = 0.0f;
    dsp::AlignedBuffer magnitudes;
    std::vector<float> binFrequencies;
    std::vector<std::vector<float>> weights;
    std::vector<int> startBins;
    std::vector<int> endBins;
    std::vector<float> lowerInterpolationWeights;
    std::vector<float> upperInterpolationWeights;
    std::vector<int> bandBelow;
    dsp::AlignedBuffer runWeights;
    std::vector<std::uint32_t> runOffsets;
    std::vector<std::uint32_t> runLengths;
    std::vector<std::int32_t> runStartBins;

    std::vector<float> knotValues; // per band, its weights at its 2g + 1 knots
    bool knotsUsable = false;
    std::size_t rowPadding = runPadding; // readable zeros a magnitude row holds past the last bin
    dsp::AlignedBuffer knotRunWeights;
    std::vector<std::uint32_t> knotRunOffsets;
    std::vector<std::uint32_t> knotRunLengths;
    std::vector<std::int32_t> knotRunStartBins;
    dsp::AlignedBuffer knotCoefficients;
    std::size_t paddedBandCount = 0;
    std::size_t knotRowStride = 0;
    dsp::AlignedBuffer knotScratch;
    dsp::AlignedBuffer bandScratch;
    dsp::AlignedBuffer denseScratch;
    std::vector<std::uint32_t> denseBands;
    std::vector<std::uint32_t> denseRunOffsets;
    std::vector<std::uint32_t> denseRunLengths;
    std::vector<std::int32_t> denseRunStartBins;
};
} // namespace zuvo
