#pragma once

#include "../containers/ChannelBlock.h"
#include "../smoothing/EnvelopeFollower.h"
#include "Ballistics.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace zuvo::dsp
{
/** A simple peak limiter: one envelope over all channels, a hard-ratio gain computer with a 2 dB
    knee and smoothed gains. */
class Limiter
{
public:
    explicit Limiter (float sampleRate);

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    EnvelopeFollower envelope;
    GainComputer gainComputer;
    Ballistics ballistics;
};

/** Gains from two detectors: a power-mean (RMS-like) path and a peak path, the smaller gain
    winning, then smoothed once more. Works on blocks of up to the maximum size it was made for. */
class DualDetectorGainComputer
{
public:
    struct Parameters
    {
        float detectorTime = 0.01f, detectorPower = 2.0f;
        float envelopeAttack = 0.0f, envelopeRelease = 0.03f;
        float threshold = 0.0f, ratio = 1.0f, knee = 0.0f;
        float detectorOffsetDb = 0.0f;
        float attackTime = 0.0f, attackHold = 0.0f, attackShape = 0.0f;
        float releaseTime = 0.0f, releaseHold = 0.0f, releaseShape = 0.0f;
    };

    DualDetectorGainComputer (float sampleRate, int maximumBlockSize);

    /** Stores the value only: the vectors keep the size they were made with. */
    void setMaximumBlockSize (int n) noexcept { maximumBlockSize = n; }
    void reset() noexcept;
    void setParameters (const Parameters& p) noexcept;
    void setDetector (float time, float power) noexcept;
    void setEnvelopeTimes (float attack, float release) noexcept;
    void setCurve (float threshold, float ratio, float knee) noexcept;
    void setDetectorOffset (float dB) noexcept;
    void setAttack (float time, float hold, float shape) noexcept;
    void setRelease (float time, float hold, float shape) noexcept;

    /** Gains for `count` values of the detection signal (at most the size the vectors were made
        with; more are not looked at). */
    const std::vector<float>& computeGains (const float* signal, int count) noexcept;

    float getPeakLevel() const noexcept { return peakLevel; }

private:
    float peakLevel = 0.0f;
    std::vector<float> levels;
    PowerMeanDetector detector;
    GainComputer gainComputerA;
    Ballistics ballisticsA;
    std::vector<float> peakEnvelope;
    Limiter pathB;
    float detectorOffsetDb = 0.0f;
    float detectorOffsetGain = 1.0f;
    std::vector<float> gains;
    Ballistics ballisticsC;
    int maximumBlockSize;
    int count = 0;
};

/** Shared part of the two block-wise processors: block layout, gains with their ballistics and
    the dry/wet mixer. A context longer than the block size is worked on in blocks of that size
    (the mixer's dry store holds one block). */
class BlockDynamicsProcessor
{
public:
    struct Layout
    {
        int blockSize, hopSize;
    };

    void setMix (float v) noexcept;
    void setEnabled (bool e) noexcept { enabled = e; }
    void setLink (float d) noexcept { link = d; }
    void setAttack (float time, float hold, float shape) noexcept { ballistics.setAttack (time, hold, shape); }
    void setRelease (float time, float hold, float shape) noexcept { ballistics.setRelease (time, hold, shape); }
    void resetGains() noexcept;

    int getBlockSize() const noexcept { return blockSize; }
    int getHopSize() const noexcept { return hopSize; }
    float getBlockRate() const noexcept { return blockRate; }
    float getGain (std::size_t channel) const noexcept { return ballistics.getNumChannels() > channel ? appliedGains[channel] : 1.0f; }

protected:
    Layout prepareLayout (const ProcessSpec& spec);
    template <typename Body>
    void processInBlocks (const ChannelBlock& block, bool bypassed, Body&& body) noexcept;

    float sampleRate = 44100.0f;
    float blockTime = 0.05f;
    int hopDivisor = 4;
    int blockSize = 0, hopSize = 0;
    float blockRate = 0.0f;
    float mix = 1.0f, link = 0.0f;
    bool enabled = true;
    std::vector<float> appliedGains, detected;
    Ballistics ballistics;
    juce::dsp::DryWetMixer<float> mixer;
};

/** Block-wise RMS levelling through a gain computer. */
class Leveller : public BlockDynamicsProcessor
{
public:
    Leveller() { blockTime = 0.05f; }
    Layout prepare (const ProcessSpec& spec);
    void process (const ChannelBlock& block, bool bypassed = false) noexcept;
    GainComputer gainComputer;
};

/** Block-wise peak limiting to a ceiling, optionally eased where the signal has many zero
    crossings (bright material, where limiting is most audible). */
class PeakLimiter : public BlockDynamicsProcessor
{
public:
    PeakLimiter() { blockTime = 0.005f; }
    Layout prepare (const ProcessSpec& spec);
    void process (const ChannelBlock& block, bool bypassed = false) noexcept;

    void setCeiling (float linear) noexcept { ceiling = linear; }
    void setZeroCrossingAdaptation (bool on) noexcept { zeroCrossingAdaptation = on; }
    void setAdaptationOffset (float v) noexcept { adaptationOffset = v; }

private:
    bool zeroCrossingAdaptation = false;
    float ceiling = 1.0f;
    float adaptationOffset = 0.0f;
    Ballistics zeroCrossingBallistics;
    std::vector<float> scratch;
};
} // namespace zuvo::dsp
