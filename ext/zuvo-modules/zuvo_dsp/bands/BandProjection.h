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
    weights that count, in order, as vectorised dot products. */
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
    std::size_t getMagnitudeRowLength() const noexcept { return static_cast<std::size_t> (numBins) + runPadding; }

    /** Projects several rows of bin magnitudes at once (bands[r] from rows[r]), as project does
        for one spectrum; every row holds getMagnitudeRowLength() values and every band array
        bandCount. Rows that start a cache line (dsp::AlignedBuffer) are read fastest. */
    void projectMagnitudeRows (const float* const* rows, float* const* bands, std::size_t count, std::uint64_t bandCount) noexcept
    {
        auto runs = weightRuns();
        runs.numBands = std::min<std::size_t> (runs.numBands, static_cast<std::size_t> (bandCount));
        if (runs.numBands > 0)
            dsp::SpectrumKernels::projectRows (runs, rows, bands, count);
        for (std::size_t r = 0; r < count; ++r)
            std::fill (bands[r] + runs.numBands, bands[r] + bandCount, 0.0f);
    }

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

    /** Bins [bins, numBins) of the magnitudes are zero (a shorter spectrum); bands past
        bandCount are not written. */
    void projectMagnitudes (std::uint64_t bins, float* bands, std::uint64_t bandCount) noexcept
    {
        std::fill (magnitudes.data() + bins, magnitudes.data() + magnitudes.size(), 0.0f);

        auto runs = weightRuns();
        runs.numBands = std::min<std::size_t> (runs.numBands, static_cast<std::size_t> (bandCount));

        if (runs.numBands > 0)
            dsp::SpectrumKernels::project (runs, magnitudes.data(), bands);
        std::fill (bands + runs.numBands, bands + bandCount, 0.0f);
    }

    dsp::SpectrumKernels::WeightRuns weightRuns() const noexcept
    {
        dsp::SpectrumKernels::WeightRuns runs;
        runs.weights = runWeights.data();
        runs.offsets = runOffsets.data();
        runs.startBins = runStartBins.data();
        runs.paddedLengths = runLengths.data();
        runs.numBands = runOffsets.size();
        return runs;
    }

    /** Copies each band's weights over its bins into one contiguous array, run after run, so
        that a projection reads only the weights that count, in order. */
    void packWeightRuns()
    {
        const auto bands = weights.size();
        runOffsets.assign (bands, 0);
        runLengths.assign (bands, 0);
        runStartBins.assign (bands, 0);

        // Each run starts at the multiple of 8 bins at or below the band's first bin, with zero
        // weights before that bin: every load of magnitudes from an aligned row is then aligned
        // too and never straddles two cache lines, which pays for the few extra zeros.
        std::size_t total = 0;
        for (std::size_t i = 0; i < bands; ++i)
        {
            const auto length = runLengthOf (i);
            const auto lead = length > 0 ? static_cast<std::size_t> (startBins[i]) % runPadding : 0;
            runStartBins[i] = length > 0 ? static_cast<std::int32_t> (static_cast<std::size_t> (startBins[i]) - lead) : 0;
            runOffsets[i] = static_cast<std::uint32_t> (total);
            runLengths[i] = static_cast<std::uint32_t> ((lead + length + runPadding - 1) / runPadding * runPadding);
            total += runLengths[i];
        }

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

    void computeWeights() noexcept
    {
        const auto g = static_cast<std::size_t> (this->bandsPerSemitone);
        const auto guard = static_cast<float> (this->bandsPerSemitone);
        const auto& f = this->bandFrequencies;
        if (f.size() < this->numBands + 2 * g)
            return;

        for (std::size_t i = 0; i < this->numBands; ++i)
        {
            const float lower = f[i];
            const float c = f[i + g];
            const float upper = std::min (f[i + 2 * g], this->upperLimit);

            if (numBins == 0)
                break;

            const auto start = std::max (0, static_cast<int> (std::ceil (lower / binWidth)));
            const auto end = static_cast<int> (std::min<double> (std::floor (upper / binWidth) + 1.0, static_cast<double> (numBins)));
            startBins[i] = start;
            endBins[i] = end;

            if (static_cast<std::uint64_t> (start) >= numBins)
                continue;

            // Where the upper edge is clamped onto the centre (the last band) the falling slope is
            // infinitely steep: bins below the centre get 0, a bin exactly at it the rising slope.
            const float fallingReciprocal = 1.0f / (c - upper);
            const float risingReciprocal = 1.0f / (c - lower);
            auto& w = weights[i];

            for (int k = start; k < end; ++k)
            {
                const float frequency = binFrequencies[static_cast<std::size_t> (k)];
                const float falling = (frequency - c) * fallingReciprocal + 1.0f;
                const float rising = (frequency - lower) * risingReciprocal;
                const float smaller = falling < rising ? falling : rising; // a NaN first term yields the second
                w[static_cast<std::size_t> (k)] = (smaller > 0.0f ? smaller : 0.0f) / guard;
            }
        }
    }

    void normalise() noexcept
    {
        if (normalisationMode == multiplyByGuardCount)
        {
            for (auto& w : weights)
                for (auto& x : w)
                    x *= static_cast<float> (this->bandsPerSemitone);
        }
        else if (normalisationMode == divideByBandSum)
        {
            for (auto& w : weights)
            {
                float sum = 0.0f;
                for (auto x : w)
                    sum += x;
                if (sum != 0.0f)
                    for (auto& x : w)
                        x /= sum;
            }
        }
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
};
} // namespace zuvo
