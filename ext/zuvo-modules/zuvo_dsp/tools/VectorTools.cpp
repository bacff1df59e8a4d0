/*
 * Holds small float-vector helpers, a bounded history built on one of them, and a ring that delays
 * blocks between threads. In the ring, push fills the slot at the write index and then moves both
 * indices on by one, so their distance remains the delay set by initialise. The shared lock does
 * not protect samples from a concurrent push; it keeps initialise and fill away while blocks are
 * being copied.
 */
#include "VectorTools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace zuvo
{
namespace VectorTools
{
    float sum (const std::vector<float>& values) noexcept
    {
        float result = 0.0f;
        for (const auto x : values)
            result += x;
        return result;
    }

    float rms (const std::vector<float>& values) noexcept
    {
        float squares = 0.0f;
        for (const auto x : values)
            squares += x * x;
        return std::sqrt (squares / static_cast<float> (values.size()));
    }

    void accumulateMagnitudes (const std::complex<float>* spectrum, float* output, std::size_t count) noexcept
    {
        // Adds to what output already holds, so the caller clears it before a new sum.
        for (std::size_t k = 0; k < count; ++k)
            output[k] += std::hypot (spectrum[k].real(), spectrum[k].imag());
    }

    void accumulateMagnitudes (const std::vector<const std::complex<float>*>& spectra, float* output, std::size_t count) noexcept
    {
        for (const auto* spectrum : spectra)
            accumulateMagnitudes (spectrum, output, count);
    }

    int indexOfNearest (const VectorViewBase<const float>& values, float x) noexcept
    {
        int best = 0;
        // The strict comparison keeps the earlier index on a tie: for values 1 and 3 and x = 2 the
        // result is 0.
        for (std::uint64_t i = 1; i < values.size(); ++i)
            if (std::abs (values[i] - x) < std::abs (values[static_cast<std::uint64_t> (best)] - x))
                best = static_cast<int> (i);
        return best;
    }

    float interpolate (const std::vector<float>& xs, const std::vector<float>& ys, float x) noexcept
    {
        const auto n = std::min (xs.size(), ys.size());
        if (n == 0)
            return 0.0f;
        if (n == 1)
            return ys[0];

        // k is the upper end of the segment used. For xs 0, 1, 3, 4, x = 2 gives k = 2, the
        // segment from 1 to 3, and x = 5 gives k = 3, extending the last one. Handling both ends
        // first keeps the search result between 2 and n - 2, so k - 1 and k are valid.
        std::size_t k = 1;
        if (x >= xs[n - 2])
            k = n - 1;
        else if (x >= xs[1])
            k = static_cast<std::size_t> (std::upper_bound (xs.begin(), xs.begin() + static_cast<std::ptrdiff_t> (n), x) - xs.begin());

        return ys[k - 1] + (x - xs[k - 1]) * (ys[k] - ys[k - 1]) / (xs[k] - xs[k - 1]);
    }

    float normalisedPosition (float x, float lo, float hi) noexcept
    {
        const float p = (x - lo) / (hi - lo);
        return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    }

    void elementwiseMinimum (const float* a, const float* b, float* output, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            output[i] = a[i] > b[i] ? b[i] : a[i];
    }

    void fill (std::vector<float>& values, float x) noexcept { std::fill (values.begin(), values.end(), x); }
    void append (std::vector<float>& values, float x) { values.push_back (x); }
    std::vector<std::complex<float>> unitComplexVector (std::size_t n) { return std::vector<std::complex<float>> (n, { 1.0f, 0.0f }); }

    int lowestSetBit (int value) noexcept
    {
        // Without this exit the loop would never find a set bit. For 12, binary 1100, two shifts
        // give index 2.
        if (value == 0)
            return 0;
        int index = 0;
        auto bits = static_cast<unsigned int> (value);
        while ((bits & 1u) == 0)
        {
            bits >>= 1;
            ++index;
        }
        return index;
    }

    void rotateAndOverwrite (std::vector<float>& values, float x, std::size_t rotation) noexcept
    {
        if (values.empty())
            return;
        // The remainder keeps the middle iterator inside the vector. 1, 2, 3, 4 with rotation 1
        // and x = 5 becomes 2, 3, 4, 5; with rotation 3 it becomes 4, 1, 2, 5.
        std::rotate (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (rotation % values.size()), values.end());
        values.back() = x;
    }

    void crossfade (float* const* a, float* const* b, int numChannels, int length) noexcept
    {
        if (length <= 0)
            return;
        const float step = 1.0f / static_cast<float> (length);
        for (int c = 0; c < numChannels; ++c)
        {
            // The gains restart for each channel. With length 4, fadeIn runs 0, 0.25, 0.5, 0.75,
            // so full weight for b would fall on the first sample after the block.
            float fadeOut = 1.0f, fadeIn = 0.0f;
            for (int k = 0; k < length; ++k)
            {
                a[c][k] *= fadeOut;
                b[c][k] *= fadeIn;
                a[c][k] += b[c][k];
                fadeOut -= step;
                fadeIn += step;
            }
        }
    }
} // namespace VectorTools

void BoundedHistory::push (float x, std::size_t rotation) noexcept
{
    // Until the history is full, rotation has no effect and x is simply appended.
    if (values.size() < capacity)
    {
        values.push_back (x); // within the reserved capacity: no allocation
        return;
    }
    VectorTools::rotateAndOverwrite (values, x, rotation);
}

//==================================================================================================
bool BlockDelayRing::tryEnterShared() noexcept
{
    auto state = lockState.load();
    // A failed exchange reloads state, so each retry tests again whether an exclusive holder has
    // arrived.
    while (state >= 0)
        if (lockState.compare_exchange_weak (state, state + 1))
            return true;
    return false;
}

void BlockDelayRing::enterExclusive() noexcept
{
    // A failed exchange writes the current state into expected. Without the reset to 0, the next
    // try could replace a count of shared holders with -1 and take the lock from under them.
    for (int expected = 0; ! lockState.compare_exchange_weak (expected, -1); expected = 0)
        std::this_thread::yield();
}

void BlockDelayRing::initialise (std::size_t blocksInRing, int samplesPerBlock, std::size_t delay, float fillValue)
{
    enterExclusive();
    numBlocks = blocksInRing;
    blockSize = std::max (0, samplesPerBlock);
    delayBlocks = delay;
    // With 4 blocks and a delay of 2, writing starts at slot 2 and reading at slot 0. After two
    // pushes the read index is 2, which holds the first pushed block, one push before the latest.
    writeIndex.store (numBlocks == 0 ? 0 : delayBlocks % numBlocks);
    readIndex.store (0);
    blocks.assign (numBlocks, std::vector<float> (static_cast<std::size_t> (blockSize), fillValue));
    outputBlock.assign (static_cast<std::size_t> (blockSize), fillValue);
    exitExclusive();
}

void BlockDelayRing::fill (float value)
{
    enterExclusive();
    for (auto& block : blocks)
        std::fill (block.begin(), block.end(), value);
    exitExclusive();
}

bool BlockDelayRing::push (const float* block) noexcept
{
    if (! tryEnterShared())
        return false;

    if (numBlocks > 0)
    {
        // The copy comes before the index moves. Index updates are a separate load and exchange,
        // and the shared lock admits several holders, so there must be only one writer.
        std::copy_n (block, blockSize, blocks[writeIndex.load()].begin());
        writeIndex.exchange ((writeIndex.load() + 1) % numBlocks);
        readIndex.exchange ((readIndex.load() + 1) % numBlocks);
    }
    exitShared();
    return true;
}

void BlockDelayRing::read (float* destination)
{
    while (! tryEnterShared())
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

    // One load of the index: a push between two loads would let the copy run from one block's
    // start to another block's end.
    if (numBlocks > 0)
    {
        const auto& block = blocks[readIndex.load()];
        std::copy (block.begin(), block.end(), destination);
    }
    exitShared();
}

const std::vector<float>& BlockDelayRing::read()
{
    // Every call reuses outputBlock, so the returned contents last until the next call; concurrent
    // readers need the overload with their own destination.
    read (outputBlock.data());
    return outputBlock;
}
} // namespace zuvo
