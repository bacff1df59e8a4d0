/*
 * Checks a partitioned FFT convolution against a plain time-domain sum over seeded noise. Each
 * engine test prepares an engine, loads a response, pushes audio through in blocks and compares
 * the result sample by sample with the direct sum at the same index, so added latency would fail.
 * The block helper writes over its input, so tests that use it keep a separate copy for the
 * reference. One test bypasses the engine and drives the response kernels with a hand-built
 * workspace, and the last loads responses from a second thread while audio is processed.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using zuvo::dsp::ChannelBlock;
using zuvo::dsp::FFTConvolutionEngine;
using zuvo::dsp::ProcessSpec;

namespace
{
// The generator is seeded afresh on each call, so equal length and seed give equal samples, and
// different seeds keep channels and responses distinct.
std::vector<float> noise (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = d (generator);
    return x;
}

/** y[t] = sum h[k] x[t - k], in double. */
std::vector<float> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<float> y (x.size());
    for (std::size_t t = 0; t < x.size(); ++t)
    {
        // Summing in double keeps the reference's own rounding far below the 2e-4 tolerance of the
        // comparisons.
        double sum = 0.0;
        // The bound k <= t treats input before sample 0 as silence and keeps the unsigned t - k
        // from wrapping.
        for (std::size_t k = 0; k < h.size() && k <= t; ++k)
            sum += static_cast<double> (h[k]) * x[t - k];
        y[t] = static_cast<float> (sum);
    }
    return y;
}

bool load (FFTConvolutionEngine& engine, std::vector<std::vector<float>>& response)
{
    // The pointer array lives only for this call. The length comes from the first channel, so the
    // response must not be empty and its other channels must be at least as long.
    std::vector<const float*> pointers;
    for (auto& c : response)
        pointers.push_back (c.data());
    return engine.loadImpulseResponse (pointers.data(), static_cast<std::uint32_t> (pointers.size()), response[0].size());
}

/** Runs the input through in blocks of the given sizes (cycled); the output replaces the input. */
void processInBlocks (FFTConvolutionEngine& engine, std::vector<std::vector<float>>& audio, const std::vector<std::size_t>& blockSizes,
                      std::size_t start = 0, std::size_t end = 0)
{
    std::vector<float*> pointers;
    for (auto& c : audio)
        pointers.push_back (c.data());
    // An end of 0 stands for the whole signal, so an empty range cannot be asked for that way.
    end = end == 0 ? audio[0].size() : end;
    for (std::size_t i = 0, position = start; position < end; ++i)
    {
        // The last block is cut to what remains: 3000 samples in blocks of 512, 13 and 128 make
        // four full cycles of 653, then a final block of 388.
        const auto n = std::min (blockSizes[i % blockSizes.size()], end - position);
        const ChannelBlock block (pointers.data(), static_cast<std::uint32_t> (pointers.size()), position, n);
        engine.process (block, block);
        position += n;
    }
}

void expectClose (const std::vector<float>& actual, const std::vector<float>& expected, std::size_t from, const std::string& what)
{
    // A failed ASSERT_NEAR leaves this helper at the first bad sample but not the calling test,
    // which goes on to its next check.
    for (std::size_t i = from; i < expected.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 2e-4f) << what << " at " << i;
}
} // namespace

TEST (PartitionedConvolution, MatchesDirectConvolution)
{
    struct Case { std::uint64_t partition; std::size_t responseLength; std::vector<std::size_t> blocks; };
    // The block sizes fall below, on and above the partition size, because the output must not
    // depend on how the host slices the audio.
    const Case cases[] = {
        { 16, 16, { 16 } },           // one partition: head only, the tail stays zero
        { 16, 17, { 5, 11, 16, 3 } }, // two partitions
        { 64, 224, { 64 } },
        { 64, 224, { 7, 100, 1, 64, 33 } },
        { 128, 1000, { 512, 13, 128 } },
    };

    for (const auto& c : cases)
    {
        const std::string what = "B " + std::to_string (c.partition) + ", length " + std::to_string (c.responseLength)
                                 + ", first block " + std::to_string (c.blocks[0]);
        FFTConvolutionEngine engine;
        engine.prepare (ProcessSpec (48000.0, 512, 2), c.partition, 1024);
        std::vector<std::vector<float>> response { noise (c.responseLength, 1), noise (c.responseLength, 2) };
        ASSERT_TRUE (load (engine, response));

        const auto left = noise (3000, 3), right = noise (3000, 4);
        std::vector<std::vector<float>> audio { left, right };
        processInBlocks (engine, audio, c.blocks);

        expectClose (audio[0], directConvolution (left, response[0]), 0, what);
        expectClose (audio[1], directConvolution (right, response[1]), 0, what);
        // The expected count is the length divided by the partition size, rounded up: 224 taps in
        // partitions of 64 give 287 / 64 = 4, the last one half full.
        EXPECT_EQ (engine.getActiveResponse()->getNumPartitions(), (c.responseLength + c.partition - 1) / c.partition) << what;
    }
}

TEST (PartitionedConvolution, MonoInputFeedsEveryResponseChannel)
{
    FFTConvolutionEngine engine;
    engine.prepare (ProcessSpec (48000.0, 256, 1), 32, 100);
    std::vector<std::vector<float>> response { noise (100, 5), noise (100, 6) };
    ASSERT_TRUE (load (engine, response));

    const auto x = noise (1000, 7);
    std::vector<float> in = x, outLeft (1000), outRight (1000);
    float* input[] = { in.data() };
    float* output[] = { outLeft.data(), outRight.data() };
    // Blocks of 50 do not line up with partitions of 32, so partition boundaries fall at changing
    // places inside the blocks.
    for (std::size_t p = 0; p < 1000; p += 50)
        engine.process (ChannelBlock (input, 1, p, 50), ChannelBlock (output, 2, p, 50));

    expectClose (outLeft, directConvolution (x, response[0]), 0, "left");
    expectClose (outRight, directConvolution (x, response[1]), 0, "right");
}

TEST (PartitionedConvolution, SilenceBeforeAResponseAndSwapsWhileRunning)
{
    FFTConvolutionEngine engine;
    engine.prepare (ProcessSpec (48000.0, 512, 1), 64, 512);

    const auto x = noise (4000, 8);
    std::vector<std::vector<float>> audio { x };
    processInBlocks (engine, audio, { 100 }, 0, 1000);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ (audio[0][i], 0.0f) << "no response yet, " << i;

    std::vector<std::vector<float>> first { noise (300, 9) }, second { noise (450, 10) }, third { noise (70, 11) };
    ASSERT_TRUE (load (engine, first));
    // The first response arrives at sample 1000 and its successor at 2030, neither a multiple of
    // 64, so both changes take place partway through a partition.
    processInBlocks (engine, audio, { 100 }, 1000, 2030);
    // Two responses offered before the audio thread looks: only the newest is used.
    ASSERT_TRUE (load (engine, third));
    ASSERT_TRUE (load (engine, second));
    processInBlocks (engine, audio, { 100, 37 }, 2030);

    // The input history is the engine's, so a new response applies to the earlier input at once.
    const auto withFirst = directConvolution (x, first[0]);
    // Both references convolve the complete input from sample 0. They match right after a change
    // only if the engine kept its input history through the silence and the swap.
    const auto withSecond = directConvolution (x, second[0]);
    for (std::size_t i = 1000; i < 2030; ++i)
        ASSERT_NEAR (audio[0][i], withFirst[i], 2e-4f) << i;
    for (std::size_t i = 2030; i < 4000; ++i)
        ASSERT_NEAR (audio[0][i], withSecond[i], 2e-4f) << i;
    // 450 taps in partitions of 64 need 8, while the 70 taps of the superseded response would need
    // 2, so the count tells which one is active.
    EXPECT_EQ (engine.getActiveResponse()->getNumPartitions(), 8u);
}

TEST (PartitionedConvolution, KernelsAgreeForASinglePartition)
{
    // With one partition the split form's tail is zero, so both forms give the head alone.
    for (const bool split : { false, true })
    {
        // The transform spans two partitions of 4 samples, which gives 8 / 2 + 1 = 5 bins for each
        // spectrum below.
        zuvo::dsp::RealFFT fft (8);
        zuvo::dsp::ConvolutionWorkspace ws;
        ws.partitionSize = 4;
        ws.history.assign (1, std::vector<zuvo::dsp::ComplexSpectrum> (1, zuvo::dsp::ComplexSpectrum (5)));
        ws.current.assign (1, zuvo::dsp::ComplexSpectrum (5));
        ws.work.assign (5, {});
        ws.accumulator.assign (5, {});
        ws.timeScratch.assign (8, 0.0f);
        ws.fft = &fft;

        // Frame [previous block | current block] = [0 0 0 0 | 1 2 3 4]; response [1, 0.5].
        const float frame[8] = { 0, 0, 0, 0, 1, 2, 3, 4 };
        const float h[8] = { 1.0f, 0.5f, 0, 0, 0, 0, 0, 0 };
        // The two kernels take the newest input spectrum from different places: the split form
        // from current, the full form from the history.
        fft.forward (frame, (split ? ws.current[0] : ws.history[0][0]).data());
        zuvo::dsp::ComplexSpectrum hSpectrum (5);
        fft.forward (h, hSpectrum.data());

        zuvo::dsp::PartitionedImpulseResponse response;
        response.setSize (1, 1, 4);
        response.attach (&ws);
        response.loadPartitions ({ { hSpectrum } });

        std::vector<float> out (4, 0.0f);
        float* channels[] = { out.data() };
        if (split)
            response.processSplit (ChannelBlock (channels, 1, 0, 4), 4);
        else
            response.processFull (ChannelBlock (channels, 1, 0, 4), 4);
        // Only the second half of the frame is output: 1, 2 + 0.5, 3 + 1 and 4 + 1.5. The circular
        // wrap of the last sample, 4 x 0.5, lands in the discarded first half.
        const std::vector<float> expected { 1.0f, 2.5f, 4.0f, 5.5f };
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (out[i], expected[i], 1e-5f) << (split ? "split " : "full ") << i;
    }
}

TEST (PartitionedConvolutionConcurrent, ResponsesHandedOverWhileTheAudioThreadRuns)
{
    FFTConvolutionEngine engine;
    engine.prepare (ProcessSpec (48000.0, 256, 1), 64, 512);
    // 300 and 200 taps take 5 and 4 partitions, so a hand-over also changes the partition count.
    // Loading one response before the thread starts means no block may be silent.
    std::vector<std::vector<float>> a { noise (300, 12) }, b { noise (200, 13) };
    ASSERT_TRUE (load (engine, a));

    const auto x = noise (60160, 14); // whole blocks of 256
    const auto withA = directConvolution (x, a[0]), withB = directConvolution (x, b[0]);
    std::vector<float> y = x;
    float* channels[] = { y.data() };

    std::atomic<bool> done { false };
    // Once started, this thread alone uses a and b. The audio loop reads references computed
    // beforehand, so the engine and the done flag are what the two threads share.
    std::thread loader ([&] {
        for (int i = 0; i < 200 && ! done.load(); ++i)
        {
            load (engine, i % 2 == 0 ? b : a);
            std::this_thread::yield();
        }
    });

    // Each block comes entirely from one of the two responses: a hand-over happens between blocks.
    std::size_t mismatched = 0;
    for (std::size_t start = 0; start < x.size(); start += 256)
    {
        engine.process (ChannelBlock (channels, 1, start, 256), ChannelBlock (channels, 1, start, 256));
        // Both flags run over the whole block, so a block that begins with one response and ends
        // with the other matches neither.
        bool matchesA = true, matchesB = true;
        for (std::size_t i = start; i < start + 256; ++i)
        {
            matchesA = matchesA && std::abs (y[i] - withA[i]) < 2e-4f;
            matchesB = matchesB && std::abs (y[i] - withB[i]) < 2e-4f;
        }
        if (! (matchesA || matchesB))
        {
            ++mismatched;
            float worstA = 0, worstB = 0;
            for (std::size_t i = start; i < start + 256; ++i)
            {
                worstA = std::max (worstA, std::abs (y[i] - withA[i]));
                worstB = std::max (worstB, std::abs (y[i] - withB[i]));
            }
            // This records the failure without returning. Leaving the test here would destroy a
            // thread that is still joinable, which ends the program.
            ADD_FAILURE() << "block at " << start << ": off by " << worstA << " from A, " << worstB << " from B";
        }
    }
    done.store (true);
    loader.join();
    EXPECT_EQ (mismatched, 0u);
}
