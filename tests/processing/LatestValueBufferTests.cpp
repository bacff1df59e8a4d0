// Writers on several threads (a frame producer on the drawing thread and the message thread
// restoring a view state; the message thread and a host's restore for the target curves) never
// hand the reader a half-written value, and the reader ends with the last value pushed.
#include "analysis/LatestValueBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

TEST (LatestValueBuffer, WritersOnSeveralThreadsNeverHandTheReaderAHalfWrittenValue)
{
    using Value = std::array<int, 256>;
    LatestValueBuffer<Value, 3> buffer;
    std::atomic<bool> writing { true };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread reader ([&] {
        while (writing.load())
        {
            const auto value = buffer.read();
            if (std::any_of (value.begin(), value.end(), [&] (int v) { return v != value[0]; }))
                ++torn;
            ++reads;
        }
    });

    std::vector<std::thread> writers;
    for (int w = 1; w <= 3; ++w)
        writers.emplace_back ([&, w] {
            Value value;
            for (int i = 0; i < 20000; ++i)
            {
                value.fill (w * 1000000 + i);
                buffer.push (value);
            }
        });
    for (auto& writer : writers)
        writer.join();

    Value last;
    last.fill (-1);
    buffer.push (last);
    writing = false;
    reader.join();

    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ (buffer.read(), last);
}
