#pragma once

#include <array>
#include <atomic>
#include <complex>
#include <mutex>

#include <juce_core/juce_core.h>
#include <zuvo_dsp/maths/SpectrumKernels.h>

#include "BandVector.h"
#include "LatestValueBuffer.h"

/** The twelve stereo figures that leave the analysis: correlation low, mid, high, overall, then
    the width minimum and maximum of low, mid, high and overall, in percent (-100 left .. +100 right). */
struct StereoFigures
{
    std::array<float, 4> correlations {};
    std::array<float, 8> widths {};
};

/** Correlation of the two channels' spectra overall and in three regions split at two limits. */
class StereoAnalysis
{
public:
    /** Audio thread: left and right spectra of numBins bins; binFrequencies in Hz per bin,
        rising. */
    void computeCorrelations (const std::complex<float>* left, const std::complex<float>* right,
                              const float* binFrequencies, size_t numBins) noexcept;

    /** Where the four regions (low, mid, high, all) lie in the bins at the current limits, and
        the pieces the spectra are summed in: between consecutive cuts. */
    struct Pieces
    {
        std::array<size_t, 4> firsts {}, ends {};
        std::array<size_t, 8> cuts {};
        size_t numCuts = 0;
    };

    /** The sums of the two spectra over each piece: at most one piece fewer than cuts. */
    using PieceSums = std::array<zuvo::dsp::SpectrumKernels::CrossSums, std::tuple_size_v<decltype (Pieces::cuts)> - 1>;

    /** Audio thread: the pieces for numBins bins at binFrequencies (Hz, rising). */
    Pieces piecesFor (const float* binFrequencies, size_t numBins) const noexcept;

    /** Audio thread: the correlations from the sums of each piece (numCuts - 1 of them). */
    void computeCorrelations (const Pieces& pieces, const zuvo::dsp::SpectrumKernels::CrossSums* sums) noexcept;

    const std::array<float, 4>& getCorrelations() const noexcept { return correlations; }

    /** Message thread. */
    void setLimits (float lowHz, float highHz) noexcept
    {
        lowLimit.store (lowHz);
        highLimit.store (highHz);
    }

    float getLowLimit() const noexcept { return lowLimit.load(); }
    float getHighLimit() const noexcept { return highLimit.load(); }

private:
    std::array<float, 4> correlations {};
    std::atomic<float> lowLimit { 150.0f };
    std::atomic<float> highLimit { 4000.0f };
};

/** Width intervals of the four regions from the two channels' linear band magnitudes. */
void computeStereoWidths (const BandVector& leftMagnitudes, const BandVector& rightMagnitudes,
                          const std::array<float, 4>& correlations, std::array<float, 8>& widths) noexcept;

/** Measured, target and tolerance means of one region, and whether it is within tolerance. */
struct BandQualityRegion
{
    float measuredMean = -100.0f;
    float targetMean = 0.0f;
    float toleranceMean = 0.0f;
    bool isWithinTolerance = false;
};

/** Rates the displayed average against the current target in the low, mid and high region. */
class BandQualityAnalysis
{
public:
    BandQualityAnalysis();

    /** Audio thread. */
    void process (const BandVector& smoothedAverage) noexcept;

    /** Message thread (target changes) or the restoring thread: the target curves at the
        analyzer resolution. The pair is pushed as one, so a restore and a target change never
        leave the mean of one beside the tolerance of the other. */
    void pushTargetCurves (const BandVector& mean, const BandVector& tolerance);

    /** Any thread. */
    void setTargetLevel (float level) noexcept { targetLevel.store (level); }
    float getTargetLevel() const noexcept { return targetLevel.load(); }

    /** Message thread: the first band of the mid and of the high region. */
    void setRegionBands (uint64_t lowEnd, uint64_t highStart) noexcept;
    uint64_t getLowRegionEnd() const noexcept { return lowRegionEnd.load(); }
    uint64_t getHighRegionStart() const noexcept { return highRegionStart.load(); }

    const std::array<BandQualityRegion, 3>& getRegions() const noexcept { return regions; }
    BandVector getCurrentTargetMean() const noexcept { return targetMeanBuffer.read(); }
    BandVector getCurrentTolerance() const noexcept { return toleranceBuffer.read(); }

    juce::var getState() const;

    /** Takes a 6-element state whose lists hold 332 finite numbers and whose region bands lie in
        0..331 in order; a part that fails these checks is skipped. */
    void setState (const juce::var& state);

private:
    std::array<BandQualityRegion, 3> regions;
    LatestValueBuffer<BandVector, 16> targetMeanBuffer { filledBandVector (-30.0f) };
    LatestValueBuffer<BandVector, 16> toleranceBuffer { filledBandVector (6.0f) };
    std::mutex curveWriterLock; // keeps the two buffers' pushes of one writer together
    std::atomic<uint64_t> lowRegionEnd { 21 };
    std::atomic<uint64_t> highRegionStart { 213 };
    std::atomic<float> targetLevel { 0.0f };
};

/** Index of the band whose frequency is nearest the given one; the lower band wins a tie. */
uint64_t nearestBand (const float* bandFrequencies, size_t numBands, float frequency) noexcept;
