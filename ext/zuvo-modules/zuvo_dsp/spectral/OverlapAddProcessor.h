#pragma once

#include "../fft/RealFFT.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuvo::dsp
{
/** Single-channel analysis, per-bin modification and resynthesis: window (with optional zero
    padding), real FFT, gains per bin, inverse FFT, synthesis window, overlap-add. The synthesis
    window is normalised at construction so that overlapping frames sum to about 1.

    Everything is sized at construction (allocates: not on the audio thread); analyseBlock,
    pushSample, applyGains, synthesiseBlock and popSample allocate nothing and take no lock. */
class OverlapAddProcessor
{
public:
    enum Alignment
    {
        alignStart = 0,
        alignCentre = 1,
        alignEnd = 2
    };

    OverlapAddProcessor (std::unique_ptr<RealFFT> fft, float zeroPaddingFactor, float hopFraction, std::uint32_t analysisWindowType,
                         std::uint32_t synthesisWindowType, int alignment = alignStart);
    OverlapAddProcessor (std::uint64_t fftSize, float zeroPaddingFactor, float hopFraction, std::uint32_t analysisWindowType,
                         std::uint32_t synthesisWindowType, int alignment = alignStart);

    /** hopSize new samples in; returns the spectrum of the last frameLength samples. */
    const std::complex<float>* analyseBlock (const float* input) noexcept;
    /** True when this sample completed a hop and a new spectrum is ready. */
    bool pushSample (float x) noexcept;
    void applyGains (const float* gains) noexcept;
    /** hopSize samples out. */
    void synthesiseBlock (float* output) noexcept;
    float popSample() noexcept;
    void reset() noexcept;

    std::complex<float>* getSpectrum() noexcept { return spectrum.data(); }
    std::uint64_t getHopSize() const noexcept { return hopSize; }
    std::int32_t getFrameLength() const noexcept { return frameLength; }
    std::uint64_t getFrameOffset() const noexcept { return frameOffset; }
    std::uint64_t getNumBins() const noexcept { return numBins; }
    float getNormalisation() const noexcept { return normalisation; }

private:
    float* fftBuffer() noexcept { return reinterpret_cast<float*> (spectrum.data()); }
    void analyseFrame() noexcept;
    void addSynthesisedFrame() noexcept;
    void advanceAccumulator (float* output) noexcept;

    std::uint64_t hopSize = 1;
    std::int32_t frameLength = 1;
    std::uint64_t frameOffset = 0;
    float normalisation = 1.0f;
    std::uint64_t inputCount = 0;
    std::uint64_t outputIndex = 0;
    std::vector<float> analysisWindow, synthesisWindow, inputFrame, pendingInput, outputAccumulator;
    std::uint64_t numBins = 1;
    std::vector<std::complex<float>> spectrum;
    std::unique_ptr<RealFFT> fft;
};

/** Replaces a real impulse response by its minimum-phase version (same magnitude response,
    energy as early as possible), by the real-cepstrum method. Allocates: for design time. */
void makeMinimumPhase (std::vector<float>& h);
} // namespace zuvo::dsp
