/*
 * Detects a stalled processor by comparing the sample count, advanced by the audio thread, with
 * the count seen at the previous timer tick, then tells the listeners.
 */
#include "ProcessorWatchdog.h"

namespace zuvo
{
ProcessorWatchdog::ProcessorWatchdog (int intervalMilliseconds)
    : interval (std::max (1, intervalMilliseconds))
{
    startTimer (interval);
}

ProcessorWatchdog::~ProcessorWatchdog()
{
    stopTimer();
}

void ProcessorWatchdog::reset (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    sampleCount.store (0, std::memory_order_release);
    callCount.store (0, std::memory_order_release);
    stallTimeMs.store (0, std::memory_order_release);
    lastSeenSampleCount = 0;
}

void ProcessorWatchdog::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void ProcessorWatchdog::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ProcessorWatchdog::tick()
{
    const auto current = sampleCount.load (std::memory_order_acquire);

    // Calls with empty buffers raise only the call count and still count as a stall. With an
    // interval of 500, two ticks without new samples give 1000 ms, and the next tick that sees
    // samples returns it to 0.
    if (current == lastSeenSampleCount)
    {
        progressing = false;
        stallTimeMs.fetch_add (interval, std::memory_order_acq_rel);
    }
    else
    {
        progressing = true;
        stallTimeMs.exchange (0, std::memory_order_acq_rel);
    }

    lastSeenSampleCount = current;

    callListenersLastToFirst (listeners, [this] (Listener& l) { l.watchdogTicked (*this); });
}
} // namespace zuvo
