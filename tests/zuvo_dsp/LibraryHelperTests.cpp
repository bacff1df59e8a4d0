/*
 * Checks the library's numeric helpers and buffers against values worked out by hand or taken from
 * the standard math functions. SIMD kernels are compared lane by lane, with lanes and intLanes
 * building their registers, and tables of cases cover look-ups, frequency scales and block
 * utilities. The ring and FIFO tests arrange wraps to exercise the index arithmetic, and one of
 * them runs a writer thread against a reader. The last test feeds packed channels to LevelMeter.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

using zuvo::dsp::float4;
using zuvo::dsp::int4;
namespace simd = zuvo::dsp::simd;

namespace
{
float4 lanes (float a, float b, float c, float d)
{
    // Aligned to the 16 bytes of a four-lane register, as an aligned load from this array
    // requires.
    alignas (16) const float values[4] = { a, b, c, d };
    return float4::fromRawArray (values);
}

int4 intLanes (int a, int b, int c, int d)
{
    alignas (16) const std::int32_t values[4] = { a, b, c, d };
    return int4::fromRawArray (values);
}
} // namespace

TEST (SimdFunctions, KernelsLaneByLane)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* what; float4 result; float4 expected; float tolerance; };
    const float pi = juce::MathConstants<float>::pi;
    // Many lanes probe the edges. log gives NaN for 0 as well as for negatives, exp of 100 equals
    // exp of 88.37626 because the argument is limited, and fastPow2 is limited below at -126. pow
    // gives NaN for a negative base with a float exponent, while the integer form accepts it: -8
    // to the power 3 is -512.
    const Case cases[] = {
        { "log", simd::log (lanes (1.0f, std::exp (1.0f), 10.0f, 0.001f)), lanes (0.0f, 1.0f, std::log (10.0f), std::log (0.001f)), 1e-6f },
        { "log of 0 and -1", simd::log (lanes (0.0f, -1.0f, 1.0f, 1.0f)), lanes (nan, nan, 0.0f, 0.0f), 0.0f },
        { "log2 and log10", simd::log2 (lanes (8.0f, 0.5f, 1.0f, 1024.0f)), lanes (3.0f, -1.0f, 0.0f, 10.0f), 1e-5f },
        { "exp", simd::exp (lanes (0.0f, 1.0f, 100.0f, -100.0f)), lanes (1.0f, 2.7182817f, simd::exp (lanes (88.37626f, 0, 0, 0)).get (0), 0.0f), 1e-6f },
        { "pow", simd::pow (lanes (0.0f, 2.0f, 9.0f, -1.0f), lanes (2.5f, 10.0f, 0.5f, 2.0f)), lanes (0.0f, 1024.0f, 3.0f, nan), 1e-3f },
        { "integer pow", simd::pow (lanes (-8.0f, -8.0f, 0.0f, 2.0f), intLanes (3, 2, 5, -1)), lanes (-512.0f, 64.0f, 0.0f, 0.5f), 1e-3f },
        { "sin", simd::sin (lanes (0.0f, pi / 2, pi, -pi / 2)), lanes (0.0f, 1.0f, 0.0f, -1.0f), 1e-6f },
        { "cos", simd::cos (lanes (0.0f, pi / 2, pi, -pi / 2)), lanes (1.0f, 0.0f, -1.0f, 0.0f), 1e-6f },
        { "sin far out", simd::sin (lanes (10.0f, -20.0f, 100.0f, 1.0f)), lanes (std::sin (10.0f), std::sin (-20.0f), std::sin (100.0f), std::sin (1.0f)), 1e-5f },
        { "fastLog2", simd::fastLog2 (lanes (8.0f, 0.25f, 3.0f, 1000.0f)), lanes (3.0f, -2.0f, std::log2 (3.0f), std::log2 (1000.0f)), 2e-3f },
        { "fastPow2 floor", simd::fastPow2 (lanes (-200.0f, 3.0f, 0.5f, -1.0f)), lanes (simd::fastPow2 (lanes (-126.0f, 0, 0, 0)).get (0), 8.0f, std::sqrt (2.0f), 0.5f), 2e-3f },
        { "fastPow", simd::fastPow (lanes (0.0f, 2.0f, 10.0f, 4.0f), lanes (3.0f, 3.0f, 2.0f, 0.5f)), lanes (0.0f, 8.0f, 100.0f, 2.0f), 0.05f },
        { "copySign", simd::copySign (lanes (1.0f, -2.0f, 3.0f, -4.0f), lanes (-1.0f, 1.0f, 0.0f, -0.0f)), lanes (-1.0f, 2.0f, 3.0f, -4.0f), 0.0f },
        { "round (ties to even)", simd::round (lanes (2.5f, 3.5f, -2.5f, 0.4f)), lanes (2.0f, 4.0f, -2.0f, 0.0f), 0.0f },
        { "floor and ceil", simd::floor (lanes (-1.5f, 1.5f, 2.0f, -0.0f)) + simd::ceil (lanes (-1.5f, 1.5f, 2.0f, 0.0f)), lanes (-3.0f, 3.0f, 4.0f, 0.0f), 0.0f },
    };

    for (const auto& c : cases)
        for (std::size_t i = 0; i < 4; ++i)
        {
            const float r = c.result.get (i), e = c.expected.get (i);
            // NaN is not near anything, itself included, so those lanes need a test of their own.
            // For the others the tolerance is relative above magnitude 1 and absolute below: 0.05
            // on an expected 100 allows an error of 5.
            if (std::isnan (e))
                EXPECT_TRUE (std::isnan (r)) << c.what << " lane " << i;
            else
                EXPECT_NEAR (r, e, c.tolerance * std::max (1.0f, std::abs (e))) << c.what << " lane " << i;
        }

    EXPECT_EQ (simd::roundToInt (lanes (2.5f, 3.5f, -1.5f, 7.2f)).get (1), 4);
    // A negative input tells floor from truncation: -1.5 must become -2 here and -1 with ceil.
    EXPECT_EQ (simd::floorToInt (lanes (-1.5f, 0, 0, 0)).get (0), -2);
    EXPECT_EQ (simd::ceilToInt (lanes (-1.5f, 0, 0, 0)).get (0), -1);

    // The NaN of log has every bit set.
    std::uint32_t bits;
    const float logOfZero = simd::log (lanes (0.0f, 1, 1, 1)).get (0);
    // The bits are copied to an integer because a float comparison cannot tell one NaN from
    // another, and reading the float through an integer pointer would break the aliasing rules.
    std::memcpy (&bits, &logOfZero, 4);
    EXPECT_EQ (bits, 0xFFFFFFFFu);
}

TEST (SimdFunctions, BlockFormsMatchTheRegisterForms)
{
    const float pi = juce::MathConstants<float>::pi;
    alignas (16) const float x[4] = { 0.0f, pi / 2, pi, -pi / 2 };
    alignas (16) float sines[4], cosines[4];
    // The sines come back twice, in the array and as the returned register. The comparisons below
    // are exact, so the combined and the single forms must agree to the last bit.
    const auto returned = zuvo::dsp::sincos4 (x, sines, cosines);
    const auto s = zuvo::dsp::sin4 (x), c = zuvo::dsp::cos4 (x);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sines[i], s.get (i));
        EXPECT_EQ (cosines[i], c.get (i));
        EXPECT_EQ (returned.get (i), s.get (i));
    }

    alignas (16) const float e[4] = { 1.0f, juce::MathConstants<float>::euler, 0.0f, -1.0f };
    const auto l = zuvo::dsp::log4 (e);
    EXPECT_NEAR (l.get (1), 1.0f, 1e-6f);
    EXPECT_TRUE (std::isnan (l.get (2)) && std::isnan (l.get (3)));
    EXPECT_NEAR (zuvo::dsp::exp4 (e).get (0), 2.7182817f, 1e-6f);

    const auto d = simd::pow (zuvo::dsp::double2::expand (2.0), zuvo::dsp::double2::expand (0.5));
    EXPECT_DOUBLE_EQ (d.get (1), std::sqrt (2.0));
}

TEST (VectorTools, ReductionsLookUpsAndFills)
{
    using namespace zuvo::VectorTools;
    EXPECT_FLOAT_EQ (sum ({ 1.0f, 2.0f, 3.5f }), 6.5f);
    // The mean of the squares is (9 + 16) / 2 = 12.5.
    EXPECT_FLOAT_EQ (rms ({ 3.0f, 4.0f }), std::sqrt (12.5f));

    const std::vector<float> xs { 0.0f, 1.0f, 2.0f }, ys { 0.0f, 10.0f, 30.0f };
    struct Case { float x, y; };
    // Outside the table the nearest segment is extended, not clamped: from (1, 10) and (2, 30), x
    // = 3 gives 30 + 20 = 50, and x = -1 gives -10 along the first segment.
    for (const auto c : { Case { 0.5f, 5.0f }, Case { 1.5f, 20.0f }, Case { 3.0f, 50.0f }, Case { -1.0f, -10.0f } })
        EXPECT_FLOAT_EQ (interpolate (xs, ys, c.x), c.y) << c.x;

    // Unlike the interpolation above, positions outside the range are clamped to 0 and 1.
    for (const auto c : { Case { 15.0f, 0.5f }, Case { 25.0f, 1.0f }, Case { 5.0f, 0.0f } })
        EXPECT_FLOAT_EQ (normalisedPosition (c.x, 10.0f, 20.0f), c.y) << c.x;
    EXPECT_FLOAT_EQ (normalisedPosition (15.0f, juce::Range<float> (10.0f, 20.0f)), 0.5f);

    const float values[] = { 5.0f, 1.0f, 3.0f, 1.0f };
    // The value 1 occurs at indices 1 and 3, and the first of equal distances wins. For 4.1 the 5
    // is 0.9 away and the 3 is 1.1 away, hence index 0. An empty list also returns 0, so callers
    // must check the size before using the index.
    EXPECT_EQ (indexOfNearest ({ values, 4 }, 1.2f), 1);
    EXPECT_EQ (indexOfNearest ({ values, 4 }, 4.1f), 0);
    EXPECT_EQ (indexOfNearest ({ values, 0 }, 4.1f), 0);

    // Zero has no set bit and gives 0, the same as 1. 12 is binary 1100, so the result is 2; -8 in
    // two's complement has its low three bits clear, so it is 3.
    for (const auto& [value, bit] : { std::pair { 0, 0 }, std::pair { 1, 0 }, std::pair { 12, 2 }, std::pair { -8, 3 } })
        EXPECT_EQ (lowestSetBit (value), bit) << value;

    const std::complex<float> spectrum[] = { { 3.0f, 4.0f }, { 0.0f, -2.0f } };
    // Starting at 1 shows that magnitudes are added to what is there: 1 + 5 + 5 = 11 and 1 + 2 + 2
    // = 5.
    float magnitudes[2] = { 1.0f, 1.0f };
    accumulateMagnitudes ({ spectrum, spectrum }, magnitudes, 2);
    EXPECT_FLOAT_EQ (magnitudes[0], 11.0f);
    EXPECT_FLOAT_EQ (magnitudes[1], 5.0f);

    float a[] = { 1.0f, 5.0f }, b[] = { 2.0f, 3.0f }, m[2];
    elementwiseMinimum (a, b, m, 2);
    EXPECT_EQ (m[0], 1.0f);
    EXPECT_EQ (m[1], 3.0f);
    EXPECT_EQ (unitComplexVector (3), (std::vector<std::complex<float>> (3, { 1.0f, 0.0f })));

    // A linear cross-fade: 4 samples from A (all 1) to B (all 3).
    std::vector<float> fadeA (4, 1.0f), fadeB (4, 3.0f);
    float* pa[] = { fadeA.data() };
    float* pb[] = { fadeB.data() };
    // The result replaces A. The weight of B is i / 4, so the last sample is 1 + 2 x 0.75 = 2.5
    // and the full value of B would only come one sample later.
    crossfade (pa, pb, 1, 4);
    EXPECT_EQ (fadeA, (std::vector<float> { 1.0f, 1.5f, 2.0f, 2.5f }));
}

TEST (VectorTools, HistoriesAndConstantVectors)
{
    zuvo::BoundedHistory back (3), rotating (3);
    for (float x : { 1.0f, 2.0f, 3.0f })
    {
        back.pushBack (x);
        rotating.pushBack (x);
    }
    back.pushBack (4.0f);
    // From { 1, 2, 3 } the values rotate one place towards the back to { 3, 1, 2 }, then the last
    // is overwritten by 4. The result is not in order of age, unlike pushBack, which drops the
    // oldest.
    rotating.pushRotatingBackOne (4.0f);
    EXPECT_EQ (back.values, (std::vector<float> { 2, 3, 4 }));
    EXPECT_EQ (rotating.values, (std::vector<float> { 3, 1, 4 }));

    zuvo::ConstantVector constant (3, false, 2.0f);
    EXPECT_EQ (constant.values, (std::vector<float> (3, 2.0f)));
    constant.setEmpty (true, 1.0f);
    EXPECT_TRUE (constant.values.empty());
    constant.setEmpty (false, 1.0f);
    // A new length rewrites the content too: both elements are 7, and no earlier fill value
    // remains.
    constant.setLength (2, 7.0f);
    EXPECT_EQ (constant.values, (std::vector<float> (2, 7.0f)));
}

TEST (BlockDelayRing, DelaysBlocksByConstruction)
{
    struct Case { std::size_t delay; std::vector<float> afterFirst, afterSecond; };
    // The delay counts blocks, the newest being 1. With a delay of 1 a read returns the block just
    // pushed; with 2 the first push still reads the initial zeros, and the second reads the first
    // block.
    const Case cases[] = { { 2, { 0, 0 }, { 1, 1 } }, { 1, { 1, 1 }, { 2, 2 } } };
    for (const auto& c : cases)
    {
        zuvo::BlockDelayRing ring;
        ring.initialise (4, 2, c.delay, 0.0f);
        EXPECT_EQ (ring.read(), (std::vector<float> { 0, 0 }));
        const float first[] = { 1, 1 }, second[] = { 2, 2 };
        EXPECT_TRUE (ring.push (first));
        EXPECT_EQ (ring.read(), c.afterFirst) << c.delay;
        ring.push (second);
        EXPECT_EQ (ring.read(), c.afterSecond) << c.delay;
    }
}

// A reader copies one whole block while the writer keeps pushing: the copy never reaches into the
// next block, whichever moment the writer advances the indices. Under AddressSanitizer a copy
// spanning two blocks is a heap overflow; without it the guard behind the destination catches it.
TEST (BlockDelayRing, ReadsOneWholeBlockWhileTheWriterPushes)
{
    constexpr int blockSize = 3;
    constexpr std::size_t guardSize = 64;
    constexpr float guardValue = -7.0f;

    zuvo::BlockDelayRing ring;
    ring.initialise (8, blockSize, 4, 0.0f);

    std::atomic<bool> done { false };
    std::thread writer ([&] {
        float block[blockSize] {};
        for (int i = 0; ! done.load(); ++i)
        {
            std::fill (std::begin (block), std::end (block), (float) i);
            ring.push (block);
        }
    });

    // The writer counts up from 0, so the -7 behind the first three elements marks memory that no
    // read has touched.
    std::vector<float> destination (blockSize + guardSize, guardValue);
    bool guardIntact = true;
    // The loop stops at the first damaged guard; otherwise the count limits how long the two
    // threads compete.
    for (int i = 0; i < 300000 && guardIntact; ++i)
    {
        ring.read (destination.data());
        guardIntact = std::all_of (destination.begin() + blockSize, destination.end(),
                                   [] (float x) { return x == guardValue; });
    }
    // The flag must be set before the join, because the writer loops until it sees it. The check
    // comes after the join, and a fatal assertion placed earlier would leave the function with a
    // joinable thread, which ends the program.
    done.store (true);
    writer.join();

    EXPECT_TRUE (guardIntact) << "a read wrote past one block";
}

TEST (FrequencyScales, ConversionsAndTables)
{
    // Up to 1000 Hz the scale is linear, so 500 Hz lies at half of 15.
    EXPECT_FLOAT_EQ (zuvo::hzToMel (1000.0f), 15.000001f);
    EXPECT_NEAR (zuvo::melToHz (15.000001f), 1000.0f, 1e-3f);
    EXPECT_FLOAT_EQ (zuvo::hzToMel (500.0f), 7.5f);
    for (float f : { 0.0f, 100.0f, 999.0f, 4000.0f, 20000.0f })
    {
        // The error allowed is relative, 4 Hz at 4000 Hz, with a lower bound of 1e-3 so that f = 0
        // does not demand an exact match.
        EXPECT_NEAR (zuvo::melToHz (zuvo::hzToMel (f)), f, 1e-3f * std::max (1.0f, f)) << f;
        EXPECT_NEAR (zuvo::auditoryRateToHz (zuvo::hzToAuditoryRate (f)), f, 1e-3f * std::max (1.0f, f)) << f;
    }

    zuvo::LogBandTable octaves;
    // 20480 / 20 = 1024 = 2 to the power 10, so ten octaves lie between band 1 at 20 Hz and band
    // 11 at 20480 Hz, one band each. Band 0 is placed at 0 Hz.
    octaves.setRange (20.0f, 20480.0f, 13, 0);
    EXPECT_FLOAT_EQ (octaves.bandsPerOctave, 1.0f);
    for (std::size_t i = 1; i <= 11; ++i)
        EXPECT_NEAR (octaves.frequencies[i], 20.0f * std::pow (2.0f, static_cast<float> (i - 1)), 1e-2f) << i;
    EXPECT_EQ (octaves.frequencies[0], 0.0f);
    EXPECT_NEAR (octaves.positionToFrequency (octaves.frequencyToPosition (640.0f)), 640.0f, 0.1f);
    // Positions run from 0 to 1 over the 12 steps between 13 bands. Half a step lies midway
    // between 0 Hz and 20 Hz.
    EXPECT_NEAR (octaves.positionToFrequency (0.5f / 12.0f), 10.0f, 1e-4f) << "linear below the lowest band";

    // The general layout with 12 x 4 steps per octave is the analyzer's own.
    zuvo::LinLogBandTable table;
    table.setFrequencyRange (500.0f, 22000.0f, 12, 4);
    EXPECT_EQ (table.numLinearBands, 69);
    EXPECT_EQ (table.numBands, 332);
    zuvo::BandLimitedLinLogBandGenerator generator;
    generator.setFrequencyRange (500.0f, 22000.0f);
    for (float f : { 100.0f, 500.0f, 1234.0f, 15000.0f })
        EXPECT_FLOAT_EQ (table.frequencyToPosition (f), generator.frequencyToPosition (f)) << f;
    table.setFrequencyRange (500.0f, 8000.0f, 2, 3);
    // 500 to 8000 Hz is a factor of 16, four octaves of 2 x 3 = 6 steps, which makes 24 steps plus
    // one closing band above the linear part.
    EXPECT_EQ (table.numBands, 24 + 1 + table.numLinearBands);
    // The first band after the linear part is at 500 Hz, so six steps further is one octave up.
    EXPECT_NEAR (table.frequencies[static_cast<std::size_t> (table.numLinearBands) + 6], 1000.0f, 0.01f);

    // Only the last band moves, to half the sample rate; the configured upper frequency keeps its
    // value.
    zuvo::setLastBandToNyquist (generator, 48000.0);
    EXPECT_FLOAT_EQ (generator.getBandFrequency (generator.getNumBands() - 1), 24000.0f);
    EXPECT_FLOAT_EQ (generator.upperFrequency, 22000.0f);
}

TEST (DelayRing, DelaysAcrossTheWrap)
{
    zuvo::dsp::DelayRing<float> ring (8);
    // Ten values in a ring of 8 overwrite 1 and 2. A delay of 0 means the newest value, so a delay
    // of 3 gives 7.
    for (int i = 1; i <= 10; ++i)
        ring.push (static_cast<float> (i));
    EXPECT_EQ (ring.readOne (0), 10.0f);
    EXPECT_EQ (ring.readOne (3), 7.0f);

    float out[5];
    ring.read (out, 1, 5); // five values ending one before the newest: 5 ... 9, across the wrap
    EXPECT_EQ (std::vector<float> (out, out + 5), (std::vector<float> { 5, 6, 7, 8, 9 }));
    EXPECT_EQ (ring.pushAndRead (11.0f, 0), 11.0f);
    // The push comes before the read: once 12 is stored, two steps back is 10.
    EXPECT_EQ (ring.pushAndRead (12.0f, 2), 10.0f);

    zuvo::dsp::DelayRing<float> delay (16);
    std::vector<float> block { 1, 2, 3, 4, 5 };
    // Works in place, so each input must be stored before its slot is overwritten. The first two
    // outputs are the zeros of the fresh ring.
    delay.process (block.data(), 5, 2);
    EXPECT_EQ (block, (std::vector<float> { 0, 0, 1, 2, 3 }));
}

TEST (BlockFifo, BlocksStayContiguousAcrossTheWrap)
{
    zuvo::dsp::BlockFifo fifo (1, 4, 10);
    std::vector<float> input (12);
    std::iota (input.begin(), input.end(), 1.0f);
    const float* channels[] = { input.data() };

    EXPECT_EQ (fifo.write (channels, 1, 4), 1);
    // nextBlock moves on by one block per call, as the second call below shows. Its pointers lead
    // into the FIFO, so the samples are compared before the next write or rotation can move them.
    const auto* first = fifo.nextBlock();
    EXPECT_EQ (std::vector<float> (first[0], first[0] + 4), (std::vector<float> { 1, 2, 3, 4 }));

    const float* more[] = { input.data() + 4 };
    EXPECT_EQ (fifo.write (more, 1, 4), 1);
    const auto* second = fifo.nextBlock(); // would span indices 8 ... 11: rotated first
    EXPECT_EQ (std::vector<float> (second[0], second[0] + 4), (std::vector<float> { 5, 6, 7, 8 }));

    // Reading starts one block behind: the first read gives block-size zeros.
    zuvo::dsp::BlockFifo reader (1, 2, 8);
    reader.write (channels, 1, 4);
    // The count is raised by hand to cover the 2 leading zeros and the 4 samples written. Reading
    // all 6 then leaves no block.
    reader.readable = 6;
    float out[6];
    float* destination[] = { out };
    reader.read (destination, 1, 6);
    EXPECT_EQ (std::vector<float> (out, out + 6), (std::vector<float> { 0, 0, 1, 2, 3, 4 }));
    EXPECT_FALSE (reader.hasBlock());

    zuvo::dsp::BlockFifo mono (1, 2, 8);
    const float left[] = { 1, 3 }, right[] = { 3, 5 };
    const float* pair[] = { left, right };
    // The two channels are added without scaling, 1 + 3 = 4 and 3 + 5 = 8; writeAverage below
    // gives half of each.
    mono.writeSum (pair, 2, 2);
    const auto* summed = mono.nextBlock();
    EXPECT_EQ (summed[0][0], 4.0f);
    EXPECT_EQ (summed[0][1], 8.0f);
    zuvo::dsp::BlockFifo average (1, 2, 8);
    average.writeAverage (left, right, 2);
    const auto* averaged = average.nextBlock();
    EXPECT_EQ (averaged[0][0], 2.0f);
    EXPECT_EQ (averaged[0][1], 4.0f);
}

TEST (BlockUtilities, SplitsRingCopiesWindowsAndCounters)
{
    std::vector<float> data (6);
    std::iota (data.begin(), data.end(), 0.0f);
    float* channels[] = { data.data() };
    const zuvo::dsp::SampleBlock<float> view (channels, 1, 0, 6);

    struct Case { std::uint64_t n; std::uint64_t head, tail; };
    // A split at 0 is the special case: the whole block becomes the head and the tail is empty,
    // the same result as a split at 6.
    for (const auto c : { Case { 2, 2, 4 }, Case { 6, 6, 0 }, Case { 0, 6, 0 } })
    {
        const auto [head, tail] = zuvo::dsp::splitAt (view, c.n);
        EXPECT_EQ (head.numSamples, c.head) << c.n;
        EXPECT_EQ (tail.numSamples, c.tail) << c.n;
    }

    // A block written at ring offset 4 of 6 wraps; reading it back gives it unchanged.
    std::vector<float> ringData (6, 0.0f), block { 10, 11, 12 }, back (3);
    float* ringChannels[] = { ringData.data() };
    float* blockChannels[] = { block.data() };
    float* backChannels[] = { back.data() };
    const zuvo::dsp::SampleBlock<float> ring (ringChannels, 1, 0, 6);
    // Indices 4 and 5 take 10 and 11, then 12 wraps to index 0. The other samples stay untouched.
    zuvo::dsp::writeAt (ring, 4, zuvo::dsp::SampleBlock<float> (blockChannels, 1, 0, 3));
    EXPECT_EQ (ringData, (std::vector<float> { 12, 0, 0, 0, 10, 11 }));
    zuvo::dsp::readAt (ring, 4, zuvo::dsp::SampleBlock<float> (backChannels, 1, 0, 3));
    EXPECT_EQ (back, block);

    // The window is shorter than the block, so only the first three samples are scaled, to 0, 2
    // and 1, and the rest pass unchanged.
    zuvo::dsp::applyWindow (view, std::vector<float> { 2, 2, 0.5f });
    EXPECT_EQ (data, (std::vector<float> { 0, 2, 1, 3, 4, 5 }));

    EXPECT_TRUE (zuvo::dsp::isBefore (1, 2));
    EXPECT_FALSE (zuvo::dsp::isBefore (2, 1));
    // The order follows the wrapped distance, not the size: 3 is four steps after the largest
    // value, so the largest value counts as earlier.
    EXPECT_TRUE (zuvo::dsp::isBefore (std::numeric_limits<std::uint64_t>::max(), 3)) << "across the wrap";
}

TEST (LevelMeter, PackedChannelsDropTheSpareLanes)
{
    zuvo::dsp::LevelMeter meter;
    zuvo::dsp::ProcessSpec spec (48000.0, 64, 2);
    spec.setExtraValue (zuvo::dsp::SIMDProcessSpecIds::scalarNumChannels, 6);
    meter.prepare (spec);

    // Seven samples is not a multiple of four.
    std::vector<zuvo::dsp::FloatLanes> group0 (7), group1 (7);
    for (std::size_t i = 0; i < 7; ++i)
    {
        // Lane 3 has a single -2 among seven samples, so its RMS is the square root of 4 / 7 and
        // its peak is the magnitude, 2.
        group0[i] = lanes (1.0f, i % 2 == 0 ? 0.5f : -0.5f, 0.0f, i == 3 ? -2.0f : 0.0f);
        // The 9s are larger than any real level, so a spare lane that slipped into the results
        // would be obvious.
        group1[i] = lanes (0.25f, -0.25f, 9.0f, 9.0f); // lanes 2 and 3 are not real channels
    }
    zuvo::dsp::FloatLanes* channels[] = { group0.data(), group1.data() };
    meter.processPacked (zuvo::dsp::PackedBlock (channels, 2, 0, 7));

    ASSERT_EQ (meter.getRms().size(), 6u);
    const std::vector<float> rms { 1.0f, 0.5f, 0.0f, std::sqrt (4.0f / 7.0f), 0.25f, 0.25f };
    const std::vector<float> peak { 1.0f, 0.5f, 0.0f, 2.0f, 0.25f, 0.25f };
    for (std::size_t c = 0; c < 6; ++c)
    {
        EXPECT_NEAR (meter.getRms()[c], rms[c], 1e-6f) << c;
        EXPECT_FLOAT_EQ (meter.getPeak()[c], peak[c]) << c;
    }
}
