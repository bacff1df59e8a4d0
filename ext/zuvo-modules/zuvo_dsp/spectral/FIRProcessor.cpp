/*
 * Filters audio blocks through FFTs, swaps the filter's frequency response with a cross-fade, and
 * designs such responses from magnitude curves. A new response waits in the pending copy under the
 * lock, moves to the staged copy when the audio side gets the lock and no fade is running, and
 * becomes current when the fade ends. Engine A filters with the current response in place, while
 * engine B filters a copy with the staged one during a fade. prepare must run before process has
 * any effect.
 */
namespace zuvo::dsp
{
FFTFilterEngine::FFTFilterEngine() : fft (std::make_unique<RealFFT> (1024))
{
    spectrum.assign (fft->getNumBins(), {});
    segment.assign (1024, 0.0f);
    filtered.assign (1024, 0.0f);
}

void FFTFilterEngine::prepare (double rate, std::uint32_t maximum, std::uint32_t channels, std::uint64_t n)
{
    // A smaller block size with the other settings unchanged keeps the buffers, and with them the
    // tails still ringing in overlap. Getting past this return clears those tails, even when the
    // transform itself is kept.
    if (rate == sampleRate && n == fftSize && channels == numChannels && maximum <= maximumBlockSize)
        return;
    const bool newTransform = rate != sampleRate || n != fftSize || fft == nullptr;
    sampleRate = rate;
    fftSize = n;
    numChannels = channels;
    maximumBlockSize = maximum;
    if (newTransform)
    {
        fft = std::make_unique<RealFFT> (n);
        // The size is read back from the transform, so the buffers below match what it really
        // works on.
        fftSize = fft->getSize();
        spectrum.assign (fft->getNumBins(), {});
        segment.assign (fftSize, 0.0f);
        filtered.assign (fftSize, 0.0f);
    }
    overlap.assign (channels, std::vector<float> (fftSize + maximum - 1, 0.0f));
}

void FFTFilterEngine::process (const ChannelBlock& block, const std::complex<float>* response) noexcept
{
    const auto channels = std::min<std::size_t> (block.numChannels, overlap.size());
    // With N = 1024 a segment holds up to 511 samples, leaving 513 for the filter's tail before
    // the circular result wraps round. The lower bound of 1 keeps the loop below advancing for
    // tiny sizes.
    const auto longest = std::max<std::uint64_t> (1, fftSize / 2 - 1);
    for (std::size_t c = 0; c < channels; ++c)
    {
        float* x = block.getChannelPointer (static_cast<std::uint32_t> (c));
        auto& sum = overlap[c];
        for (std::uint64_t done = 0; done < block.numSamples;)
        {
            const auto s = std::min (longest, block.numSamples - done);
            std::copy_n (x + done, s, segment.begin());
            std::fill (segment.begin() + static_cast<std::ptrdiff_t> (s), segment.end(), 0.0f);
            fft->forward (segment.data(), spectrum.data());
            for (std::size_t k = 0; k < spectrum.size(); ++k)
                spectrum[k] *= response[k];
            fft->inverse (spectrum.data(), filtered.data());
            for (std::uint64_t i = 0; i < fftSize; ++i)
                sum[i] += filtered[i];
            // The first s sums are final, because later segments start after them. They can
            // overwrite the input, which was already copied into segment. The rest moves to the
            // front, and the s freed places must be zeroed or old tail would be added again.
            std::copy_n (sum.begin(), s, x + done);
            std::copy (sum.begin() + static_cast<std::ptrdiff_t> (s), sum.end(), sum.begin());
            std::fill (sum.end() - static_cast<std::ptrdiff_t> (s), sum.end(), 0.0f);
            done += s;
        }
    }
}

// Copies the ringing tails only, over the channels and lengths both engines have; the transform
// and settings stay as they are.
void FFTFilterEngine::copyStateFrom (const FFTFilterEngine& other) noexcept
{
    for (std::size_t c = 0; c < std::min (overlap.size(), other.overlap.size()); ++c)
        std::copy_n (other.overlap[c].begin(), std::min (overlap[c].size(), other.overlap[c].size()), overlap[c].begin());
}

//==============================================================================
FIRProcessor::FIRProcessor()
{
    // 513 bins of 1 pass the signal unchanged and match the engines' initial size of 1024 (1024 /
    // 2 + 1).
    currentResponse = stagedResponse = pendingResponse = std::vector<std::complex<float>> (513, { 1.0f, 0.0f });
}

void FIRProcessor::prepare (const ProcessSpec& spec)
{
    const auto requested = spec.getExtraInt (FIRProcessorSpecIds::fftSize);
    const auto n = requested >= 4 ? static_cast<std::uint64_t> (requested) : engineA.getFftSize();
    engineA.prepare (spec.sampleRate, spec.maximumBlockSize, spec.numChannels, n);
    engineB.prepare (spec.sampleRate, spec.maximumBlockSize, spec.numChannels, n);
    scratch.setSize (spec.numChannels, spec.maximumBlockSize);
    numChannels = static_cast<std::int32_t> (spec.numChannels);
    maximumBlockSize = spec.maximumBlockSize;

    const auto bins = engineA.getFftSize() / 2 + 1;
    const std::lock_guard<std::mutex> guard (lock);
    // With an unchanged bin count, the responses and a running fade survive a new prepare.
    // Otherwise the old bins no longer fit, so all three copies return to pass-through and any
    // waiting response is dropped.
    if (currentResponse.size() != bins)
    {
        currentResponse = stagedResponse = pendingResponse = std::vector<std::complex<float>> (bins, { 1.0f, 0.0f });
        transitioning = responsePending = false;
        crossfadePosition = delayCounter = 0;
    }
}

void FIRProcessor::setResponse (const std::vector<std::complex<float>>& response)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Writes into the existing storage, so the size set by prepare is kept. A second call before
    // the first is staged replaces it.
    for (std::size_t k = 0; k < pendingResponse.size(); ++k)
        pendingResponse[k] = k < response.size() ? response[k] : std::complex<float> { 1.0f, 0.0f };
    responsePending = true;
}

// The caller must hold the lock and no fade may be running. Engine B takes over engine A's tails,
// so both paths start the fade from the same past signal.
void FIRProcessor::stagePending() noexcept
{
    std::copy (pendingResponse.begin(), pendingResponse.end(), stagedResponse.begin());
    engineB.copyStateFrom (engineA);
    responsePending = false;
    transitioning = true;
}

void FIRProcessor::applyPendingResponse() noexcept
{
    // When the lock is taken, the response stays pending for a later try.
    if (! lock.try_lock())
        return;
    if (responsePending && ! transitioning)
        stagePending();
    lock.unlock();
}

void FIRProcessor::setCrossfadeDelay (std::int32_t samples) noexcept
{
    if (samples == crossfadeDelay)
        return;
    crossfadeDelay = samples;
    // Shortening the delay from 1000 to 200 with 600 samples counted sets the counter to 200, so
    // the ramp starts at once.
    delayCounter = std::min (delayCounter, samples);
}

void FIRProcessor::setCrossfadeLength (std::int32_t samples) noexcept
{
    if (samples == crossfadeLength)
        return;
    crossfadeLength = samples;
    // Keeps the ramp fraction from passing 1: at position 300, a new length of 128 gives 128 /
    // 128.
    crossfadePosition = std::min (crossfadePosition, samples);
}

void FIRProcessor::crossfade (const ChannelBlock& old, const ChannelBlock& next) noexcept
{
    const auto channels = std::min (old.numChannels, next.numChannels);
    const auto n = std::min (old.numSamples, next.numSamples);
    auto p = crossfadePosition;
    auto c = delayCounter;
    for (std::uint32_t ch = 0; ch < channels; ++ch)
    {
        float* o = old.getChannelPointer (ch);
        const float* w = next.getChannelPointer (ch);
        // Each channel restarts from the stored position, so all get the same ramp; the members
        // move on once, after the loop. With length 4 and no delay, x runs 0, 0.25, 0.5, 0.75, 1
        // and then stays at 1.
        p = crossfadePosition;
        c = delayCounter;
        for (std::uint64_t k = 0; k < n; ++k)
        {
            // A length of 0 switches at once (no 0/0).
            const float x = crossfadeLength > 0 ? static_cast<float> (p) / static_cast<float> (crossfadeLength) : (c >= crossfadeDelay ? 1.0f : 0.0f);
            o[k] = x * w[k] + (1.0f - x) * o[k];
            ++c;
            if (p < crossfadeLength && c >= crossfadeDelay)
                ++p;
        }
    }
    crossfadePosition = p;
    delayCounter = c;
}

void FIRProcessor::process (const ChannelBlock& block) noexcept
{
    // Before prepare the step of the loop below would be 0 and it would never end.
    if (maximumBlockSize == 0)
        return;
    // Pieces of at most the prepared size: the scratch copy holds one.
    for (std::uint64_t done = 0; done < block.numSamples; done += maximumBlockSize)
        processPiece (block.getSubBlock (done, maximumBlockSize));
}

void FIRProcessor::processPiece (const ChannelBlock& block) noexcept
{
    if (lock.try_lock())
    {
        if (responsePending && ! transitioning)
            stagePending();
        lock.unlock();
    }

    auto copy = scratch.block (block.numSamples);
    const ChannelBlock scratchView (copy.channels, std::min (copy.numChannels, block.numChannels), 0, copy.numSamples);
    // The copy must be taken before engine A overwrites the block, since engine B needs the same
    // unfiltered input.
    if (transitioning)
        scratchView.copyFrom (block);

    engineA.process (block, currentResponse.data());

    if (! transitioning)
        return;
    engineB.process (scratchView, stagedResponse.data());
    crossfade (block, scratchView);
    // With length 0 the first test holds from the start, so the delay must be checked as well. A
    // delay of 100 with pieces of 64 ends in the second piece, at a count of 128.
    if (crossfadePosition >= crossfadeLength && (crossfadeLength > 0 || delayCounter >= crossfadeDelay))
    {
        std::copy (stagedResponse.begin(), stagedResponse.end(), currentResponse.begin());
        // Engine A continues with the tails of the new response; its own still belong to the old
        // one.
        engineA.copyStateFrom (engineB);
        crossfadePosition = delayCounter = 0;
        transitioning = false;
    }
}

//==============================================================================
void FrequencyResponseDesigner::prepare (std::size_t n, std::size_t a)
{
    // Checked before any member changes, so a throw leaves the designer as it was. 513 passes, as
    // 512 is a power of two; 512 does not.
    const auto isBinCount = [] (std::size_t bins) { return bins >= 2 && juce::isPowerOfTwo (bins - 1); };
    if (! isBinCount (n) || ! isBinCount (a))
        throw std::invalid_argument ("FrequencyResponseDesigner: bin counts must be a power of two plus 1");

    numInputs = n;
    numBins = a;
    // The segment is the shorter of the two FFT lengths: 513 inputs and 257 bins give min(1024,
    // 512) = 512. The time buffer takes the longer one, as both transforms work in it.
    segmentLength = 2 * std::min (n, a) - 2;
    work.assign (n, {});
    time.assign (2 * std::max (n, a) - 2, 0.0f);
    output.assign (a, {});
    inverseFft = std::make_unique<RealFFT> (2 * n - 2);
    forwardFft = std::make_unique<RealFFT> (2 * a - 2);
    foldWindow.assign (segmentLength, 1.0f);
    fillWindow (foldWindow.data(), segmentLength, doubledHalfSpectrum);
    hannWindow.resize (segmentLength);
    for (std::size_t i = 0; i < segmentLength; ++i)
        hannWindow[i] = 0.5f * std::cos (juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (segmentLength)
                                         - juce::MathConstants<float>::pi)
                        + 0.5f;
}

const float* FrequencyResponseDesigner::centredView (const float* view, std::size_t viewLength, std::size_t length) const noexcept
{
    // A view of 1024 and a length of 256 start at 384 in linear phase.
    return phaseMode.load() == linearPhase && viewLength > length ? view + (viewLength - length) / 2 : view;
}

const std::vector<std::complex<float>>& FrequencyResponseDesigner::compute (const float* magnitudes) noexcept
{
    // Read once, so a mode change from another thread cannot mix the two paths within one run.
    const bool linear = phaseMode.load() == linearPhase;
    // When there are more output bins than inputs, the forward FFT reads beyond what the inverse
    // wrote; those values must be zero.
    std::fill (time.begin(), time.end(), 0.0f);
    // Minimum phase works on the log magnitude; the floor of 1e-30 gives about -69 instead of
    // minus infinity for a zero.
    for (std::size_t k = 0; k < numInputs; ++k)
        work[k] = { linear ? magnitudes[k] : std::log (std::max (magnitudes[k], 1.0e-30f)), 0.0f };
    inverseFft->inverse (work.data(), time.data());

    const auto length = 2 * numInputs - 2;
    if (linear)
    {
        // A real spectrum without phase gives an impulse centred on sample 0 with its left half
        // wrapped to the end. Rotating by half the length puts the peak in the middle, where the
        // Hann window is 1.
        std::rotate (time.begin(), time.begin() + static_cast<std::ptrdiff_t> (length / 2), time.begin() + static_cast<std::ptrdiff_t> (length));
        const auto start = (length - segmentLength) / 2;
        for (std::size_t i = 0; i < segmentLength; ++i)
            time[start + i] *= hannWindow[i];
    }
    else
    {
        for (std::size_t i = 0; i < segmentLength; ++i)
            time[i] *= foldWindow[i];
    }

    // Skips to the windowed segment: 513 inputs and 257 bins give 256, which equals start above,
    // so the peak lands at 256 of 512, the reported latency.
    const auto offset = linear ? std::max (numInputs, numBins) - numBins : 0;
    forwardFft->forward (time.data() + offset, output.data());
    if (! linear)
        for (auto& x : output)
            x = std::exp (x);
    return output;
}

std::vector<std::complex<float>> FrequencyResponseDesigner::design (const std::vector<float>& magnitudes, std::size_t bins, std::int32_t mode)
{
    FrequencyResponseDesigner designer;
    designer.setPhaseMode (mode);
    designer.prepare (magnitudes.size(), bins);
    // The result is copied out before the local designer, which owns the buffer, is destroyed.
    return designer.compute (magnitudes.data());
}
} // namespace zuvo::dsp
