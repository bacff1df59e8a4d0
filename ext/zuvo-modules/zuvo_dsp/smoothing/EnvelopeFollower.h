#pragma once

#include <cstddef>

namespace zuvo::dsp
{
/** Per-sample attack/release envelope of the rectified signal. Here a coefficient is the weight
    of the old envelope: 0 follows the input at once. One thread at a time, allocation-free. */
class EnvelopeFollower
{
public:
    EnvelopeFollower (float sampleRate, float attackSeconds, float releaseSeconds) noexcept;

    void setSampleRate (float newSampleRate) noexcept;
    void setTimes (float attackSeconds, float releaseSeconds) noexcept;

    float processSample (float x) noexcept;
    void processSampleInPlace (float& x) noexcept { x = processSample (x); }
    void processBlock (const float* input, float* output, std::size_t count) noexcept;
    void processBlockStateOnly (const float* input, std::size_t count) noexcept;
    /** The largest envelope value the block produced; 0 for an empty block. */
    float processBlockReturningMax (const float* input, std::size_t count) noexcept;

    float getEnvelope() const noexcept { return envelope; }
    void reset() noexcept { envelope = 0.0f; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    void updateCoefficients() noexcept;

    float sampleRate;
    float attackTime;
    float releaseTime;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
};
} // namespace zuvo::dsp
