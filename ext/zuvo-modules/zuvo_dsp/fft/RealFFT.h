#pragma once

#include "FftwSupport.h"

#include <complex>
#include <cstdint>

namespace zuvo::dsp
{
/** Real FFT of a power-of-two size N over FFTW (single precision): forward from N real samples
    to N/2 + 1 complex bins (DC to Nyquist, no scaling), inverse back scaled by 1/N.

    The plans are made in the constructor under the process-wide planner lock, so construct (and
    destroy) it off the audio thread. forward and inverse allocate nothing and take no lock; they
    run the plans on the caller's arrays when these have FFTW's alignment and do not overlap, and
    go through the object's own aligned scratch otherwise (so in-place use on a buffer of N/2 + 1
    complex values works). One thread at a time per object, since the scratch is shared. */
class RealFFT
{
public:
    /** How the forward plans are made. A measured plan is the quickest to run but takes FFTW's
        process-wide planner for up to a second the first time a size is planned (65536 points);
        an estimated plan takes milliseconds and gives the same spectra within rounding. */
    enum class Planning
    {
        measured,
        estimated
    };

    /** N is taken to the nearest power of two (order = log2 N rounded, ties to even), at least 1. */
    explicit RealFFT (std::uint64_t size, Planning planning = Planning::measured);
    ~RealFFT();

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    std::uint64_t getSize() const noexcept { return size; }
    std::uint64_t getNumBins() const noexcept { return numBins; }
    int getOrder() const noexcept { return order; }

    /** N real samples -> N/2 + 1 complex bins. */
    void forward (const float* input, std::complex<float>* output) noexcept;

    /** Makes the complex plan forwardPair runs (allocates and plans: never on the audio thread).
        Without it forwardPair makes two forward transforms. */
    void preparePairs();
    bool canTransformPairs() const noexcept { return pairPlan != nullptr; }

    /** The spectra of two frames of N samples, each as forward gives it, from one complex
        transform of a + i b (about half the cost of two real ones), separated by the transform's
        symmetry. The rounding of each spectrum then follows the level of both frames, so the two
        go through forward one by one when their energies differ by more than maxPairEnergyRatio,
        when either is silent and when either holds a sample that is not finite: a quiet frame
        keeps its own accuracy, silence stays exact zeros and a broken frame leaves the other
        alone. The outputs must not overlap each other; either may overlap the inputs. */
    void forwardPair (const float* a, const float* b, std::complex<float>* outA, std::complex<float>* outB) noexcept;

    /** forwardPair for two frames a caller has already interleaved, as a + i b, into `pair` (N
        complex values, see SpectrumKernels::interleavePair and windowPair), with the sums of
        their squares. The outputs must not overlap `pair` or each other. */
    void forwardInterleavedPair (const std::complex<float>* pair, float energyA, float energyB, std::complex<float>* outA,
                                 std::complex<float>* outB) noexcept;

    /** The largest ratio of the two frames' sums of squares forwardPair transforms together. */
    static constexpr float maxPairEnergyRatio = 64.0f;

    /** N/2 + 1 complex bins -> N real samples, divided by N. The input is left unchanged. */
    void inverse (const std::complex<float>* input, float* output) noexcept;

    /** The planner flags of the forward plans. */
    static unsigned int forwardPlannerFlags (Planning planning = Planning::measured) noexcept;

private:
    Planning planning = Planning::measured;
    int order = 0;
    std::uint64_t size = 1;
    std::uint64_t numBins = 1;
    float inverseScale = 1.0f;
    FftwBuffer<float> timeScratch;
    FftwBuffer<std::complex<float>> spectrumScratch;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
    FftwBuffer<std::complex<float>> pairInput, pairOutput;
    fftwf_plan pairPlan = nullptr;
};

/** Whether [a, a + aBytes) and [b, b + bBytes) share memory. */
bool rangesOverlap (const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept;
} // namespace zuvo::dsp
