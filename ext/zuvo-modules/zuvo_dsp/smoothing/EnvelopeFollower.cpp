/*
 * Tracks the level of a signal by smoothing its absolute value with one weight while it rises and
 * another while it falls. The constructor and both setters recompute the two weights from the
 * stored rate and times, leaving the envelope untouched. The block methods run processSample in
 * order, so the envelope carries over from one block to the next.
 */
#include "EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace zuvo::dsp
{
EnvelopeFollower::EnvelopeFollower (float rate, float attackSeconds, float releaseSeconds) noexcept
    : sampleRate (rate), attackTime (attackSeconds), releaseTime (releaseSeconds)
{
    updateCoefficients();
}

void EnvelopeFollower::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients();
}

void EnvelopeFollower::setTimes (float attackSeconds, float releaseSeconds) noexcept
{
    attackTime = attackSeconds;
    releaseTime = releaseSeconds;
    updateCoefficients();
}

void EnvelopeFollower::updateCoefficients() noexcept
{
    // At 48000 Hz, 0.01 s gives exp(-1/480), about 0.998. A time of zero or less skips the
    // division and gives 0.
    const auto coefficientFor = [this] (float seconds) { return seconds > 0.0f ? std::exp (-1.0f / (sampleRate * seconds)) : 0.0f; };
    attackCoefficient = coefficientFor (attackTime);
    releaseCoefficient = coefficientFor (releaseTime);
}

float EnvelopeFollower::processSample (float x) noexcept
{
    const float a = std::abs (x);
    // An input equal to the envelope counts as attack.
    const float c = envelope <= a ? attackCoefficient : releaseCoefficient;
    envelope = (1.0f - c) * a + c * envelope;
    return envelope;
}

void EnvelopeFollower::processBlock (const float* input, float* output, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        output[i] = processSample (input[i]);
}

void EnvelopeFollower::processBlockStateOnly (const float* input, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        processSample (input[i]);
}

float EnvelopeFollower::processBlockReturningMax (const float* input, std::size_t count) noexcept
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max (largest, processSample (input[i]));
    return largest;
}
} // namespace zuvo::dsp
