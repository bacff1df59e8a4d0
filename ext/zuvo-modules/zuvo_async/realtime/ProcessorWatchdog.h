#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace zuvo
{
/** Watches whether the host keeps calling the processor: the audio thread counts calls and
    samples, and a message-thread timer checks on every tick whether the sample count moved,
    adding the interval to the stall time while it does not.

    Own it beside (or inside) the processor it watches: it holds no pointer to the processor, and
    its timer stops when it is destroyed, so no tick outlives it. */
class ProcessorWatchdog : private juce::Timer
{
public:
    /** Message thread. Told on every tick, after the watchdog updated its figures. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void watchdogTicked (ProcessorWatchdog& watchdog) = 0;
    };

    /** Message thread. Starts checking every intervalMilliseconds (at least 1 ms). */
    explicit ProcessorWatchdog (int intervalMilliseconds);
    ~ProcessorWatchdog() override;

    /** Audio thread: two atomic additions, nothing else. */
    template <typename SampleType>
    void processCalled (const juce::AudioBuffer<SampleType>& buffer) noexcept
    {
        callCount.fetch_add (1, std::memory_order_relaxed);
        sampleCount.fetch_add ((std::uint64_t) std::max (0, buffer.getNumSamples()), std::memory_order_release);
    }

    /** When processing is (re)prepared, with the processor not running. */
    void reset (float newSampleRate) noexcept;

    /** Message thread. Walked from the last added to the first; a listener may remove itself. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The check, called by the timer on the message thread; callable directly to drive the
        watchdog without waiting for its timer. */
    void tick();

    int getIntervalMilliseconds() const noexcept { return interval; }
    /** How long no progress has been seen, in milliseconds (a multiple of the interval). */
    int getStallTimeMilliseconds() const noexcept { return stallTimeMs.load (std::memory_order_acquire); }
    /** Whether the last tick saw the sample count move. */
    bool isProgressing() const noexcept { return progressing; }
    std::uint64_t getSampleCount() const noexcept { return sampleCount.load (std::memory_order_acquire); }
    std::uint64_t getCallCount() const noexcept { return callCount.load (std::memory_order_acquire); }
    float getSampleRate() const noexcept { return sampleRate; }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }

private:
    void timerCallback() override { tick(); }

    juce::Array<Listener*> listeners;
    std::uint64_t lastSeenSampleCount = 0;
    std::atomic<int> stallTimeMs { 0 };
    std::atomic<std::uint64_t> sampleCount { 0 };
    std::atomic<std::uint64_t> callCount { 0 };
    bool progressing = false;
    float sampleRate = 44100.0f;
    const int interval;

    JUCE_DECLARE_NON_COPYABLE (ProcessorWatchdog)
};
} // namespace zuvo
