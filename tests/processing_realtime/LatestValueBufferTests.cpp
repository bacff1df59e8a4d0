// The audio thread reads the target curves while other threads push them: a read there locks no
// mutex and allocates nothing. (A push takes a spin lock, which is why the audio thread never
// pushes; this test could not see that lock.)
#include "analysis/LatestValueBuffer.h"
#include "analysis/BandVector.h"

#include "AllocationCounter.h"
#include "AudioThreadScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (LatestValueBufferRealtime, AReadWhileAnotherThreadPushesLocksNoMutexAndAllocatesNothing)
{
    LatestValueBuffer<BandVector, 16> buffer;
    std::atomic<bool> pushing { true };
    std::atomic<int> pushes { 0 };
    std::thread writer ([&] {
        BandVector value {};
        for (int i = 1; pushing.load(); ++i)
        {
            value.fill ((float) i);
            buffer.push (value);
            ++pushes;
        }
    });

    std::size_t locks = 0, allocations = 0;
    int torn = 0;
    std::thread audio ([&] {
        arvo::test::AudioThreadScope scope;
        arvo::test::AllocationCounter counter;
        while (pushes.load() < 2000)
        {
            const auto value = buffer.read();
            if (value[0] != value[331])
                ++torn;
        }
        allocations = counter.count();
        locks = scope.locks();
    });
    audio.join();
    pushing = false;
    writer.join();

    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (torn, 0);
}
