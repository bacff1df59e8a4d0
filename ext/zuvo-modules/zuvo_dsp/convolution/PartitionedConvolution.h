#pragma once

#include "../containers/ChannelBlock.h"
#include "../containers/SpscPointerQueue.h"
#include "../fft/RealFFT.h"
#include "../processing/ProcessSpec.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuvo::dsp
{
namespace FIRProcessorSpecIds
{
    /** FFT size of the convolution engine: twice its partition size. */
    extern const juce::Identifier fftSize;
} // namespace FIRProcessorSpecIds

using ComplexSpectrum = std::vector<std::complex<float>>;

/** What the engine owns and every impulse response reads while it runs on the audio thread:
    the input spectra, work buffers and the audio thread's FFT. */
struct ConvolutionWorkspace
{
    std::uint64_t partitionSize = 0;
    /** Per input channel the spectra of the last complete input frames, newest first. */
    std::vector<std::vector<ComplexSpectrum>> history;
    /** Per input channel the spectrum of the frame in progress (zero-padded). */
    std::vector<ComplexSpectrum> current;
    ComplexSpectrum work;
    ComplexSpectrum accumulator;
    std::vector<float> timeScratch;
    RealFFT* fft = nullptr;

    /** Sizes everything for `inputs` channels and `partitions` partitions of B = `size`, zeroed.
        Allocates. */
    void prepare (std::size_t inputs, std::uint64_t partitions, std::uint64_t size, RealFFT* transform)
    {
        const auto bins = size + 1;
        partitionSize = size;
        history.assign (inputs, std::vector<ComplexSpectrum> (partitions, ComplexSpectrum (bins)));
        current.assign (inputs, ComplexSpectrum (bins));
        work.assign (bins, {});
        accumulator.assign (bins, {});
        timeScratch.assign (2 * size, 0.0f);
        fft = transform;
    }
};

/** One impulse response cut into partitions of B samples, as spectra of 2B-point FFTs, with
    the frequency-domain kernels of uniformly partitioned convolution.

    Output positions: the engine's frame holds the previous complete input block followed by the
    current block (zero-padded while incomplete), so the output for the samples [s, s + n) of the
    current block lies at [B + s, B + s + n) of every inverse transform, and of the cached tail.

    Sized and filled on the loading thread; the kernels run on the audio thread and allocate
    nothing. */
class PartitionedImpulseResponse
{
public:
    /** Allocates. */
    void setSize (std::uint32_t numChannels, std::uint64_t numPartitions, std::uint64_t partitionSize);
    void attach (ConvolutionWorkspace* workspace) noexcept { ws = workspace; }

    /** spectra[c][k]: partition k of channel c (B + 1 bins); the partition count is the first
        channel's list length. Allocates when the size changes. */
    void loadPartitions (const std::vector<std::vector<ComplexSpectrum>>& spectra);

    std::complex<float>* partition (std::uint32_t channel, std::uint64_t k) noexcept
    {
        return spectra[channel].data() + k * (partitionSize + 1);
    }

    /** Every partition over the newest complete frames, or partition 0 plus the cached tail when
        it is valid; then the tail is no longer valid. */
    void processFull (const ChannelBlock& output, std::uint64_t offset) noexcept;

    /** Partition 0 over the frame in progress plus the tail, which is computed once per block
        period from the complete frames. */
    void processSplit (const ChannelBlock& output, std::uint64_t offset) noexcept;

    void invalidateTail() noexcept { tailValid = false; }

    std::uint32_t getNumChannels() const noexcept { return numChannels; }
    std::uint64_t getNumPartitions() const noexcept { return numPartitions; }
    bool isTailValid() const noexcept { return tailValid; }

private:
    std::uint32_t inputChannelFor (std::uint32_t outputChannel) const noexcept;
    void inverseInto (const ComplexSpectrum& spectrum, float* destination, std::uint64_t offset, std::uint64_t n, bool add) noexcept;

    std::uint32_t numChannels = 0;
    std::uint64_t numPartitions = 0;
    std::uint64_t partitionSize = 0;
    std::vector<ComplexSpectrum> spectra;
    std::vector<std::vector<float>> tails;
    bool tailValid = false;
    ConvolutionWorkspace* ws = nullptr;
};

/** Convolves every channel with a loaded impulse response without latency (uniformly
    partitioned overlap-save: the head is recomputed at every call, the part that depends only on
    earlier input once per partition period).

    Threads: prepare on the message thread while nothing else runs; loadImpulseResponse on one
    loading thread, which computes the partitions and hands the response over through a lock-free
    queue; process on the audio thread, which takes the newest response and hands the one it
    replaces back. Responses are allocated and freed only on the loading thread (and by prepare
    and the destructor). */
class FFTConvolutionEngine
{
public:
    FFTConvolutionEngine();
    ~FFTConvolutionEngine();

    /** B = partitionSize (or half the process spec's "FIRProcessor_fftSize_SpecId" when 0), taken to a
        power of two; room for responses of up to maximumResponseLength samples. Forgets the
        loaded response. */
    void prepare (const ProcessSpec& spec, std::uint64_t partitionSize, std::uint64_t maximumResponseLength);

    /** Loading thread. A response longer than the prepared maximum is cut. False when the hand-
        over queue is full (the response is dropped). */
    bool loadImpulseResponse (const float* const* channels, std::uint32_t numChannels, std::uint64_t length);

    /** Audio thread; input and output may be the same block. Output channels beyond the
        response's are cleared. */
    void process (const ChannelBlock& input, const ChannelBlock& output) noexcept;

    std::uint64_t getPartitionSize() const noexcept { return partitionSize; }
    std::uint64_t getMaximumPartitions() const noexcept { return maximumPartitions; }
    /** Audio thread (or while it is stopped). */
    const PartitionedImpulseResponse* getActiveResponse() const noexcept { return active.get(); }

    static constexpr std::size_t maximumSpares = 3;

private:
    void take() noexcept;
    bool offer (std::unique_ptr<PartitionedImpulseResponse> response) noexcept;
    void processSegment (const ChannelBlock& input, const ChannelBlock& output) noexcept;
    void releaseAll() noexcept;

    std::uint64_t partitionSize = 0;
    std::uint64_t maximumPartitions = 0;
    std::uint32_t numInputs = 0;
    std::unique_ptr<RealFFT> audioFft;
    std::unique_ptr<RealFFT> loaderFft;
    std::vector<float> loaderFrame;
    ConvolutionWorkspace workspace;
    std::vector<std::vector<float>> frames;
    std::uint64_t samplesInPartition = 0;
    std::unique_ptr<PartitionedImpulseResponse> active;
    SpscPointerQueue<PartitionedImpulseResponse> offered { 4 };
    SpscPointerQueue<PartitionedImpulseResponse> recycled { 32 };
};
} // namespace zuvo::dsp
