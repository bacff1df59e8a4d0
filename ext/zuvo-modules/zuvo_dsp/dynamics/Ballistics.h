#pragma once

#include "../processing/ProcessSpec.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** One direction of movement of a gain smoother: how long a step takes (time, for `fraction` of
    the step), how long the value is held before it moves, and a shape that makes the movement
    start slower (negative) or faster (positive) than a plain one-pole smoother. */
struct BallisticsParameters
{
    BallisticsParameters (float sampleRate = 44100.0f, float fraction = 0.63212056f) noexcept;

    void setTime (float seconds) noexcept;
    void setHold (float seconds) noexcept;
    void setShape (float value) noexcept;
    void setSampleRate (float rate) noexcept;
    void set (float seconds, float holdSeconds, float shapeValue) noexcept;

    float sampleRate;
    float time = 0.0f;
    float hold = 0.0f;
    std::int32_t holdSamples = 0;
    float shape = 0.0f;
    float ratio = 1.0f;
    float maxRatio = 1.7f;
    float fraction;
    float k = 0.0f;
    float slope = 0.0f;
    float timeSamples = 0.0f;

private:
    void recompute() noexcept;
};

/** Smooths gain values with separate attack (falling gain) and release (rising gain). Each
    channel has its own state; the parameters are shared. Nothing here allocates but prepare. */
class Ballistics
{
public:
    struct State
    {
        float value = 1.0f; // unity gain
        std::int32_t fallingCount = 0;
        std::int32_t risingCount = 0;
    };

    struct Settings
    {
        float attackTime = 0.0f, attackHold = 0.0f, attackShape = 0.0f;
        float releaseTime = 0.0f, releaseHold = 0.0f, releaseShape = 0.0f;
    };

    explicit Ballistics (float sampleRate = 44100.0f);

    void prepare (const ProcessSpec& spec);
    void setParameters (const Settings& settings) noexcept;
    void setAttack (float seconds, float holdSeconds, float shape) noexcept { attack.set (seconds, holdSeconds, shape); }
    void setRelease (float seconds, float holdSeconds, float shape) noexcept { release.set (seconds, holdSeconds, shape); }

    void step (State& state, float& x) const noexcept;
    /** Channel i's state on values[i], for every channel. */
    void processChannels (float* values) noexcept;
    void processSequence (State& state, float* values, std::size_t count) const noexcept;
    void setAllStates (const State& state) noexcept;
    /** The smoothing coefficient after `elapsed` samples of a movement, applied to one value. */
    float stepWithCount (float x, float previous, std::int32_t elapsed, bool falling) const noexcept;

    State& getState (std::size_t channel) noexcept { return states[channel]; }
    std::size_t getNumChannels() const noexcept { return states.size(); }
    const BallisticsParameters& getAttack() const noexcept { return attack; }
    const BallisticsParameters& getRelease() const noexcept { return release; }

private:
    std::vector<State> states;
    BallisticsParameters attack, release;
};

/** A one-pole smoother whose coefficient follows from a time constant or a normalised cutoff. */
class OnePole
{
public:
    void setTime (float seconds, float sampleRate) noexcept;
    /** `cutoff` in cycles per sample. */
    void setCutoff (float cutoff, float sampleRate) noexcept;

    float lowPass (float x) noexcept
    {
        state = oneMinusCoefficient * x + coefficient * state;
        return state;
    }
    void lowPass (float* samples, std::size_t count) noexcept;
    void lowPass (const float* source, float* destination, std::size_t count) noexcept;

    /** Pre-emphasis: y = x + c (x - previous output). */
    float emphasis (float x) noexcept
    {
        const float y = x + coefficient * (x - state);
        state = y;
        return y;
    }
    void emphasis (float* samples, std::size_t count) noexcept;

    void reset() noexcept { state = 0.0f; }
    float getTime() const noexcept { return time; }
    float getCutoff() const noexcept { return cutoff; }
    float getCoefficient() const noexcept { return coefficient; }

private:
    float time = 0.0f, cutoff = 0.0f;
    float coefficient = 0.0f, targetCoefficient = 0.0f, oneMinusCoefficient = 1.0f;
    float state = 0.0f;
};

/** The p-norm level envelope: (smoothed |x|^p)^(1/p); p = 2 is an RMS envelope. */
class PowerMeanDetector
{
public:
    PowerMeanDetector (float sampleRate = 44100.0f, float power = 2.0f, float timeSeconds = 0.01f) noexcept;

    void setSampleRate (float rate) noexcept;
    void setPower (float p) noexcept { power = p; }
    void setTime (float seconds) noexcept;

    float process (float x) noexcept;
    /** In place; returns (and keeps) the largest output. */
    float process (float* samples, std::size_t count) noexcept;
    void process (const float* source, float* destination, std::size_t count) noexcept;
    /** The largest output over the buffer, written nowhere (0 for an empty buffer). */
    float maxOf (const float* samples, std::size_t count) noexcept;

    void reset() noexcept { state = 0.0f; }
    float getLargestOutput() const noexcept { return largestOutput; }
    float getCoefficient() const noexcept { return coefficient; }

private:
    void recompute() noexcept;

    float sampleRate, power, time;
    float coefficient = 0.0f, oneMinusCoefficient = 1.0f;
    float state = 0.0f;
    float largestOutput = 0.0f;
};

/** A static compressor curve with a soft knee. Defaults (threshold 0 dB, ratio 1, knee 0) leave
    every gain at unity. */
class GainComputer
{
public:
    struct Settings
    {
        float threshold = 0.0f, ratio = 1.0f, knee = 0.0f;
    };

    void setThreshold (float dB) noexcept;
    void setRatio (float r) noexcept;
    void setKnee (float dB) noexcept;
    void set (const Settings& settings) noexcept;

    /** Linear level in, linear gain out. */
    float gainFor (float x) const noexcept;
    void gainFor (float* values, std::size_t count) const noexcept;
    void gainFor (const float* source, float* destination, std::size_t count) const noexcept;
    float gainDbFor (float levelDb) const noexcept;
    float gainDbForDbViaLinear (float levelDb) const noexcept;
    /** Makes up 40 % of the reduction a 0 dBFS signal would get. */
    float makeUpGain() const noexcept;

    float getThreshold() const noexcept { return threshold; }
    float getRatio() const noexcept { return ratio; }
    float getKnee() const noexcept { return knee; }

private:
    float curveDb (float overshoot) const noexcept;

    float threshold = 0.0f, ratio = 1.0f, knee = 0.0f;
    float linearThreshold = 1.0f, halfKnee = 0.0f, slope = 0.0f;
};
} // namespace zuvo::dsp
