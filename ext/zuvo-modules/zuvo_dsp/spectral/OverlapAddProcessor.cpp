/*
 * Cuts a signal into overlapping windowed frames, exposes each frame's spectrum for changes, and
 * adds the resynthesised frames back together. Blocks go through analyseBlock, applyGains and
 * synthesiseBlock in that order; single samples use pushSample and popSample, whose output comes
 * one hop later. The spectrum storage doubles as the FFT's time buffer, so synthesis destroys the
 * spectrum and a new analysis must come before the next one. A separate function turns an impulse
 * response into minimum phase.
 */
namespace zuvo::dsp
{
OverlapAddProcessor::OverlapAddProcessor (std::uint64_t fftSize, float zeroPaddingFactor, float hopFraction, std::uint32_t analysisWindowType,
                                          std::uint32_t synthesisWindowType, int alignment)
    : OverlapAddProcessor (std::make_unique<RealFFT> (fftSize), zeroPaddingFactor, hopFraction, analysisWindowType, synthesisWindowType, alignment)
{
}

OverlapAddProcessor::OverlapAddProcessor (std::unique_ptr<RealFFT> holder, float zeroPaddingFactor, float hopFraction,
                                          std::uint32_t analysisWindowType, std::uint32_t synthesisWindowType, int alignment)
    : fft (std::move (holder))
{
    const auto n = fft->getSize();
    // An FFT of 1024 with padding 2 gives a frame of 512, and a hop fraction of 0.25 gives a hop
    // of 128. Centre alignment then puts the frame at 256, end alignment at 512. The lower limit
    // of 1 on the hop prevents a division by zero below.
    frameLength = std::clamp (static_cast<std::int32_t> (std::nearbyint (static_cast<float> (n) / std::max (zeroPaddingFactor, 1.0f))), 1,
                              static_cast<std::int32_t> (n));
    hopSize = std::clamp<std::uint64_t> (static_cast<std::uint64_t> (std::nearbyint (static_cast<float> (frameLength) * hopFraction)), 1,
                                         static_cast<std::uint64_t> (frameLength));
    numBins = n / 2 + 1;
    const auto frame = static_cast<std::uint64_t> (frameLength);
    frameOffset = alignment == alignCentre ? (n - frame) / 2 : alignment == alignEnd ? n - frame : 0;

    inputFrame.assign (frame, 0.0f);
    outputAccumulator.assign (frame, 0.0f);
    pendingInput.assign (hopSize, 0.0f);
    spectrum.assign (numBins, {});
    analysisWindow.assign (frame, 1.0f);
    synthesisWindow.assign (frame, 1.0f);
    fillWindow (analysisWindow.data(), frame, analysisWindowType);
    fillWindow (synthesisWindow.data(), frame, synthesisWindowType);

    // Overlap 2m + 1 products of the two windows and look at the middle frame, where the sum
    // is in its steady state; scale the synthesis window so that sum is centred on 1.
    const auto m = frame / hopSize - 1;
    // With frame 512 and hop 128, m is 3: seven frames span 1280 samples, and the middle one
    // covers 384 to 895.
    std::vector<float> sum (2 * m * hopSize + frame, 0.0f);
    for (std::uint64_t k = 0; k <= 2 * m; ++k)
        for (std::uint64_t i = 0; i < frame; ++i)
            sum[k * hopSize + i] += analysisWindow[i] * synthesisWindow[i];
    const auto [low, high] = std::minmax_element (sum.begin() + static_cast<std::ptrdiff_t> (m * hopSize),
                                                  sum.begin() + static_cast<std::ptrdiff_t> (m * hopSize + frame));
    // Sums between 1.4 and 1.6 have centre 1.5, so after scaling they lie between about 0.93 and
    // 1.07. A centre of zero or less leaves the window unscaled.
    const float centre = (*low + *high) * 0.5f;
    normalisation = centre > 0.0f ? 1.0f / centre : 1.0f;
    for (auto& w : synthesisWindow)
        w *= normalisation;
}

void OverlapAddProcessor::analyseFrame() noexcept
{
    // Clearing supplies the zero padding around the frame, since this storage still holds the
    // previous spectrum or synthesised samples.
    std::fill (spectrum.begin(), spectrum.end(), std::complex<float> {});
    float* buffer = fftBuffer();
    for (std::size_t i = 0; i < inputFrame.size(); ++i)
        buffer[frameOffset + i] = inputFrame[i] * analysisWindow[i];
    fft->forward (buffer, spectrum.data());
}

const std::complex<float>* OverlapAddProcessor::analyseBlock (const float* input) noexcept
{
    // Drops the oldest hop and appends the new one, keeping the frame in time order.
    std::copy (inputFrame.begin() + static_cast<std::ptrdiff_t> (hopSize), inputFrame.end(), inputFrame.begin());
    std::copy_n (input, hopSize, inputFrame.end() - static_cast<std::ptrdiff_t> (hopSize));
    analyseFrame();
    return spectrum.data();
}

bool OverlapAddProcessor::pushSample (float x) noexcept
{
    pendingInput[inputCount++] = x;
    if (inputCount < hopSize)
        return false;
    analyseBlock (pendingInput.data());
    inputCount = 0;
    return true;
}

void OverlapAddProcessor::applyGains (const float* gains) noexcept
{
    for (std::uint64_t k = 0; k < numBins; ++k)
        spectrum[k] *= gains[k];
}

void OverlapAddProcessor::addSynthesisedFrame() noexcept
{
    // From here the spectrum holds time samples, so gains must have been applied before.
    float* buffer = fftBuffer();
    fft->inverse (spectrum.data(), buffer);
    for (std::size_t i = 0; i < outputAccumulator.size(); ++i)
        outputAccumulator[i] += buffer[frameOffset + i] * synthesisWindow[i];
}

void OverlapAddProcessor::advanceAccumulator (float* output) noexcept
{
    if (output != nullptr)
        std::copy_n (outputAccumulator.begin(), hopSize, output);
    // Zeroing before the rotation makes the finished hop return as empty space at the end, ready
    // for the next frame. A null output just discards the hop, which popSample has already handed
    // out.
    std::fill_n (outputAccumulator.begin(), hopSize, 0.0f);
    std::rotate (outputAccumulator.begin(), outputAccumulator.begin() + static_cast<std::ptrdiff_t> (hopSize), outputAccumulator.end());
}

void OverlapAddProcessor::synthesiseBlock (float* output) noexcept
{
    // Adding first completes the leading hop: later frames start after it.
    addSynthesisedFrame();
    advanceAccumulator (output);
}

float OverlapAddProcessor::popSample() noexcept
{
    const float v = outputAccumulator[outputIndex++];
    // The next frame is added on the last pop of a hop, so the push that completes the hop, and
    // any gains, must come before that pop.
    if (outputIndex == hopSize)
    {
        advanceAccumulator (nullptr);
        addSynthesisedFrame();
        outputIndex = 0;
    }
    return v;
}

void OverlapAddProcessor::reset() noexcept
{
    std::fill (inputFrame.begin(), inputFrame.end(), 0.0f);
    std::fill (outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    std::fill (spectrum.begin(), spectrum.end(), std::complex<float> {});
    // pendingInput needs no clearing, as a hop is refilled from index 0 before it is read.
    inputCount = outputIndex = 0;
}

void makeMinimumPhase (std::vector<float>& h)
{
    const auto n = h.size();
    if (n == 0)
        return;
    std::uint64_t p = 1;
    while (p < n)
        p *= 2;
    // 300 taps give p = 512 and an FFT of 2048. The extra length reduces the wrap-round of the
    // cepstrum, which can be much longer than the response.
    const auto size = 4 * p;
    const auto bins = size / 2 + 1;
    RealFFT fft (size);

    std::vector<float> time (size, 0.0f);
    std::copy (h.begin(), h.end(), time.begin());
    std::vector<std::complex<float>> spectrum (bins);
    fft.forward (time.data(), spectrum.data());

    // The logarithm of a zero bin would be -inf and spoil the whole cepstrum: zeros are taken
    // as a level far below anything float audio can hold.
    for (auto& x : spectrum)
        x = { std::log (std::max (std::abs (x), 1.0e-30f)), 0.0f };
    fft.inverse (spectrum.data(), time.data());

    std::vector<float> lifter (size, 1.0f);
    // Folding the cepstrum onto its causal side gives the log spectrum the phase that belongs to
    // minimum phase; the exponential below then undoes the logarithm.
    fillWindow (lifter.data(), size, doubledHalfSpectrum);
    for (std::size_t i = 0; i < size; ++i)
        time[i] *= lifter[i];

    fft.forward (time.data(), spectrum.data());
    for (auto& x : spectrum)
        x = std::exp (x);
    fft.inverse (spectrum.data(), time.data());
    // The result is cut to the original n samples; whatever lies beyond them is lost.
    std::copy_n (time.begin(), n, h.begin());
}
} // namespace zuvo::dsp
