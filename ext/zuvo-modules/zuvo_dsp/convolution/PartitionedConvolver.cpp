/*
 * Convolves audio with a partitioned impulse response and crossfades to a new one when it changes.
 * Three response slots are named by the indices current, next and queued, and a change swaps
 * indices instead of spectra. enqueueResponse computes spectra into a container and pushes it to
 * updates; process takes the newest, copies it into a slot and hands older containers back through
 * reuse. All slots read the same workspace, so input is transformed once per segment even while
 * two responses sound. prepare has to run first, as it sizes slots, buffers and fade tables.
 */
namespace zuvo::dsp
{
PartitionedConvolver::PartitionedConvolver() = default;

PartitionedConvolver::~PartitionedConvolver()
{
    releaseContainers();
}

// A container is owned by one queue or by kept, not by two of them, so each is deleted once. Both
// queues are emptied here, which requires that neither the producer nor process is running.
void PartitionedConvolver::releaseContainers() noexcept
{
    Container* c = nullptr;
    while (updates.pop (c))
        delete c;
    while (reuse.pop (c))
        delete c;
    delete kept;
    kept = nullptr;
}

void PartitionedConvolver::setCrossfadeLength (std::uint64_t length)
{
    // A length of 1 counts as no fade, which also keeps the divisor l - 1 below from being 0.
    const auto l = length <= 1 ? 0 : length;
    // An unchanged length leaves a running fade alone; an empty table forces a rebuild.
    if (l == crossfadeLength && ! fadeIn.empty())
        return;
    crossfadeLength = l;
    crossfadeRemaining = 0;
    // The extra partitionSize entries hold the final gains 1 and 0, because the segment that ends
    // a fade may read past l: with l = 100, position 90 and 64 samples, the last index is 153.
    fadeIn.assign (l + partitionSize, 1.0f);
    fadeOut.assign (l + partitionSize, 0.0f);
    for (std::uint64_t k = 0; k < l; ++k)
    {
        const auto x = std::clamp (static_cast<float> (k) / static_cast<float> (l - 1), 0.0f, 1.0f);
        // The squares of both gains add up to 1, which keeps the power steady for unrelated
        // signals. With l = 5, k = 2 gives x = 0.5 and about 0.707 for each.
        fadeIn[k] = std::sin (juce::MathConstants<float>::halfPi * x);
        fadeOut[k] = std::sin (juce::MathConstants<float>::halfPi * (1.0f - x));
    }
}

void PartitionedConvolver::prepare (std::uint32_t channels, int mode, std::uint64_t maximumResponseLength, std::uint64_t requestedPartitionSize,
                                    const Response& initialResponse, std::uint64_t newCrossfadeLength)
{
    releaseContainers();
    // Mode -1 pairs each output with its own input and mode 1 feeds all outputs from one input.
    // Other modes keep the earlier input count, which the clamp then holds between 1 and the
    // channel count.
    if (mode == -1)
        numInputs = numOutputs = channels;
    else if (mode == 1)
        numInputs = 1, numOutputs = channels;
    else
        numOutputs = channels;
    numInputs = std::clamp<std::uint64_t> (numInputs, 1, std::max<std::uint64_t> (1, channels));

    audioFft = std::make_unique<RealFFT> (2 * std::max<std::uint64_t> (1, requestedPartitionSize));
    producerFft = std::make_unique<RealFFT> (audioFft->getSize());
    partitionSize = audioFft->getSize() / 2;
    // The tables depend on the partition size too, so they are emptied to make setCrossfadeLength
    // rebuild them even when the length is the same.
    fadeIn.clear();
    setCrossfadeLength (newCrossfadeLength);

    // At least one partition, since processSegment takes the front of each history list without
    // testing for an empty one.
    maximumPartitions = std::max<std::uint64_t> (1, (maximumResponseLength + partitionSize - 1) / partitionSize);
    inputFrame.assign (numInputs, std::vector<float> (2 * partitionSize, 0.0f));
    samplesInPartition = 0;
    workspace.prepare (numInputs, maximumPartitions, partitionSize, audioFft.get());
    producerScratch.assign (2 * partitionSize, 0.0f);
    currentOutput.setSize (static_cast<std::uint32_t> (numOutputs), partitionSize);
    nextOutput.setSize (static_cast<std::uint32_t> (numOutputs), partitionSize);

    for (auto& slot : slots)
    {
        // Full size from the start: computePartitions delivers this same shape, so loading a slot
        // during processing does not allocate.
        slot.setSize (static_cast<std::uint32_t> (numOutputs), maximumPartitions, partitionSize);
        slot.attach (&workspace);
    }
    used.fill (0);
    current = 0, next = 1, queued = 2;
    queuedWaiting = false;
    crossfadeRemaining = 0;

    // The first response goes straight into the current slot and sounds without a fade.
    if (! initialResponse.empty() && ! initialResponse.front().empty())
    {
        Spectra spectra;
        used[current] = computePartitions (spectra, initialResponse);
        slots[static_cast<std::size_t> (current)].loadPartitions (spectra);
    }
}

// Rounds up from the first channel's length, so 1000 samples with B = 256 give 4. An empty
// response, or a call before prepare, gives 0.
std::uint64_t PartitionedConvolver::getNumPartitions (const Response& response) const noexcept
{
    const auto length = response.empty() ? 0 : response.front().size();
    return partitionSize == 0 ? 0 : (length + partitionSize - 1) / partitionSize;
}

// Returns how many partitions the response really fills, at most the prepared maximum. It works in
// producerFft and producerScratch, so two calls must not overlap.
std::uint64_t PartitionedConvolver::computePartitions (Spectra& spectra, const Response& response)
{
    const auto bins = partitionSize + 1;
    // Always every prepared partition, so that copying into a slot never resizes it (the audio
    // thread copies); the partitions past the response are zero.
    spectra.resize (numOutputs);
    for (auto& channel : spectra)
    {
        channel.resize (maximumPartitions);
        for (auto& s : channel)
            s.assign (bins, {});
    }
    // The spectra are already zeroed here, and the 0 returned makes runSlot output silence.
    if (response.empty())
        return 0;

    const auto length = response.front().size();
    const auto n = std::min (getNumPartitions (response), maximumPartitions);
    for (std::uint64_t k = 0; k < numOutputs; ++k)
    {
        // Outputs past the response's last channel reuse that channel, so a mono response serves
        // them all.
        const auto& channel = response[std::min<std::size_t> (k, response.size() - 1)];
        for (std::uint64_t j = 0; j < n; ++j)
        {
            std::fill (producerScratch.begin(), producerScratch.end(), 0.0f);
            const auto start = j * partitionSize;
            // Limited by the first channel's length and by this channel's own: with B = 256 and
            // 600 samples, j = 2 starts at 512 and copies 88. A channel that ends before start
            // gives 0 and leaves the frame zero.
            const auto count = std::min<std::uint64_t> (partitionSize, std::min<std::uint64_t> (length, channel.size()) - std::min<std::uint64_t> (start, channel.size()));
            if (start < channel.size())
                std::copy_n (channel.begin() + static_cast<std::ptrdiff_t> (start), count, producerScratch.begin());
            producerFft->forward (producerScratch.data(), spectra[k][j].data());
        }
    }
    return n;
}

// Skips the queues and writes to the slots directly, so it must not overlap with process, nor with
// enqueueResponse, whose FFT and scratch buffer it shares.
void PartitionedConvolver::setResponseDirect (const Response& response)
{
    Spectra spectra;
    const auto n = computePartitions (spectra, response);
    placeAndStartChange (spectra, n);
}

bool PartitionedConvolver::enqueueResponse (const Response& response)
{
    if (producerFft == nullptr)
        return false;
    Container* container = nullptr;
    // A reused container already has its vectors allocated, which spares most of the work of
    // building new ones.
    if (! reuse.pop (container))
        container = new Container();
    container->usedPartitions = computePartitions (container->spectra, response);

    // Containers come back from process, and this is where the surplus is freed, leaving at most 3
    // waiting.
    while (reuse.size() >= 4)
    {
        Container* surplus = nullptr;
        if (reuse.pop (surplus))
            delete surplus;
    }

    // After a successful push the container belongs to the consumer; after a failed one it is
    // still ours to delete.
    if (updates.push (container))
        return true;
    delete container;
    return false;
}

void PartitionedConvolver::placeAndStartChange (const Spectra& spectra, std::uint64_t usedPartitions) noexcept
{
    // During a fade both current and next are sounding, so the response waits in the third slot.
    // Another arrival before the fade ends overwrites it, and the latest wins.
    if (crossfadeRemaining > 0)
    {
        slots[static_cast<std::size_t> (queued)].loadPartitions (spectra);
        used[static_cast<std::size_t> (queued)] = usedPartitions;
        queuedWaiting = true;
        return;
    }

    slots[static_cast<std::size_t> (next)].loadPartitions (spectra);
    used[static_cast<std::size_t> (next)] = usedPartitions;
    if (crossfadeLength > 1)
        crossfadeRemaining = crossfadeLength;
    else
        swapCurrentAndNext();
}

void PartitionedConvolver::swapCurrentAndNext() noexcept
{
    std::swap (current, next);
    // The slot that stops running would otherwise keep a tail from a period long past when it is
    // used again.
    slots[static_cast<std::size_t> (next)].invalidateTail();
}

// Keeps the last container and returns the others to reuse. The one taken stays in kept after its
// spectra are copied, and goes back when the next update arrives.
void PartitionedConvolver::takeUpdates() noexcept
{
    Container* newest = nullptr;
    Container* item = nullptr;
    while (updates.pop (item))
    {
        if (newest != nullptr && ! reuse.push (newest))
            delete newest;
        newest = item;
    }
    if (newest == nullptr)
        return;
    if (kept != nullptr && ! reuse.push (kept))
        delete kept;
    kept = newest;
    placeAndStartChange (kept->spectra, kept->usedPartitions);
}

void PartitionedConvolver::process (const ChannelBlock& input, const ChannelBlock& output, bool checkForUpdates) noexcept
{
    if (partitionSize == 0)
        return;
    const auto n = std::min (input.numSamples, output.numSamples);
    for (std::uint64_t done = 0; done < n;)
    {
        // Checked for each segment, so a change can also begin at a partition boundary inside a
        // block.
        if (checkForUpdates)
            takeUpdates();
        const auto length = std::min (partitionSize - samplesInPartition, n - done);
        processSegment (input.getSubBlock (done, length), output.getSubBlock (done, length));
        done += length;
    }
}

void PartitionedConvolver::runSlot (int slot, const ChannelBlock& destination, bool complete, std::uint64_t offset) noexcept
{
    auto& response = slots[static_cast<std::size_t> (slot)];
    // Slots always hold the maximum number of partitions, so this count is what tells an empty
    // response from a loaded one.
    if (used[static_cast<std::size_t> (slot)] == 0)
    {
        destination.clear();
        return;
    }
    if (complete)
        response.processFull (destination, offset);
    else
        response.processSplit (destination, offset);
}

void PartitionedConvolver::processSegment (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    const auto n = input.numSamples;
    const auto offset = partitionSize + samplesInPartition;
    for (std::uint64_t c = 0; c < numInputs; ++c)
    {
        auto& frame = inputFrame[c];
        if (c < input.numChannels)
            std::copy_n (input.getChannelPointer (static_cast<std::uint32_t> (c)), n, frame.begin() + static_cast<std::ptrdiff_t> (offset));
        // Transformed even when the input lacks this channel, because after a swap current holds
        // an old history buffer that must be overwritten.
        audioFft->forward (frame.data(), workspace.current[c].data());
    }
    samplesInPartition += n;

    const bool complete = samplesInPartition == partitionSize;
    if (complete)
        for (auto& history : workspace.history)
        {
            // Must precede runSlot, as processFull expects the finished frame at history[0]. The
            // oldest buffer is recycled as the new current.
            std::rotate (history.begin(), history.end() - 1, history.end());
            std::swap (history.front(), workspace.current[&history - workspace.history.data()]);
        }

    auto currentBlock = currentOutput.block (n);
    const ChannelBlock currentView (currentBlock.channels, currentBlock.numChannels, 0, n);
    runSlot (current, currentView, complete, offset);

    if (crossfadeRemaining > 0)
    {
        auto nextBlock = nextOutput.block (n);
        const ChannelBlock nextView (nextBlock.channels, nextBlock.numChannels, 0, n);
        runSlot (next, nextView, complete, offset);
        // Samples already faded: a length of 1000 with 900 remaining gives position 100.
        const auto p = crossfadeLength - crossfadeRemaining;
        for (std::uint32_t c = 0; c < currentView.numChannels; ++c)
        {
            float* a = currentView.getChannelPointer (c);
            const float* b = nextView.getChannelPointer (c);
            for (std::uint64_t i = 0; i < n; ++i)
                a[i] = a[i] * fadeOut[p + i] + b[i] * fadeIn[p + i];
        }
        // A fade may end inside a segment: with length 1000, p = 900 and n = 128, the last 28
        // samples use the padded gains, so the new response is alone there.
        if (p + n < crossfadeLength)
        {
            crossfadeRemaining -= n;
        }
        else
        {
            swapCurrentAndNext();
            crossfadeRemaining = 0;
            if (queuedWaiting)
            {
                // After the swap above, next is the response that faded out. It trades places with
                // the waiting one, whose own fade starts with the following segment.
                std::swap (next, queued);
                queuedWaiting = false;
                slots[static_cast<std::size_t> (next)].invalidateTail();
                crossfadeRemaining = crossfadeLength;
            }
        }
    }

    if (complete)
    {
        for (auto& frame : inputFrame)
        {
            // The finished block becomes the first half of the next frame, and the zeros stand for
            // samples that have not arrived.
            std::copy (frame.begin() + static_cast<std::ptrdiff_t> (partitionSize), frame.end(), frame.begin());
            std::fill (frame.begin() + static_cast<std::ptrdiff_t> (partitionSize), frame.end(), 0.0f);
        }
        samplesInPartition = 0;
    }

    // Written last, after the input was copied into the frames, so input and output may share
    // memory.
    const auto channels = std::min<std::uint64_t> (output.numChannels, numOutputs);
    for (std::uint32_t c = 0; c < channels; ++c)
        std::copy_n (currentView.getChannelPointer (c), n, output.getChannelPointer (c));
}
} // namespace zuvo::dsp
