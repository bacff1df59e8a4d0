// Writers on several threads (a frame producer on the drawing thread and the message thread
// restoring a view state; the message thread and a host's restore for the target curves) never
// hand a reader a half-written value, also with two readers at once in the fewest slots (the
// audio thread and the host's thread read the target curves), and a read ends with the last
// value pushed.
#include "analysis/LatestValueBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

TEST (LatestValueBuffer, WritersOnSeveralThreadsNeverHandTwoReadersAHalfWrittenValue)
{
    using Value = std::array<int, 256>;
    LatestValueBuffer<Value, 4> buffer;
    std::atomic<bool> writing { true };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back ([&] {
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
    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ (buffer.read(), last);
}
