#pragma once

#include "../containers/Vector.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <complex>
#include <cstdint>
#include <vector>

namespace zuvo
{
/** Small reductions, look-ups and fills on float vectors. Nothing here allocates except append,
    unitComplexVector and the containers' setters. */
namespace VectorTools
{
    /** Front to back, in float. */
    float sum (const std::vector<float>& values) noexcept;
    /** sqrt (sum x^2 / n). */
    float rms (const std::vector<float>& values) noexcept;

    /** output[k] += |spectrum[k]| for k < count, for one or several spectra. */
    void accumulateMagnitudes (const std::complex<float>* spectrum, float* output, std::size_t count) noexcept;
    void accumulateMagnitudes (const std::vector<const std::complex<float>*>& spectra, float* output, std::size_t count) noexcept;

    /** Index of the first element nearest to x; 0 for an empty view. */
    int indexOfNearest (const VectorViewBase<const float>& values, float x) noexcept;

    /** Piecewise-linear through the sorted table, extrapolated along the end segments. Needs at
        least two points (one point gives its y). */
    float interpolate (const std::vector<float>& xs, const std::vector<float>& ys, float x) noexcept;

    /** (x - lo) / (hi - lo) limited to [0, 1]. */
    float normalisedPosition (float x, float lo, float hi) noexcept;
    inline float normalisedPosition (float x, juce::Range<float> range) noexcept { return normalisedPosition (x, range.getStart(), range.getEnd()); }

    void elementwiseMinimum (const float* a, const float* b, float* output, std::size_t count) noexcept;
    void fill (std::vector<float>& values, float x) noexcept;
    void append (std::vector<float>& values, float x);
    inline bool approximatelyEqual (float a, float b, float tolerance) noexcept { return std::abs (a - b) < tolerance; }
    std::vector<std::complex<float>> unitComplexVector (std::size_t n);
    /** Index of the lowest set bit; 0 for 0. */
    int lowestSetBit (int value) noexcept;

    /** Rotates left by `rotation` places and overwrites the last value with x. */
    void rotateAndOverwrite (std::vector<float>& values, float x, std::size_t rotation) noexcept;

    /** A[k] = A[k] (1 - k/L) + B[k] k/L on every channel; B is scaled in place too. */
    void crossfade (float* const* a, float* const* b, int numChannels, int length) noexcept;
} // namespace VectorTools

/** The last `capacity` values: appends until full, then rotates. */
struct BoundedHistory
{
    explicit BoundedHistory (std::size_t maximumSize) : capacity (maximumSize) { values.reserve (maximumSize); }

    void push (float x, std::size_t rotation) noexcept;
    /** The oldest value leaves, x becomes the newest. */
    void pushBack (float x) noexcept { push (x, 1); }
    /** The values rotate right by one place and the last is overwritten with x. */
    void pushRotatingBackOne (float x) noexcept { push (x, values.empty() ? 0 : values.size() - 1); }

    std::vector<float> values;
    std::size_t capacity;
};

/** `length` copies of a value, or nothing while `empty`. */
struct ConstantVector
{
    ConstantVector (std::size_t n, bool isEmpty, float x) : length (n), empty (isEmpty) { reset (x); }

    void reset (float x)
    {
        if (empty)
            values.clear();
        else
            values.assign (length, x);
    }
    void setLength (std::size_t n, float x)
    {
        length = n;
        reset (x);
    }
    void setEmpty (bool flag, float x)
    {
        empty = flag;
        reset (x);
    }

    std::vector<float> values;
    std::size_t length;
    bool empty;
};

/** A fixed ring of equal-sized blocks that delays blocks written by one (real-time) thread for
    readers on other threads.

    The writer and the readers both hold the lock in shared mode, so they never wait for each
    other; only initialise and fill take it exclusively. A push that meets them is dropped rather
    than wait. The delay must be at least 1 block and below the block count: the contents are
    protected only by the distance between the two indices. */
class BlockDelayRing
{
public:
    /** Control thread. Allocates. */
    void initialise (std::size_t numBlocks, int blockSize, std::size_t delayBlocks, float fillValue);
    void fill (float value);

    /** Writer (real-time): never waits. Returns false when the block was dropped. */
    bool push (const float* block) noexcept;

    /** Readers: the block pushed delayBlocks - 1 pushes before the latest one (the fill value
        until then). Waits in steps of 100 ms while initialise or fill run. */
    const std::vector<float>& read();
    void read (float* destination);

    std::size_t getWriteIndex() const noexcept { return writeIndex.load(); }
    std::size_t getReadIndex() const noexcept { return readIndex.load(); }

private:
    /** Shared/exclusive lock in one word: n >= 0 shared holders, -1 exclusive. Unlike
        juce::ReadWriteLock it keeps no per-thread records, so taking it never allocates. */
    bool tryEnterShared() noexcept;
    void exitShared() noexcept { lockState.fetch_sub (1); }
    void enterExclusive() noexcept;
    void exitExclusive() noexcept { lockState.store (0); }

    std::atomic<int> lockState { 0 };
    std::vector<std::vector<float>> blocks;
    std::vector<float> outputBlock;
    std::atomic<std::size_t> writeIndex { 0 };
    std::atomic<std::size_t> readIndex { 0 };
    std::size_t numBlocks = 0;
    std::int32_t blockSize = 0;
    std::size_t delayBlocks = 0;
};
} // namespace zuvo
