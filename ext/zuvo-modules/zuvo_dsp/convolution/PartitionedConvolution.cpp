/*
 * Convolves audio with an impulse response by multiplying spectra, one partition of B samples at a
 * time. The loading side transforms a response and offers it through a queue; process takes the
 * newest one, cuts the block at partition boundaries and runs each segment. A segment transforms
 * the input frames into the shared workspace, and the active response reads the spectra there. The
 * two kernels depend on when history is rotated: processSplit runs before the current frame enters
 * it, processFull after. Replaced responses travel back through a second queue, so that the
 * loading side can reuse or free them.
 */
#include "PartitionedConvolution.h"

#include "ComplexKernels.h"

#include <algorithm>
#include <cmath>

namespace zuvo::dsp
{
namespace FIRProcessorSpecIds
{
    const juce::Identifier fftSize { "FIRProcessor_fftSize_SpecId" };
} // namespace FIRProcessorSpecIds

// Lays the partitions of a channel end to end, size + 1 bins each, and zeroes them. A tail spans a
// whole inverse transform of 2B samples, so it is read at the same offsets as one.
void PartitionedImpulseResponse::setSize (std::uint32_t channels, std::uint64_t partitions, std::uint64_t size)
{
    numChannels = channels;
    numPartitions = partitions;
    partitionSize = size;
    spectra.resize (channels);
    for (auto& s : spectra)
        s.assign (partitions * (size + 1), {});
    tails.resize (channels);
    for (auto& t : tails)
        t.assign (2 * size, 0.0f);
    tailValid = false;
}

void PartitionedImpulseResponse::loadPartitions (const std::vector<std::vector<ComplexSpectrum>>& given)
{
    const auto partitions = given.empty() ? 0 : given.front().size();
    // A matching shape skips setSize, so nothing is allocated; a caller on the audio thread must
    // therefore pass spectra of the prepared shape.
    if (given.size() != numChannels || partitions != numPartitions)
        setSize (static_cast<std::uint32_t> (given.size()), partitions, partitionSize);

    for (std::uint32_t c = 0; c < numChannels; ++c)
        for (std::uint64_t k = 0; k < std::min<std::uint64_t> (numPartitions, given[c].size()); ++k)
        {
            const auto& source = given[c][k];
            // Zeroing first lets a source with fewer bins than B + 1 end in silence instead of the
            // old response's bins.
            std::fill_n (partition (c, k), partitionSize + 1, std::complex<float> {});
            std::copy_n (source.begin(), std::min<std::uint64_t> (source.size(), partitionSize + 1), partition (c, k));
        }
    // The cached tail was computed from the spectra just replaced.
    tailValid = false;
}

// A single input feeds every output; otherwise outputs past the last input share that one, so with
// 2 inputs output 5 reads input 1.
std::uint32_t PartitionedImpulseResponse::inputChannelFor (std::uint32_t outputChannel) const noexcept
{
    return ws->current.size() == 1 ? 0 : std::min<std::uint32_t> (outputChannel, static_cast<std::uint32_t> (ws->current.size() - 1));
}

// The inverse yields 2B samples but only n of them belong to this segment, hence the detour
// through the workspace's scratch buffer. That buffer is overwritten by each call.
void PartitionedImpulseResponse::inverseInto (const ComplexSpectrum& spectrum, float* destination, std::uint64_t offset, std::uint64_t n, bool add) noexcept
{
    auto& scratch = ws->timeScratch;
    ws->fft->inverse (spectrum.data(), scratch.data());
    if (add)
        juce::FloatVectorOperations::add (destination, scratch.data() + offset, static_cast<int> (n));
    else
        std::copy_n (scratch.data() + offset, n, destination);
}

// Runs for the segment that completes a partition. The caller has already rotated the finished
// frame into history[0], so partition k pairs with history[k].
void PartitionedImpulseResponse::processFull (const ChannelBlock& output, std::uint64_t offset) noexcept
{
    const auto bins = partitionSize + 1;
    const auto channels = std::min (output.numChannels, numChannels);

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const auto& history = ws->history[inputChannelFor (c)];
        float* out = output.getChannelPointer (c);

        if (tailValid)
        {
            // A valid tail was summed from partition k and history[k - 1] before the rotation,
            // which are the same frames that now sit at history[k]. Only partition 0 is still
            // missing.
            complexMultiply (history[0].data(), partition (c, 0), ws->work.data(), bins);
            inverseInto (ws->work, out, offset, output.numSamples, false);
            juce::FloatVectorOperations::add (out, tails[c].data() + offset, static_cast<int> (output.numSamples));
        }
        else
        {
            // No split segment ran in this period, so all partitions are summed as spectra and
            // share one inverse transform.
            std::fill (ws->accumulator.begin(), ws->accumulator.end(), std::complex<float> {});
            for (std::uint64_t k = 0; k < numPartitions; ++k)
                complexMultiplyAccumulate (history[k].data(), partition (c, k), ws->accumulator.data(), bins);
            inverseInto (ws->accumulator, out, offset, output.numSamples, false);
        }
    }
    // The next period sees a rotated history, for which this tail would be one block too old.
    tailValid = false;
}

// Runs while the partition is incomplete. The unfinished frame is in current and has not entered
// history, so partition 1 pairs with history[0], partition 2 with history[1] and so on.
void PartitionedImpulseResponse::processSplit (const ChannelBlock& output, std::uint64_t offset) noexcept
{
    const auto bins = partitionSize + 1;
    const auto channels = std::min (output.numChannels, numChannels);

    for (std::uint32_t c = 0; c < channels; ++c)
    {
        const auto input = inputChannelFor (c);
        float* out = output.getChannelPointer (c);

        complexMultiply (ws->current[input].data(), partition (c, 0), ws->work.data(), bins);
        inverseInto (ws->work, out, offset, output.numSamples, false);

        if (! tailValid)
        {
            const auto& history = ws->history[input];
            std::fill (ws->accumulator.begin(), ws->accumulator.end(), std::complex<float> {});
            for (std::uint64_t k = 1; k < numPartitions; ++k)
                complexMultiplyAccumulate (history[k - 1].data(), partition (c, k), ws->accumulator.data(), bins);
            // With a single partition no earlier frame contributes, and a zero tail saves the
            // transform.
            if (numPartitions > 1)
                ws->fft->inverse (ws->accumulator.data(), tails[c].data());
            else
                std::fill (tails[c].begin(), tails[c].end(), 0.0f);
        }
        // The tail covers the whole period, so later segments just read further on: with B = 256
        // and calls of 100 samples, the first adds tail samples 256 to 355, the second 356 to 455.
        juce::FloatVectorOperations::add (out, tails[c].data() + offset, static_cast<int> (output.numSamples));
    }
    // Set after the loop because every channel tests the flag; setting it inside would leave the
    // later channels without a tail.
    tailValid = true;
}

//==================================================================================================
FFTConvolutionEngine::FFTConvolutionEngine() = default;

FFTConvolutionEngine::~FFTConvolutionEngine()
{
    releaseAll();
}

// Pops both queues, which are otherwise emptied by different threads, so neither loading nor
// processing may be running.
void FFTConvolutionEngine::releaseAll() noexcept
{
    active.reset();
    PartitionedImpulseResponse* item = nullptr;
    while (offered.pop (item))
        delete item;
    while (recycled.pop (item))
        delete item;
}

void FFTConvolutionEngine::prepare (const ProcessSpec& spec, std::uint64_t requestedPartitionSize, std::uint64_t maximumResponseLength)
{
    releaseAll();

    auto size = requestedPartitionSize;
    // An FFT size of 1024 in the spec gives B = 512; the lower limit of 2 keeps B at 1 or more.
    if (size == 0)
        size = static_cast<std::uint64_t> (std::max (2, spec.getExtraInt (FIRProcessorSpecIds::fftSize))) / 2;

    audioFft = std::make_unique<RealFFT> (2 * size);
    loaderFft = std::make_unique<RealFFT> (2 * size);
    // Read back from the transform, which may have changed the requested size; everything below is
    // sized from this value.
    partitionSize = audioFft->getSize() / 2;
    // Rounds up, so 1000 samples with B = 256 need 4 partitions.
    maximumPartitions = (maximumResponseLength + partitionSize - 1) / partitionSize;
    numInputs = spec.numChannels;

    workspace.prepare (numInputs, maximumPartitions, partitionSize, audioFft.get());
    frames.assign (numInputs, std::vector<float> (2 * partitionSize, 0.0f));
    loaderFrame.assign (2 * partitionSize, 0.0f);
    samplesInPartition = 0;

    // One object runs (empty until a response arrives) and two wait as spares.
    active = std::make_unique<PartitionedImpulseResponse>();
    // Zero partitions is the state processSegment treats as silence.
    active->setSize (spec.numChannels, 0, partitionSize);
    active->attach (&workspace);
    for (int i = 0; i < 2; ++i)
        recycled.push (new PartitionedImpulseResponse());
}

bool FFTConvolutionEngine::loadImpulseResponse (const float* const* channels, std::uint32_t numChannels, std::uint64_t length)
{
    if (loaderFft == nullptr)
        return false;

    std::unique_ptr<PartitionedImpulseResponse> response;
    PartitionedImpulseResponse* spare = nullptr;
    if (recycled.pop (spare))
        response.reset (spare);
    else
        response = std::make_unique<PartitionedImpulseResponse>();

    length = std::min (length, maximumPartitions * partitionSize);
    const auto partitions = (length + partitionSize - 1) / partitionSize;
    response->setSize (numChannels, partitions, partitionSize);
    response->attach (&workspace);

    for (std::uint32_t c = 0; c < numChannels; ++c)
        for (std::uint64_t k = 0; k < partitions; ++k)
        {
            // The second half of the frame must stay zero: it leaves room for the convolution to
            // spread without wrapping into the B output samples that are kept.
            std::fill (loaderFrame.begin(), loaderFrame.end(), 0.0f);
            // The last partition may be short: 600 samples with B = 256 are cut into 256, 256 and
            // 88.
            const auto count = std::min (partitionSize, length - k * partitionSize);
            std::copy_n (channels[c] + k * partitionSize, count, loaderFrame.begin());
            loaderFft->forward (loaderFrame.data(), response->partition (c, k));
        }

    const bool handedOver = offer (std::move (response));

    // Keep at most a few spares; the rest is freed here, never on the audio thread.
    while (recycled.size() > maximumSpares)
        if (recycled.pop (spare))
            delete spare;

    return handedOver;
}

bool FFTConvolutionEngine::offer (std::unique_ptr<PartitionedImpulseResponse> response) noexcept
{
    // Ownership is given up only after the push succeeds; on a full queue the unique_ptr still
    // frees the response, on the loading thread.
    if (! offered.push (response.get()))
        return false;
    response.release();
    return true;
}

// Drains the queue and keeps the last response; skipped ones and the replaced one go to recycled
// rather than being deleted here, since freeing memory could stall the audio thread.
void FFTConvolutionEngine::take() noexcept
{
    PartitionedImpulseResponse* newest = nullptr;
    PartitionedImpulseResponse* item = nullptr;
    while (offered.pop (item))
    {
        if (newest != nullptr)
            recycled.push (newest); // room by construction: see the queue sizes
        newest = item;
    }

    if (newest == nullptr)
        return;

    newest->invalidateTail();
    if (active != nullptr)
        recycled.push (active.release());
    active.reset (newest);
}

void FFTConvolutionEngine::process (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    if (partitionSize == 0)
        return;

    take();

    const auto n = std::min (input.numSamples, output.numSamples);
    std::uint64_t done = 0;
    while (done < n)
    {
        // A segment never crosses a partition boundary: with B = 256 and 100 samples already in, a
        // call of 300 runs as 156 and 144.
        const auto length = std::min (partitionSize - samplesInPartition, n - done);
        processSegment (input.getSubBlock (done, length), output.getSubBlock (done, length));
        done += length;
    }
}

void FFTConvolutionEngine::processSegment (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    const auto n = input.numSamples;
    // Taken before samplesInPartition advances. The first half of a frame holds the previous
    // block, so new samples and their output both start at B plus the position.
    const auto offset = partitionSize + samplesInPartition;
    const auto inputs = std::min (input.numChannels, numInputs);

    for (std::uint32_t c = 0; c < inputs; ++c)
    {
        std::copy_n (input.getChannelPointer (c), n, frames[c].begin() + static_cast<std::ptrdiff_t> (offset));
        audioFft->forward (frames[c].data(), workspace.current[c].data());
    }
    samplesInPartition += n;

    const bool complete = samplesInPartition == partitionSize;
    auto* response = active.get();
    const bool silent = response == nullptr || response->getNumPartitions() == 0;

    if (complete)
    {
        for (std::uint32_t c = 0; c < numInputs; ++c)
        {
            auto& history = workspace.history[c];
            if (! history.empty())
            {
                // Moves the oldest buffer to the front and swaps it with the finished spectrum,
                // without copying bins or allocating. The old buffer becomes current and is
                // overwritten by the next forward transform.
                std::rotate (history.begin(), history.end() - 1, history.end());
                std::swap (history.front(), workspace.current[c]);
            }
        }
    }

    const auto written = silent ? 0 : std::min (output.numChannels, response->getNumChannels());
    if (! silent)
    {
        if (complete)
            response->processFull (output, offset);
        else
            response->processSplit (output, offset);
    }
    // When silent, written is 0 and all output channels are cleared.
    for (std::uint32_t c = written; c < output.numChannels; ++c)
        std::fill_n (output.getChannelPointer (c), n, 0.0f);

    if (complete)
    {
        for (auto& frame : frames)
        {
            // The finished block becomes the previous one. The second half is zeroed because a
            // partial frame is transformed whole, and stale samples there would sound in the next
            // period.
            std::copy (frame.begin() + static_cast<std::ptrdiff_t> (partitionSize), frame.end(), frame.begin());
            std::fill (frame.begin() + static_cast<std::ptrdiff_t> (partitionSize), frame.end(), 0.0f);
        }
        samplesInPartition = 0;
    }
}
} // namespace zuvo::dsp
