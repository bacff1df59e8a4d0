#pragma once

#include "../containers/ChannelBlock.h"
#include "../convolution/PartitionedConvolution.h"
#include "../containers/SampleBlock.h"
#include "../fft/RealFFT.h"
#include "../processing/ProcessSpec.h"

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zuvo::dsp
{
/** Overlap-add filtering of every channel by a complex response on the bins of an N-point real
    FFT, without delay: the block is cut into segments of at most N/2 - 1 samples, each filtered
    through one FFT pair. prepare allocates; process does not. */
class FFTFilterEngine
{
public:
    FFTFilterEngine();

    void prepare (double sampleRate, std::uint32_t maximumBlockSize, std::uint32_t numChannels, std::uint64_t fftSize);
    void process (const ChannelBlock& block, const std::complex<float>* response) noexcept;
    void copyStateFrom (const FFTFilterEngine& other) noexcept;
    std::uint64_t getFftSize() const noexcept { return fftSize; }

private:
    std::unique_ptr<RealFFT> fft;
    std::vector<std::complex<float>> spectrum;
    std::vector<float> segment, filtered;
    std::vector<std::vector<float>> overlap;
    double sampleRate = 0.0;
    std::uint32_t maximumBlockSize = 0, numChannels = 0;
    std::uint64_t fftSize = 1024;
};

/** Filters multichannel audio by a frequency response that any thread may replace while the
    audio thread runs: during a change the old and the new response run side by side and the
    output cross-fades from one to the other after an optional delay.

    Threads: setResponse waits for the lock; process only tries it, so a response being written
    is taken a block later. prepare allocates (not on the audio thread). */
class FIRProcessor
{
public:
    FIRProcessor();

    /** The FFT size comes from the process spec (FIRProcessorSpecIds::fftSize). One without a usable
        size (below 4) keeps the size the processor has (1024 until first prepared). */
    void prepare (const ProcessSpec& spec);
    /** Any thread; `response` holds N/2 + 1 bins (more are ignored, missing ones pass). */
    void setResponse (const std::vector<std::complex<float>>& response);
    void applyPendingResponse() noexcept;
    void process (const ChannelBlock& block) noexcept;

    void setCrossfadeDelay (std::int32_t samples) noexcept;
    void setCrossfadeLength (std::int32_t samples) noexcept;
    /** old = x new + (1 - x) old, x following the cross-fade ramp. */
    void crossfade (const ChannelBlock& old, const ChannelBlock& next) noexcept;

    bool isTransitioning() const noexcept { return transitioning; }
    const std::vector<std::complex<float>>& getCurrentResponse() const noexcept { return currentResponse; }
    std::uint64_t getFftSize() const noexcept { return engineA.getFftSize(); }

private:
    void stagePending() noexcept;
    void processPiece (const ChannelBlock& block) noexcept;

    std::int32_t numChannels = 0;
    std::mutex lock;
    bool responsePending = false;
    SampleBuffer<float> scratch;
    std::uint32_t maximumBlockSize = 0;
    std::vector<std::complex<float>> currentResponse, stagedResponse, pendingResponse;
    bool transitioning = false;
    std::int32_t crossfadePosition = 0, crossfadeDelay = 0, delayCounter = 0, crossfadeLength = 0;
    FFTFilterEngine engineA, engineB;
};

/** Turns a magnitude curve (n values from DC to Nyquist) into a complex response on a bins with
    linear phase (latency L/2) or minimum phase (no latency). n - 1 and a - 1 must be powers of
    two (the bin counts of real FFTs). One thread, apart from the atomic phase mode. */
class FrequencyResponseDesigner
{
public:
    enum PhaseMode : std::int32_t
    {
        minimumPhase = 0,
        linearPhase = 1
    };

    /** Allocates. Throws std::invalid_argument when a bin count is not a power of two plus 1. */
    void prepare (std::size_t numInputs, std::size_t numBins);
    std::int32_t setPhaseMode (std::int32_t mode) noexcept { return phaseMode.exchange (mode); }
    std::int32_t getPhaseMode() const noexcept { return phaseMode.load(); }
    std::size_t getLatency() const noexcept { return phaseMode.load() == linearPhase ? segmentLength / 2 : 0; }
    /** The `length` values of a view of `viewLength` that carry the response: centred in linear
        phase, from the start in minimum phase. */
    const float* centredView (const float* view, std::size_t viewLength, std::size_t length) const noexcept;

    const std::vector<std::complex<float>>& compute (const float* magnitudes) noexcept;
    static std::vector<std::complex<float>> design (const std::vector<float>& magnitudes, std::size_t numBins, std::int32_t mode);
    static std::size_t fftSizeForBins (std::size_t bins) noexcept { return 2 * bins - 2; }

    std::size_t getSegmentLength() const noexcept { return segmentLength; }

private:
    std::size_t numInputs = 0, numBins = 0, segmentLength = 0;
    std::vector<std::complex<float>> work, output;
    std::vector<float> time;
    std::unique_ptr<RealFFT> inverseFft, forwardFft;
    std::vector<float> foldWindow, hannWindow;
    std::atomic<std::int32_t> phaseMode { minimumPhase };
};
} // namespace zuvo::dsp
