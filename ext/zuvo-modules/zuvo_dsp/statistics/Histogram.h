#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

namespace zuvo
{
/** A fixed-bin histogram of values in [lower, upper): NumBins bins of equal width with a
    weight per bin, plus counters of the values that fell below or above the range.

    counts is the first member, so an object placed on a 16-byte boundary (createHistogram does
    that) has 16-byte aligned counts, which the vectorised loudness evaluations require.

    Threads: one thread adds (typically the audio thread), any other thread may clear. add never
    waits: while a clear holds the histogram, the value it brings is dropped, which is the same
    result as adding it just before the clear. clear waits for a running add, which is short. The
    evaluations read without the lock. */
template <typename T, std::size_t NumBins, int Options = 0>
class Histogram
{
public:
    static constexpr std::size_t numBins = NumBins;

    explicit Histogram (std::pair<T, T> range) noexcept
        : binWidth ((range.second - range.first) / static_cast<T> (NumBins)), lower (range.first), upper (range.second)
    {
        for (std::size_t k = 0; k <= NumBins; ++k)
            binValues[k] = static_cast<T> (k) * binWidth + lower;
    }

    /** Sets the bin width directly (the loudness histograms use exactly 0.01) and rebuilds the
        bin values from the lower bound. */
    void setBinWidth (T width) noexcept
    {
        binWidth = width;
        for (std::size_t k = 0; k <= NumBins; ++k)
            binValues[k] = static_cast<T> (k) * binWidth + lower;
    }

    /** Counts one value with a weight. Returns false when a clear held the histogram and the
        value was dropped. */
    bool add (T value, T weight) noexcept
    {
        int expected = free;
        if (! lock.compare_exchange_strong (expected, adding, std::memory_order_acquire))
            return false;

        if (value < binValues[0])
        {
            ++belowCount;
        }
        else if (value >= binValues[NumBins])
        {
            ++aboveCount;
        }
        else
        {
            // Rounding can carry a value just below the upper bound to NumBins: it belongs to the
            // last bin, never past it.
            const auto position = (value - binValues[0]) / (binValues[NumBins] - binValues[0]) * static_cast<T> (NumBins);
            const auto bin = std::min (static_cast<std::size_t> (position), NumBins - 1);
            counts[bin] += weight;
            ++inRangeCount;
        }

        lock.store (free, std::memory_order_release);
        return true;
    }

    /** All counts and counters become 0. Never call on the audio thread: it waits for an add. */
    void clear() noexcept
    {
        for (;;)
        {
            int expected = free;
            if (lock.compare_exchange_weak (expected, clearing, std::memory_order_acquire))
                break;
            std::this_thread::yield();
        }

        fill (T (0));
        inRangeCount = belowCount = aboveCount = 0;
        lock.store (free, std::memory_order_release);
    }

    /** Every count becomes the value; takes no lock. */
    void fill (T value) noexcept
    {
        if (value == T (0))
            std::memset (counts.data(), 0, sizeof (counts));
        else
            counts.fill (value);
    }

    std::array<T, NumBins> counts {};
    T binWidth;
    T lower;
    T upper;
    std::array<T, NumBins + 1> binValues {};
    std::uint64_t inRangeCount = 0;
    std::uint64_t belowCount = 0;
    std::uint64_t aboveCount = 0;

private:
    enum : int
    {
        free,
        adding,
        clearing
    };

    std::atomic<int> lock { free };
};

/** Frees what createHistogram made. */
struct AlignedHistogramDelete
{
    template <typename H>
    void operator() (H* histogram) const noexcept
    {
        histogram->~H();
        ::operator delete (static_cast<void*> (histogram), std::align_val_t { 16 });
    }
};

template <typename H>
using AlignedHistogramPtr = std::unique_ptr<H, AlignedHistogramDelete>;

/** A histogram in 16-byte aligned storage. Allocates: not on the audio thread. */
template <typename H, typename... Args>
AlignedHistogramPtr<H> createHistogram (Args&&... args)
{
    void* storage = ::operator new (sizeof (H), std::align_val_t { 16 });
    try
    {
        return AlignedHistogramPtr<H> (new (storage) H (std::forward<Args> (args)...));
    }
    catch (...)
    {
        ::operator delete (storage, std::align_val_t { 16 });
        throw;
    }
}

/** The loudness histograms: 7000 bins of 0.01 LUFS from -70 to 0. */
using LoudnessHistogram = Histogram<float, 7000, 0>;

inline AlignedHistogramPtr<LoudnessHistogram> createLoudnessHistogram()
{
    auto histogram = createHistogram<LoudnessHistogram> (std::pair<float, float> { -70.0f, 0.0f });
    histogram->setBinWidth (0.01f);
    return histogram;
}
} // namespace zuvo
