#pragma once

#include "../containers/SampleBlock.h"
#include "../containers/SpscPointerQueue.h"
#include "PartitionedConvolution.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuvo::dsp
{
/** Zero-latency uniformly partitioned convolution with impulse-response changes that cross-fade
    with an equal-power (sine) curve. A new response is partitioned on the thread that hands it
    in and reaches the audio thread through a lock-free queue; spent containers go back through a
    second queue for reuse, so the audio thread neither allocates nor frees while that queue has
    room.

    Routing (prepare's mode): -1 each channel with its own response; 1 the first channel feeds
    every output, each with its own response; otherwise the input count stays and every channel
    is an output.

    Threads: prepare and setResponseDirect while the audio thread is not processing;
    enqueueResponse on one producer thread; process on the audio thread. */
class PartitionedConvolver
{
public:
    /** [output channel][partition] spectra of B + 1 bins. */
    using Spectra = std::vector<std::vector<ComplexSpectrum>>;
    /** [channel][sample]; the length is that of the first channel. */
    using Response = std::vector<std::vector<float>>;

    PartitionedConvolver();
    ~PartitionedConvolver();

    void prepare (std::uint32_t channels, int mode, std::uint64_t maximumResponseLength, std::uint64_t partitionSize,
                  const Response& initialResponse = {}, std::uint64_t crossfadeLength = 0);

    /** Partitions the response into `spectra` (sized for every prepared partition, zeros beyond
        the response); returns the number of partitions filled. */
    std::uint64_t computePartitions (Spectra& spectra, const Response& response);
    void setResponseDirect (const Response& response);
    /** Producer thread. False when the update queue is full (the response is dropped). */
    bool enqueueResponse (const Response& response);
    /** Audio thread. */
    void process (const ChannelBlock& input, const ChannelBlock& output, bool checkForUpdates = true) noexcept;

    std::uint64_t getNumPartitions (const Response& response) const noexcept;
    std::uint64_t getPartitionSize() const noexcept { return partitionSize; }
    std::uint64_t getNumInputs() const noexcept { return numInputs; }
    std::uint64_t getNumOutputs() const noexcept { return numOutputs; }
    bool isCrossfading() const noexcept { return crossfadeRemaining > 0; }
    bool isQueuedWaiting() const noexcept { return queuedWaiting; }
    /** Filled partitions of the response in use. */
    std::uint64_t getCurrentPartitions() const noexcept { return used[current]; }
    std::size_t getNumReusable() const noexcept { return reuse.size(); }

private:
    void setCrossfadeLength (std::uint64_t length);
    void placeAndStartChange (const Spectra& spectra, std::uint64_t usedPartitions) noexcept;
    void takeUpdates() noexcept;
    void processSegment (const ChannelBlock& input, const ChannelBlock& output) noexcept;
    void runSlot (int slot, const ChannelBlock& destination, bool complete, std::uint64_t offset) noexcept;
    void swapCurrentAndNext() noexcept;
    void releaseContainers() noexcept;

    std::uint64_t numInputs = 0, numOutputs = 0;
    std::uint64_t crossfadeLength = 0;
    std::uint64_t partitionSize = 0, maximumPartitions = 0;
    std::unique_ptr<RealFFT> audioFft, producerFft;
    std::vector<std::vector<float>> inputFrame;
    std::uint64_t samplesInPartition = 0;
    ConvolutionWorkspace workspace;
    std::vector<float> producerScratch;
    SampleBuffer<float> currentOutput, nextOutput;

    std::array<PartitionedImpulseResponse, 3> slots;
    std::array<std::uint64_t, 3> used {};
    int current = 0, next = 1, queued = 2;
    bool queuedWaiting = false;
    std::uint64_t crossfadeRemaining = 0;
    std::vector<float> fadeOut, fadeIn;

    struct Container
    {
        Spectra spectra;
        std::uint64_t usedPartitions = 0;
    };
    SpscPointerQueue<Container> updates { 3 };
    SpscPointerQueue<Container> reuse { 15 };
    Container* kept = nullptr;
};
} // namespace zuvo::dsp
