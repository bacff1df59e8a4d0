// The processor watchdog, driven tick by tick: no test waits for its timer.
#include <zuvo_async/zuvo_async.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// One row of the script. For a processing call the last two fields are not looked at, so their
// values there mean nothing.
struct Step
{
    int samples;        // a processing call with this many samples; -1 for a tick
    int stallAfterTick; // checked after a tick
    bool progressing;
};

constexpr int tick = -1;

TEST (ProcessorWatchdog, StallTimeGrowsWhileNoSamplesArriveAndClearsOnProgress)
{
    // Each tick that finds no new samples adds the interval of 50 ms; a tick that finds some sets
    // the time back to 0. The empty block raises the call count but not the sample count, so the
    // stall goes on from 50 to 100.
    const std::vector<Step> steps {
        { tick, 50, false },   // never called: stalled from the first tick
        { tick, 100, false },
        { 512, 0, false },
        { tick, 0, true },     // samples arrived since the last tick
        { tick, 50, false },
        { 0, 0, false },       // an empty block is a call but not progress
        { tick, 100, false },
        { 64, 0, false },
        { 64, 0, false },
        { tick, 0, true },
    };

    zuvo::ProcessorWatchdog watchdog (50);
    juce::AudioBuffer<float> buffer (2, 512);
    int calls = 0;

    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& step = steps[i];

        if (step.samples == tick)
        {
            watchdog.tick();
            EXPECT_EQ (watchdog.getStallTimeMilliseconds(), step.stallAfterTick);
            EXPECT_EQ (watchdog.isProgressing(), step.progressing);
        }
        else
        {
            buffer.setSize (2, step.samples, false, false, true);
            watchdog.processCalled (buffer);
            ++calls;
        }
    }

    EXPECT_EQ (watchdog.getCallCount(), (std::uint64_t) calls);
    EXPECT_EQ (watchdog.getSampleCount(), 512u + 64u + 64u);
}

TEST (ProcessorWatchdog, ResetClearsTheCountsAndKeepsTheSampleRate)
{
    zuvo::ProcessorWatchdog watchdog (10);
    EXPECT_EQ (watchdog.getSampleRate(), 44100.0f);

    // A double buffer, where the other tests pass float: both sample types have to be counted.
    juce::AudioBuffer<double> buffer (1, 32);
    watchdog.processCalled (buffer);
    watchdog.tick();
    watchdog.tick();
    // The first tick sees the 32 samples and stays at 0; the second sees nothing new and adds 10.
    ASSERT_EQ (watchdog.getStallTimeMilliseconds(), 10);

    watchdog.reset (48000.0f);
    EXPECT_EQ (watchdog.getSampleRate(), 48000.0f);
    EXPECT_EQ (watchdog.getSampleCount(), 0u);
    EXPECT_EQ (watchdog.getCallCount(), 0u);
    EXPECT_EQ (watchdog.getStallTimeMilliseconds(), 0);

    // The last seen count went back to 0 too, so the first block after a reset is progress.
    watchdog.processCalled (buffer);
    // The block again holds 32 samples, so a last seen count left at 32 would equal the new total
    // and read as a stall.
    watchdog.tick();
    EXPECT_TRUE (watchdog.isProgressing());
}

// Notes its id in a vector shared by several listeners, which gives their relative order. It keeps
// a reference, so the vector has to outlive it.
struct RecordingListener : zuvo::ProcessorWatchdog::Listener
{
    RecordingListener (int idToUse, std::vector<int>& order, std::function<void (zuvo::ProcessorWatchdog&)> then = {})
        : id (idToUse), calls (order), action (std::move (then)) {}

    void watchdogTicked (zuvo::ProcessorWatchdog& watchdog) override
    {
        calls.push_back (id);
        stallSeen = watchdog.getStallTimeMilliseconds();

        if (action)
            action (watchdog);
    }

    int id;
    std::vector<int>& calls;
    std::function<void (zuvo::ProcessorWatchdog&)> action;
    int stallSeen = -1;
};

TEST (ProcessorWatchdog, ListenersHearEveryTickLastAddedFirstAndMayLeaveOnTheWay)
{
    zuvo::ProcessorWatchdog watchdog (20);
    std::vector<int> order;
    RecordingListener first (1, order), third (3, order);
    // The lambda refers to second while second is being constructed; that works because it runs no
    // earlier than the first tick.
    RecordingListener second (2, order, [&] (auto& w) { w.removeListener (&second); });

    watchdog.addListener (&first);
    watchdog.addListener (&second);
    watchdog.addListener (&third);

    watchdog.tick();
    watchdog.tick();

    // Removing second in the middle of the first tick must not make first miss its turn, and in
    // the second tick second is silent.
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 1, 3, 1 }));
    EXPECT_EQ (first.stallSeen, 40);
}

TEST (ProcessorWatchdog, ItsTimerRunsFromConstructionAtLeastEveryMillisecond)
{
    zuvo::ProcessorWatchdog watchdog (0);
    EXPECT_TRUE (watchdog.isTimerRunning());
    EXPECT_EQ (watchdog.getIntervalMilliseconds(), 1);
}
} // namespace
