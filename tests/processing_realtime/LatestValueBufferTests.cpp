// The frame producers hand their values over on the drawing thread and the stream delivery
// thread: a push and a read there take no lock and allocate nothing.
#include "analysis/LatestValueBuffer.h"
#include "analysis/BandVector.h"

#include "AllocationCounter.h"
#include "AudioThreadScope.h"

#include <gtest/gtest.h>

#include <thread>

TEST (LatestValueBufferRealtime, APushAndAReadTakeNoLockAndAllocateNothing)
{
    LatestValueBuffer<BandVector, 16> buffer;
    std::size_t locks = 0, allocations = 0;
    float last = 0.0f;

    std::thread drawing ([&] {
        arvo::test::AudioThreadScope scope;
        arvo::test::AllocationCounter counter;
        BandVector value {};
        for (int i = 0; i < 200; ++i)
        {
            value.fill ((float) i);
            buffer.push (value);
            last = buffer.read()[331];
        }
        allocations = counter.count();
        locks = scope.locks();
    });
    drawing.join();

    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (last, 199.0f);
}
