/*
 * Applies level-dependent gain to audio, or computes it. Limiter and DualDetectorGainComputer work
 * per sample through envelope, curve and smoothing; the latter returns gains and leaves the signal
 * alone. Leveller and PeakLimiter work per block: processInBlocks cuts the buffer into pieces, the
 * lambda passed in measures a piece and fills appliedGains, and one gain per channel then scales
 * that piece. Their prepare must run first, as it sets the block size, the channel count and the
 * rate of the smoothers. Smoother state carries over between calls, so audio must arrive in order.
 */
namespace zuvo::dsp
{
Limiter::Limiter (float sampleRate) : envelope (sampleRate, 0.0f, 0.05f), ballistics (sampleRate)
{
    // The huge ratio makes the slope almost -1: with the 2 dB knee, reduction starts at -1.1 dB,
    // and levels from 0.9 dB up are brought to -0.1 dB.
    gainComputer.set ({ -0.1f, 1000000.0f, 2.0f });
    // Attack time 0 lets the gain fall to its target within the same sample; only the way back up
    // is gradual, with a release of 0.08 s.
    ballistics.setParameters ({ 0.0f, 0.0f, 0.5f, 0.08f, 0.0f, 0.5f });
}

void Limiter::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    // One envelope for all channels, carried from one channel to the next; the gain state is
    // the first channel's.
    auto& state = ballistics.getState (0);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            float& x = channels[c][i];
            float g = gainComputer.gainFor (envelope.processSample (std::abs (x)));
            // Overwrites g with the smoothed gain, so x is scaled by the state and not by the raw
            // curve value.
            ballistics.step (state, g);
            x *= g;
        }
}

//==============================================================================
DualDetectorGainComputer::DualDetectorGainComputer (float sampleRate, int maximum)
    : levels (static_cast<std::size_t> (std::max (0, maximum))), detector (sampleRate, 2.0f, 0.01f), ballisticsA (sampleRate),
      peakEnvelope (levels.size()), pathB (sampleRate), gains (levels.size()), ballisticsC (sampleRate), maximumBlockSize (maximum)
{
    pathB.envelope.setTimes (0.0f, 0.03f);
    pathB.gainComputer.set ({});
}

void DualDetectorGainComputer::reset() noexcept
{
    detector.reset();
    pathB.envelope.reset();
    for (auto* b : { &ballisticsA, &pathB.ballistics, &ballisticsC })
        b->setAllStates ({});
}

void DualDetectorGainComputer::setDetector (float time, float power) noexcept
{
    detector.setTime (time);
    detector.setPower (power);
}

void DualDetectorGainComputer::setEnvelopeTimes (float attack, float release) noexcept { pathB.envelope.setTimes (attack, release); }

void DualDetectorGainComputer::setCurve (float threshold, float ratio, float knee) noexcept
{
    gainComputerA.set ({ threshold, ratio, knee });
    pathB.gainComputer.set ({ threshold, ratio, knee });
}

void DualDetectorGainComputer::setDetectorOffset (float dB) noexcept
{
    detectorOffsetDb = dB;
    // The sign is reversed: an offset of 6 dB scales path B's envelope by about 0.5, so that path
    // reaches the threshold 6 dB later.
    detectorOffsetGain = std::pow (10.0f, -dB / 20.0f);
}

// The hold goes only to ballisticsC, which smooths the combined gain; a hold in A or B as well
// would add to it. Path B runs at a tenth of the time with a fixed shape, so 0.02 s means 20 ms in
// A, 2 ms in B and 1 ms in C.
void DualDetectorGainComputer::setAttack (float time, float hold, float shape) noexcept
{
    ballisticsA.setAttack (time, 0.0f, shape);
    pathB.ballistics.setAttack (0.1f * time, 0.0f, 1.0f);
    ballisticsC.setAttack (0.001f, hold, 1.0f);
}

void DualDetectorGainComputer::setRelease (float time, float hold, float shape) noexcept
{
    ballisticsA.setRelease (time, 0.0f, shape);
    pathB.ballistics.setRelease (0.1f * time, 0.0f, 1.0f);
    ballisticsC.setRelease (0.001f, hold, 1.0f);
}

void DualDetectorGainComputer::setParameters (const Parameters& p) noexcept
{
    setDetector (p.detectorTime, p.detectorPower);
    setEnvelopeTimes (p.envelopeAttack, p.envelopeRelease);
    setCurve (p.threshold, p.ratio, p.knee);
    setDetectorOffset (p.detectorOffsetDb);
    setAttack (p.attackTime, p.attackHold, p.attackShape);
    setRelease (p.releaseTime, p.releaseHold, p.releaseShape);
}

// Path A (levels) and path B (peakEnvelope) each go from level to gain to smoothed gain in place,
// then merge into gains. The result refers to a member that the next call overwrites, and only its
// first n entries belong to this call.
const std::vector<float>& DualDetectorGainComputer::computeGains (const float* signal, int requested) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // The buffers keep their length from construction, so a longer request is cut to it and a
    // negative one becomes 0.
    const auto n = static_cast<std::size_t> (std::clamp (requested, 0, static_cast<int> (levels.size())));

    detector.process (signal, levels.data(), n);
    // Must be read here, while levels still holds levels; the next call replaces them with gains.
    const float a = n > 0 ? *std::max_element (levels.begin(), levels.begin() + static_cast<std::ptrdiff_t> (n)) : 0.0f;
    gainComputerA.gainFor (levels.data(), n);
    ballisticsA.processSequence (ballisticsA.getState (0), levels.data(), n);

    float c = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        peakEnvelope[i] = pathB.envelope.processSample (signal[i]) * detectorOffsetGain;
        c = std::max (c, peakEnvelope[i]);
    }
    pathB.gainComputer.gainFor (peakEnvelope.data(), n);
    pathB.ballistics.processSequence (pathB.ballistics.getState (0), peakEnvelope.data(), n);

    // The smaller gain wins below, so the path asking for more reduction decides: 0.8 and 0.5 give
    // 0.5.
    peakLevel = std::max (a, c);
    for (std::size_t i = 0; i < n; ++i)
        gains[i] = std::min (levels[i], peakEnvelope[i]);
    ballisticsC.processSequence (ballisticsC.getState (0), gains.data(), n);
    return gains;
}

//==============================================================================
void BlockDynamicsProcessor::setMix (float v) noexcept
{
    // The raw value is kept because processInBlocks compares it with 1 to decide whether the mixer
    // runs at all.
    mix = v;
    mixer.setWetMixProportion (std::clamp (v, 0.0f, 1.0f));
}

void BlockDynamicsProcessor::resetGains() noexcept
{
    ballistics.setAllStates ({});
    std::fill (appliedGains.begin(), appliedGains.end(), 1.0f);
}

BlockDynamicsProcessor::Layout BlockDynamicsProcessor::prepareLayout (const ProcessSpec& spec)
{
    sampleRate = static_cast<float> (spec.sampleRate);
    // Rounds to the nearest power of two on a log scale, at least 1: 0.01 s at 48000 Hz is 480
    // samples, log2 is about 8.9, and the block becomes 512.
    blockSize = 1 << static_cast<int> (std::nearbyint (std::log2 (std::max (1.0f, blockTime * sampleRate))));
    hopSize = std::max (1, blockSize / hopDivisor);
    blockRate = sampleRate / static_cast<float> (hopSize);
    // The smoothers step once per piece, not per sample. Prepared with the 48000 Hz sample rate, a
    // 10 ms time would last 480 pieces.
    ballistics.prepare (ProcessSpec (blockRate, 1, spec.numChannels));
    appliedGains.assign (spec.numChannels, 1.0f);
    detected.assign (spec.numChannels, 0.0f);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.prepare ({ spec.sampleRate, static_cast<juce::uint32> (blockSize), spec.numChannels });
    mixer.setWetLatency (0.0f);
    mixer.setWetMixProportion (std::clamp (mix, 0.0f, 1.0f));
    return { blockSize, hopSize };
}

template <typename Body>
void BlockDynamicsProcessor::processInBlocks (const ChannelBlock& block, bool bypassed, Body&& body) noexcept
{
    // Returning here leaves gains and smoothers as they were. blockSize is also the loop's step,
    // so 0 would never end it.
    if (bypassed || ! enabled || blockSize <= 0)
        return;
    // Channels beyond the prepared count have no gain or state and pass through unchanged.
    const auto channels = std::min<std::size_t> (block.numChannels, appliedGains.size());
    for (std::uint64_t done = 0; done < block.numSamples; done += static_cast<std::uint64_t> (blockSize))
    {
        const auto piece = block.getSubBlock (done, static_cast<std::uint64_t> (blockSize));
        juce::dsp::AudioBlock<float> audio (piece.channels, channels, piece.startSample, piece.numSamples);
        // The dry copy has to be taken before the multiply below, which works in place.
        if (mix < 1.0f)
            mixer.pushDrySamples (audio);
        // The body sees the piece before any gain and must set appliedGains for each of these
        // channels, or the previous piece's gain is applied again.
        body (piece, channels);
        for (std::size_t c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (piece.getChannelPointer (static_cast<std::uint32_t> (c)), appliedGains[c], static_cast<int> (piece.numSamples));
        if (mix < 1.0f)
            mixer.mixWetSamples (audio);
    }
}

//==============================================================================
BlockDynamicsProcessor::Layout Leveller::prepare (const ProcessSpec& spec) { return prepareLayout (spec); }

void Leveller::process (const ChannelBlock& block, bool bypassed) noexcept
{
    processInBlocks (block, bypassed, [this] (const ChannelBlock& piece, std::size_t channels) {
        for (std::size_t c = 0; c < channels; ++c)
        {
            const float* x = piece.getChannelPointer (static_cast<std::uint32_t> (c));
            double squares = 0.0;
            for (std::uint64_t i = 0; i < piece.numSamples; ++i)
                squares += static_cast<double> (x[i]) * x[i];
            detected[c] = static_cast<float> (std::sqrt (squares / static_cast<double> (std::max<std::uint64_t> (1, piece.numSamples))));
        }
        if (link > 0.0f && channels > 0)
        {
            // Link 0.5 with levels 0.2 and 0.6 has mean 0.4 and gives 0.3 and 0.5; link 1 gives
            // all channels the same level, though each keeps its own smoother.
            const float m = std::accumulate (detected.begin(), detected.begin() + static_cast<std::ptrdiff_t> (channels), 0.0f) / static_cast<float> (channels);
            for (std::size_t c = 0; c < channels; ++c)
                detected[c] = (1.0f - link) * detected[c] + link * m;
        }
        for (std::size_t c = 0; c < channels; ++c)
        {
            float g = gainComputer.gainFor (detected[c]);
            ballistics.step (ballistics.getState (c), g);
            appliedGains[c] = g;
        }
    });
}

//==============================================================================
BlockDynamicsProcessor::Layout PeakLimiter::prepare (const ProcessSpec& spec)
{
    const auto layout = prepareLayout (spec);
    // A single state, as the crossing rate is measured on the sum of the channels. It smooths a
    // rate and not a gain: attack governs a falling rate, release a rising one.
    zeroCrossingBallistics.prepare (ProcessSpec (blockRate, 1, 1));
    zeroCrossingBallistics.setAttack (0.01f, 0.0f, 0.0f);
    zeroCrossingBallistics.setRelease (0.003f, 0.0f, 0.0f);
    scratch.assign (static_cast<std::size_t> (blockSize), 0.0f);
    return layout;
}

void PeakLimiter::process (const ChannelBlock& block, bool bypassed) noexcept
{
    processInBlocks (block, bypassed, [this] (const ChannelBlock& piece, std::size_t channels) {
        for (std::size_t c = 0; c < channels; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (piece.getChannelPointer (static_cast<std::uint32_t> (c)), static_cast<int> (piece.numSamples));
            // The absolute peak: a range from -0.9 to 0.4 gives 0.9.
            detected[c] = std::max (-range.getStart(), range.getEnd());
        }
        if (link > 0.0f && channels > 0)
        {
            // Linking to the maximum leaves the loudest channel's peak unchanged and only raises
            // the others, for links up to 1.
            const float m = *std::max_element (detected.begin(), detected.begin() + static_cast<std::ptrdiff_t> (channels));
            for (std::size_t c = 0; c < channels; ++c)
                detected[c] = (1.0f - link) * detected[c] + link * m;
        }
        for (std::size_t c = 0; c < channels; ++c)
        {
            float g = detected[c] > ceiling ? ceiling / detected[c] : 1.0f;
            ballistics.step (ballistics.getState (c), g);
            appliedGains[c] = g;
        }

        // Leaves only the lambda; processInBlocks still applies the gains set above.
        if (! zeroCrossingAdaptation)
            return;

        const auto n = static_cast<std::size_t> (piece.numSamples);
        // scratch holds blockSize samples, so a piece must not be longer.
        std::fill_n (scratch.begin(), n, 0.0f);
        for (std::size_t c = 0; c < channels; ++c)
            juce::FloatVectorOperations::add (scratch.data(), piece.getChannelPointer (static_cast<std::uint32_t> (c)), static_cast<int> (n));
        float z = 0.0f;
        if (n >= 2)
        {
            int changes = 0;
            for (std::size_t i = 1; i < n; ++i)
                changes += (scratch[i] > 0.0f) != (scratch[i - 1] > 0.0f) ? 1 : 0;
            // Sign changes per second, counted in both directions, so a 440 Hz tone gives about
            // 880. Pieces under two samples count as 0.
            z = static_cast<float> (changes) * sampleRate / static_cast<float> (n);
        }
        zeroCrossingBallistics.step (zeroCrossingBallistics.getState (0), z);
        z = std::clamp (z, 700.0f, 1400.0f);
        // With offset 0, b is 1 up to a rate of 700 and 0 from 1400. At 1050 it is 0.5, and a gain
        // of 0.6 becomes 0.5 + 0.3 = 0.8. The blend changes appliedGains alone; the gain smoothers
        // keep the unblended value for the next piece.
        const float b = std::clamp (1.0f - (z - 700.0f) / 700.0f + adaptationOffset, 0.0f, 1.0f);
        for (std::size_t c = 0; c < channels; ++c)
            appliedGains[c] = 1.0f - b + appliedGains[c] * b;
    });
}
} // namespace zuvo::dsp
