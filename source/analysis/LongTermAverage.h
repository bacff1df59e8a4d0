#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

#include "BandVector.h"

/** The long-term average spectrum (LTAS). Frames arrive on the audio thread; the flags, counters
    and speed are atomics written by the message thread and read by the next frame. */
class LongTermAverage
{
public:
    /** The speed value that selects the cumulative mean instead of exponential averaging. */
    static constexpr float cumulativeSpeed = 0.3f;
    static constexpr uint32_t maximumCumulativeCount = 2147483646u;
    /** The fastest speed; with the largest coefficient scale the averaging coefficient is 1. */
    static constexpr float maximumSpeed = 4.0f;
    static constexpr float maximumCoefficientScale = 1.0f / maximumSpeed;
    /** Far more frames than 3.5 s holds at any sample rate and transform size the analysis runs. */
    static constexpr uint64_t maximumFastStartFrames = 1u << 16;
    /** Frames whose mean level is below this are silence and are not averaged. */
    static constexpr float silenceThreshold = -96.0f;

    LongTermAverage();

    /** Sizes the fast start and the coefficient for the sample rate and FFT size. */
    void prepare (double sampleRate, int fftSize) noexcept;

    /** Audio thread. */
    void addFrame (const BandVector& frame) noexcept;

    void setPaused (bool shouldPause) noexcept { paused.store (shouldPause); }
    void setSpeed (float newSpeed) noexcept;
    void reset() noexcept;

    bool isPaused() const noexcept { return paused.load(); }
    bool isResetPending() const noexcept { return resetPending.load(); }
    float getSpeed() const noexcept { return speed.load(); }
    uint64_t getFrameCounter() const noexcept { return frameCounter.load(); }
    uint64_t getFastStartFrames() const noexcept { return fastStartFrames; }
    uint32_t getCumulativeCount() const noexcept { return cumulativeCount.load(); }
    float getCoefficientScale() const noexcept { return coefficientScale; }

    /** The average itself; read on the audio thread or under the analysis lock. */
    const BandVector& getAverage() const noexcept { return average; }

    juce::var getState() const;

    /** Accepts an array of 8 (or the older 7) elements whose band list holds exactly 332 finite
        numbers; anything else changes nothing. Within such a state, a coefficient scale, speed,
        frame counter, fast-start length or cumulative count outside its range is skipped and
        keeps its current value. Returns whether the state was taken. */
    bool setState (const juce::var& state);

    static bool isCumulative (float speedValue) noexcept;

private:
    float coefficientScale = 1.0f / 8388608.0f;
    BandVector average;
    std::atomic<bool> paused { false };
    std::atomic<bool> resetPending { true };
    std::atomic<uint64_t> frameCounter { 0 };
    uint64_t fastStartFrames = 0;
    std::atomic<float> speed { 1.0f };
    std::atomic<uint32_t> cumulativeCount { 0 };
};

/** The automatically following corridor level. */
class TargetMeanModel
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** Audio thread. */
        virtual void targetMeanChanged (float mean) = 0;
    };

    /** Audio thread: follows the mean of the smoothed average while auto-follow is on. */
    void update (const BandVector& smoothedAverage) noexcept;

    float getMean() const noexcept { return mean.load(); }

    /** Message thread (through the target mean controller). */
    std::atomic<bool> autoFollowEnabled { false };
    std::atomic<bool> isFirstUpdate { true };

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    std::atomic<float> mean { -48.0f };
    juce::Array<Listener*> listeners;
};
