/*
 * Cuts a stream of audio blocks into frames, windows each frame, transforms it and announces a
 * complex spectrum per channel. pushBlock splits incoming blocks at hop boundaries; a piece is
 * either windowed straight into the frame by windowIntoFrame or stored raw in the input ring. When
 * a hop is full, completeFrame finishes the frame from whichever of the two holds it, and
 * transformChannels fills the spectra and calls the listeners. prepare has to succeed first, since
 * without an FFT pushBlock returns at once.
 */
#include "ShortTimeFourierTransform.h"

#include "../containers/Listeners.h"
#include "../maths/SpectrumKernels.h"

#include <algorithm>
#include <cmath>

namespace zuvo::dsp
{
using Stft = ShortTimeFourierTransform::Implementation<1, 0>;

Stft::Implementation() = default;
Stft::~Implementation() = default;

void Stft::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void Stft::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Stft::setHopFactor (float factor) noexcept
{
    // A hop longer than the frame would push more than the ring holds; a hop of 0 never advances.
    hopFactor = (factor > 0.0f && factor <= 1.0f) ? factor : 1.0f;
}

void Stft::prepare (const ProcessSpec& spec)
{
    const auto requestedSize = spec.getExtraNumber (ProcessSpecIds::fftSize());
    const auto paddingFactor = spec.hasExtraValue (ProcessSpecIds::zeroPaddingFactor())
                                   ? spec.getExtraInt (ProcessSpecIds::zeroPaddingFactor())
                                   : 1;

    // The old state is emptied before the checks, so the early return below leaves an object
    // without spectra whose pushBlock does nothing, rather than a mix of old and new sizes.
    fft.reset();
    spectra.clear();
    paddedFrame.clear();
    windowIntoPairs = false;
    frameInPairs = false;
    pendingPairEnergies.clear();
    frameLength = 0;
    hop = 0;
    hopReload = 0;
    missingSamples = 0;

    // The negated comparison refuses a NaN size as well; requestedSize < 1.0 would let it through.
    if (! (requestedSize >= 1.0) || spec.numChannels == 0)
    {
        inputRing.prepare (0, 0);
        frameBuffer = allocateChannelBlock (frameStorage, 0, 0);
        analysisWindow.clear();
        return;
    }

    // The cap of 2^30 keeps the conversion to an integer defined even for an infinite request.
    // Later lengths come from getSize, not from the requested number.
    fft = std::make_unique<RealFFT> (static_cast<std::uint64_t> (std::min (requestedSize, 1073741824.0)), fftPlanning);
    const auto n = fft->getSize();

    zeroPadding = paddingFactor > 1;
    // An FFT size of 2048 with a padding factor of 4 gives frames of 512 samples.
    frameLength = zeroPadding ? std::max<std::uint64_t> (1, n / static_cast<std::uint64_t> (paddingFactor)) : n;

    spectra.assign (spec.numChannels, Spectrum (fft->getNumBins(), std::complex<float> {}));
    frameStatistics.assign (spec.numChannels, {});
    pendingStatistics.assign (spec.numChannels, {});
    samplesWindowedInPlace = 0;
    if (zeroPadding)
        paddedFrame.assign (n, 0.0f);
    else if (spec.numChannels >= 2)
        fft->preparePairs();

    // Five channels give two pairs and leave channel 4 to the single path. windowedFramesNeeded
    // turns this layout off because channels windowed in pairs are written to pairFrames, not to
    // frameBuffer.
    const auto pairs = fft->canTransformPairs() ? spec.numChannels / 2 : 0;
    windowIntoPairs = pairs > 0 && ! windowedFramesNeeded;
    frameInPairs = false;
    pairFrames.resize (windowIntoPairs ? pairs * n : 0);
    pendingPairEnergies.assign (windowIntoPairs ? pairs : 0, {});
    silence.assign (windowIntoPairs ? frameLength : 0, 0.0f);

    // A frame of 2048 and a hop factor of 0.25 give a hop of 512. The lower bound of 1 is needed
    // for tiny frames: with a hop of 0 the loop in pushBlock would take no samples and never end.
    hop = std::clamp<std::uint64_t> (static_cast<std::uint64_t> (static_cast<double> (frameLength) * hopFactor), 1, frameLength);
    // Latched here so that the type in use matches the window computed below.
    windowTypeInUse = requestedWindowType;

    inputRing.prepare (spec.numChannels, frameLength);
    frameBuffer = allocateChannelBlock (frameStorage, spec.numChannels, frameLength);

    hopReload = hop;
    missingSamples = hop;

    analysisWindow.assign (frameLength, 1.0f);
    fillWindow (analysisWindow.data(), frameLength, static_cast<std::uint32_t> (windowTypeInUse));
}

// With a hop of 512 and a fresh count, a block of 800 samples completes one frame with its first
// 512 and puts 288 into the next, leaving missingSamples at 224. A long block can complete several
// frames, all within this call.
void Stft::pushBlock (ChannelBlock block) noexcept
{
    if (fft == nullptr)
        return;

    while (block.numSamples > 0)
    {
        const auto n = std::min (missingSamples, block.numSamples);
        missingSamples -= n;

        const auto pieces = block.split (n);
        // missingSamples + n is the count before this piece. If 224 of 512 samples were missing,
        // the piece starts at 512 - 224 = 288.
        const auto position = hop - (missingSamples + n);
        // A piece windowed into the frame in place skips the ring: the ring's copy would only be
        // read if the frame had to be rebuilt from it, and copying each block in costs about as
        // much as windowing it.
        if (! (canWindowWhilePushing() && windowIntoFrame (pieces.first, position)))
        {
            // The part of this frame that went in place never reached the ring; it counts as
            // silence there, so the rest of the frame still lands at its own position.
            if (samplesWindowedInPlace > 0)
                inputRing.writeSilence (samplesWindowedInPlace);
            samplesWindowedInPlace = 0;
            inputRing.push (pieces.first);
        }
        block = pieces.second;

        // Samples can still be missing only if the piece used up the whole block, so nothing is
        // left to loop over.
        if (missingSamples > 0)
            break;

        completeFrame();
        missingSamples = hop;
    }
}

// Windowing in place keeps no raw samples. That rules out overlapping frames, which need earlier
// input again from the ring, and onFrameReady, which is handed the frame before windowing.
bool Stft::canWindowWhilePushing() const noexcept
{
    return windowTypeInUse != rectangular && ! onFrameReady && hop == frameLength && ! zeroPadding;
}

// Returns false when an earlier piece of this frame went to the ring: samplesWindowedInPlace is
// then 0 while position has moved on, so the remaining pieces follow into the ring. The next frame
// starts at position 0 and can go in place again.
bool Stft::windowIntoFrame (const ChannelBlock& piece, std::uint64_t position) noexcept
{
    // A frame counts as assembled in place only when every one of its samples came this way.
    if (position != samplesWindowedInPlace)
        return false;

    const auto n = static_cast<std::size_t> (std::min (piece.numSamples, frameLength - position));
    const auto* window = analysisWindow.data() + position;
    std::uint32_t firstSingle = 0;
    if (windowIntoPairs)
    {
        const auto fftSize = static_cast<std::size_t> (fft->getSize());
        for (std::size_t p = 0; p < pendingPairEnergies.size(); ++p)
        {
            const auto c = static_cast<std::uint32_t> (2 * p);

            // A channel the block lacks carries no signal (and adds nothing to the figures).
            const float* a = c < piece.numChannels ? piece.getChannelPointer (c) : silence.data();
            const float* b = c + 1 < piece.numChannels ? piece.getChannelPointer (c + 1) : silence.data();
            // Each pair owns fftSize elements: with a size of 2048 and position 512, pair 1 is
            // written from element 2560.
            auto* pair = pairFrames.data() + p * fftSize + position;
            SpectrumKernels::PairEnergies energies;
            if (measureFrames)
            {
                SpectrumKernels::FrameStatistics figures[2];
                energies = SpectrumKernels::windowAndMeasurePair (a, b, window, pair, n, figures[0], figures[1]);
                for (std::uint32_t q = 0; q < 2; ++q)
                    if (c + q < piece.numChannels && c + q < pendingStatistics.size())
                        pendingStatistics[c + q] = SpectrumKernels::combine (pendingStatistics[c + q], figures[q]);
            }
            else
            {
                energies = SpectrumKernels::windowPair (a, b, window, pair, n);
            }
            // A frame may arrive in several pieces, so the energies add up here until
            // transformChannels hands the totals to the FFT.
            pendingPairEnergies[p].a += energies.a;
            pendingPairEnergies[p].b += energies.b;
        }
        firstSingle = static_cast<std::uint32_t> (2 * pendingPairEnergies.size());
    }

    // Handles the channels outside the pairs: the odd last one, or all of them when pairs are not
    // in use.
    for (std::uint32_t c = firstSingle; c < frameBuffer.numChannels; ++c)
    {
        if (c >= piece.numChannels)
        {
            // A channel the block lacks carries no signal.
            std::fill_n (frameBuffer.getChannelPointer (c) + position, n, 0.0f);
            continue;
        }

        auto* frame = frameBuffer.getChannelPointer (c) + position;
        if (measureFrames && c < pendingStatistics.size())
            pendingStatistics[c] = SpectrumKernels::combine (pendingStatistics[c],
                                                             SpectrumKernels::windowAndMeasure (piece.getChannelPointer (c), window, frame, n));
        else
            SpectrumKernels::multiply (piece.getChannelPointer (c), window, frame, n);
    }
    samplesWindowedInPlace = position + n;
    return true;
}

void Stft::completeFrame() noexcept
{
    FrameContext context { false, frameBuffer };
    const bool windowed = windowTypeInUse != rectangular;

    const bool assembledInPlace = samplesWindowedInPlace == frameLength && canWindowWhilePushing();
    // Cleared now so that the first piece of the next frame, at position 0, is accepted by
    // windowIntoFrame.
    samplesWindowedInPlace = 0;
    // Tells transformChannels that the paired channels are in pairFrames; their part of
    // frameBuffer was not written for this frame.
    frameInPairs = assembledInPlace && windowIntoPairs;

    if (assembledInPlace)
    {
        if (measureFrames)
            for (std::size_t c = 0; c < frameStatistics.size(); ++c)
                frameStatistics[c] = pendingStatistics[c];
    }
    else if (onFrameReady || ! windowed)
    {
        inputRing.copyIntoBuffer (frameBuffer);

        // Measured before onFrameReady and the window, so the figures describe the input as it
        // arrived.
        if (measureFrames)
            for (std::uint32_t c = 0; c < frameBuffer.numChannels && c < frameStatistics.size(); ++c)
                frameStatistics[c] = SpectrumKernels::frameStatistics (frameBuffer.getChannelPointer (c), static_cast<std::size_t> (frameLength));

        if (onFrameReady)
            onFrameReady (context);

        if (windowed)
            for (std::uint32_t c = 0; c < frameBuffer.numChannels; ++c)
                SpectrumKernels::multiply (frameBuffer.getChannelPointer (c), analysisWindow.data(), frameBuffer.getChannelPointer (c),
                                           static_cast<std::size_t> (frameLength));
    }
    else
    {
        // Nobody looks at the unwindowed frame, so copy it out of the ring and window it in one
        // pass (the same products as copying first and multiplying after).
        const auto channels = std::min (frameBuffer.numChannels, inputRing.getNumChannels());
        for (std::uint32_t c = 0; c < channels; ++c)
        {
            // The ring hands out its contents as two runs, oldest first. If the older run has 1500
            // of 2048 samples, the newer 548 go to frame position 1500 and use the window from
            // there.
            const auto parts = inputRing.getOrderedParts (c);
            auto* frame = frameBuffer.getChannelPointer (c);
            const auto* window = analysisWindow.data();
            const auto older = static_cast<std::size_t> (parts.olderCount);
            const auto newer = static_cast<std::size_t> (parts.newerCount);
            if (measureFrames && c < frameStatistics.size())
            {
                // The frame's figures come from the same pass that windows it.
                frameStatistics[c] = SpectrumKernels::combine (SpectrumKernels::windowAndMeasure (parts.older, window, frame, older),
                                                               SpectrumKernels::windowAndMeasure (parts.newer, window + older, frame + older, newer));
            }
            else
            {
                SpectrumKernels::multiply (parts.older, window, frame, older);
                SpectrumKernels::multiply (parts.newer, window + older, frame + older, newer);
            }
        }
    }

    std::fill (pendingStatistics.begin(), pendingStatistics.end(), SpectrumKernels::FrameStatistics {});

    if (onFrameWindowed)
        onFrameWindowed (context);

    // When skipTransform is set the spectra keep their previous contents and no spectrum is
    // announced, yet onFrameTransformed still runs.
    if (! context.skipTransform)
        transformChannels (frameBuffer);
    // The pair flag and energies are read by transformChannels, so they may be cleared only after
    // it.
    frameInPairs = false;
    std::fill (pendingPairEnergies.begin(), pendingPairEnergies.end(), SpectrumKernels::PairEnergies {});

    if (onFrameTransformed)
        onFrameTransformed (context);
}

// Transforms the frame and announces each spectrum once it is complete; newSpectra follows after
// the last channel. The input comes from pairFrames or from the given frame, depending on how the
// frame was assembled.
void Stft::transformChannels (const ChannelBlock& frame) noexcept
{
    const auto n = fft->getSize();
    const auto channels = std::min<std::size_t> (frame.numChannels, spectra.size());

    const auto announce = [this] (std::size_t c)
    {
        auto& spectrum = spectra[c];
        // Listeners hear of the spectrum before onChannelSpectrum, the callback from which the
        // analyzer starts its band projection.
        callListenersBackwards (listeners, [&] (Listener& l) { l.newChannelSpectrum (spectrum, static_cast<unsigned int> (c)); });

        if (onChannelSpectrum)
            onChannelSpectrum (spectrum, static_cast<int> (c));
    };

    std::size_t c = 0;
    if (fft->canTransformPairs() && ! zeroPadding)
    {
        // Five channels are handled as 0 and 1, then 2 and 3; channel 4 is left for the loop
        // below. Both spectra of a pair are filled before either is announced.
        for (; c + 1 < channels; c += 2)
        {
            const auto p = c / 2;
            if (frameInPairs && p < pendingPairEnergies.size())
                fft->forwardInterleavedPair (pairFrames.data() + p * n, pendingPairEnergies[p].a, pendingPairEnergies[p].b, spectra[c].data(),
                                             spectra[c + 1].data());
            else
                fft->forwardPair (frame.getChannelPointer (static_cast<std::uint32_t> (c)),
                                  frame.getChannelPointer (static_cast<std::uint32_t> (c + 1)), spectra[c].data(), spectra[c + 1].data());
            announce (c);
            announce (c + 1);
        }
    }

    for (; c < channels; ++c)
    {
        const float* input = frame.getChannelPointer (static_cast<std::uint32_t> (c));

        // With n = 2048 and a frame of 512, the copy fills positions 768 to 1279. The channels can
        // share one padded frame because each overwrites that same range.
        if (zeroPadding)
        {
            // The frame sits in the middle of the padded frame; the rest stays zero.
            std::copy (input, input + frameLength, paddedFrame.begin() + static_cast<std::ptrdiff_t> (n / 2 - frameLength / 2));
            input = paddedFrame.data();
        }

        fft->forward (input, spectra[c].data());
        announce (c);
    }

    callListenersBackwards (listeners, [this] (Listener& l) { l.newSpectra (spectra); });
}

// Restarts the hop and zeroes the spectra but leaves the ring alone, so overlapping frames can
// still contain input from before the call; applyPendingInputReset is what silences the ring.
void Stft::reset() noexcept
{
    missingSamples = hopReload;
    samplesWindowedInPlace = 0;
    std::fill (pendingStatistics.begin(), pendingStatistics.end(), SpectrumKernels::FrameStatistics {});
    std::fill (pendingPairEnergies.begin(), pendingPairEnergies.end(), SpectrumKernels::PairEnergies {});
    for (auto& spectrum : spectra)
        spectrum.fill ({});
}

// Carries out a requested input reset between blocks, on the thread that pushes them.
// missingSamples and samplesWindowedInPlace are left as they are, so frame boundaries do not move
// and the current frame simply begins with silence.
bool Stft::applyPendingInputReset() noexcept
{
    if (! inputResetRequested.load())
        return false;

    inputRing.writeSilence (inputRing.getCapacity());

    // The samples of the current frame that arrived before the reset are silence now.
    for (std::uint32_t c = 0; c < frameBuffer.numChannels; ++c)
        std::fill_n (frameBuffer.getChannelPointer (c), samplesWindowedInPlace, 0.0f);
    // Without pairs this loop has no passes, so fft is not touched when prepare left it null.
    for (std::size_t p = 0; p < pendingPairEnergies.size(); ++p)
        std::fill_n (pairFrames.data() + p * fft->getSize(), samplesWindowedInPlace, std::complex<float> {});
    std::fill (pendingStatistics.begin(), pendingStatistics.end(), SpectrumKernels::FrameStatistics {});
    std::fill (pendingPairEnergies.begin(), pendingPairEnergies.end(), SpectrumKernels::PairEnergies {});
    inputResetRequested.exchange (false);
    return true;
}
} // namespace zuvo::dsp
