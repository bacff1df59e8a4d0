/*
 * Tests level measurement and the smoothing of level values over successive calls. Signals with
 * known RMS and peak go through LevelMeter and the decibel helpers, mostly by way of Buffer, which
 * owns the samples and hands out ChannelBlock views of them. DataSmoother, PeakHold and
 * EnvelopeFollower keep state between calls, so their expected values depend on the calls made
 * before and the order of the lines matters.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace zuvo::dsp;

namespace
{
    struct Buffer
    {
        explicit Buffer (std::vector<std::vector<float>> content) : channels (std::move (content))
        {
            // The pointers are taken after the move, from the member that keeps the samples.
            // Resizing a channel later, or copying the Buffer, would leave pointers to other
            // storage.
            for (auto& c : channels)
                pointers.push_back (c.data());
        }

        // The length comes from the first channel, so the others must be at least as long. Without
        // channels it is 0 and channels[0] is not touched.
        ChannelBlock block() { return { pointers.data(), static_cast<std::uint32_t> (channels.size()), 0, channels.empty() ? 0 : channels[0].size() }; }

        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
    };

    std::vector<float> sine (std::size_t periods, std::size_t periodLength, float amplitude)
    {
        std::vector<float> v (periods * periodLength);
        // The modulo keeps the angle within one turn, so all periods are alike and the RMS is the
        // amplitude divided by the square root of 2. With 64 samples per period, index 16 lands on
        // the crest and the peak is really reached.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = amplitude * std::sin (2.0f * static_cast<float> (M_PI) * static_cast<float> (i % periodLength) / static_cast<float> (periodLength));
        return v;
    }

    struct CountingListener : LevelMeter::Listener
    {
        void levelsMeasured (LevelMeter&) override { ++calls; }
        int calls = 0;
    };
} // namespace

TEST (LevelMeter, RmsAndPeakOfTypicalBlocks)
{
    LevelMeter meter;
    meter.prepare (ProcessSpec (48000.0, 512, 4));

    // The sine has 4 x 64 = 256 samples, matching the other three channels.
    Buffer buffer ({ sine (4, 64, 1.0f), std::vector<float> (256, 0.5f), std::vector<float> (256, 0.0f), std::vector<float> (256) });
    for (std::size_t i = 0; i < 256; ++i)
        buffer.channels[3][i] = i % 2 == 0 ? 1.0f : -1.0f;
    buffer.channels[2][7] = 0.0f;

    CountingListener listener;
    meter.addListener (&listener);
    int callbacks = 0;
    // Listener and callback are separate routes, and one block must trigger each of them once.
    meter.onLevelsMeasured = [&] { ++callbacks; };

    meter.process (ProcessContextReadOnly<float> (buffer.block()));

    EXPECT_NEAR (meter.getRms()[0], 0.70710678f, 1e-5f); // full-scale sine over whole periods
    EXPECT_NEAR (meter.getPeak()[0], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (meter.getRms()[1], 0.5f); // half-scale DC
    EXPECT_FLOAT_EQ (meter.getPeak()[1], 0.5f);
    EXPECT_EQ (meter.getRms()[2], 0.0f); // silence
    EXPECT_EQ (meter.getPeak()[2], 0.0f);
    EXPECT_EQ (meter.getRms()[3], 1.0f); // full-scale square
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (callbacks, 1);

    // The larger magnitude is negative here, so a peak taken without the absolute value would be
    // 0.5 instead of 0.9.
    Buffer negativePeak ({ { -0.9f, 0.5f } });
    meter.process (ProcessContextReadOnly<float> (negativePeak.block()));
    EXPECT_FLOAT_EQ (meter.getPeak()[0], 0.9f);
    EXPECT_FLOAT_EQ (meter.getRms()[1], 0.5f) << "channels the block does not have keep their values";

    // The listener was declared after the meter and is destroyed before it; removing it first
    // keeps the meter from holding a pointer to a dead object.
    meter.removeListener (&listener);
}

TEST (LevelMeter, BypassedAndEmptyBlocksChangeNothingAndNotifyNobody)
{
    LevelMeter meter;
    meter.prepare (ProcessSpec (48000.0, 512, 1));
    CountingListener listener;
    meter.addListener (&listener);

    Buffer loud ({ std::vector<float> (8, 0.25f) });
    meter.process (ProcessContextReadOnly<float> (loud.block()));
    ASSERT_EQ (listener.calls, 1);

    Buffer quiet ({ std::vector<float> (8, 0.0f) });
    // The second argument marks the context as bypassed. Had the silence been measured, the RMS
    // would drop from 0.25 to 0.
    meter.process (ProcessContextReadOnly<float> (quiet.block(), true));
    auto empty = quiet.block();
    // A mean over zero samples would be 0 / 0, hence the NaN check below.
    empty.numSamples = 0;
    meter.process (ProcessContextReadOnly<float> (empty));

    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (meter.getRms()[0], 0.25f);
    EXPECT_FALSE (std::isnan (meter.getRms()[0]));

    meter.reset();
    EXPECT_EQ (meter.getRms()[0], 0.0f);
    EXPECT_EQ (meter.getPeak()[0], 0.0f);
    meter.removeListener (&listener);
}

TEST (LevelMeter, PackedLayoutSizesForTheRealChannelCount)
{
    LevelMeter meter;
    ProcessSpec plain (48000.0, 512, 2);
    meter.prepare (plain);
    EXPECT_EQ (meter.getRms().size(), 2u);

    ProcessSpec packed (48000.0, 512, 2);
    // In a packed layout the spec's 2 channels are groups of four lanes, and this extra value
    // carries the real count of 6. The packed buffers still hold whole groups, 2 x 4 = 8 floats,
    // and start on a 16-byte boundary.
    packed.setExtraValue (SIMDProcessSpecIds::scalarNumChannels, 6);
    meter.prepare (packed);
    EXPECT_EQ (meter.getRms().size(), 6u);
    EXPECT_EQ (meter.getPeak().size(), 6u);
    EXPECT_EQ (meter.getPackedBuffer (0).size(), 8u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (meter.getPackedBuffer (1).data()) % 16, 0u);
}

TEST (LevelUtilities, DecibelsAndBlockHelpers)
{
    Buffer silence ({ std::vector<float> (16, 0.0f) });
    float db[1] {};
    // Silence has no finite level in decibels, so the floor passed in is returned.
    peakLevelsDb (silence.block(), -100.0f, db);
    EXPECT_EQ (db[0], -100.0f);
    rmsLevelsDb (silence.block(), -100.0f, db);
    EXPECT_EQ (db[0], -100.0f);

    Buffer square ({ { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f } });
    peakLevelsDb (square.block(), -100.0f, db);
    EXPECT_EQ (db[0], 0.0f);
    EXPECT_EQ (rms (square.channels[0].data(), 5), 1.0f);
    EXPECT_EQ (averageRmsDb (square.block(), -100.0f), 0.0f);
    // A block without channels has nothing to average, and the result is NaN rather than 0.
    EXPECT_TRUE (std::isnan (averageRms (ChannelBlock {})));

    EXPECT_EQ (powerToDb (1.0f), 0.0f);
    // 10 log10 of the smallest normal float, about 1.18e-38, is -379.3, so zero power gives a
    // finite level instead of minus infinity.
    EXPECT_NEAR (powerToDb (0.0f), -379.3f, 0.1f);
    float power[] = { -10.0f };
    dbToPower (power, 1);
    EXPECT_NEAR (power[0], 0.1f, 1e-7f);

    Buffer a ({ { 1, 2, 3, 4, 5 } });
    Buffer tail ({ { 8, 9 } });
    // The first two samples drop out, 3, 4, 5 move to the front and the tail fills the end.
    shiftLeftAndAppend (a.block(), tail.block(), 2);
    EXPECT_EQ (a.channels[0], (std::vector<float> { 3, 4, 5, 8, 9 }));
    Buffer same ({ { 3, 4, 5, 8, 9 } });
    EXPECT_TRUE (blocksEqual (a.block(), same.block()));
    same.channels[0][4] = 0.0f;
    EXPECT_FALSE (blocksEqual (a.block(), same.block()));

    juce::AudioBuffer<float> buffer (2, 10);
    const auto last = lastSamples (buffer, 4);
    EXPECT_EQ (last.startSample, 6u);
    // The count comes before the end position: 3 samples ending at 5 start at 2.
    EXPECT_EQ (samplesEndingAt (buffer, 3, 5).startSample, 2u);
    EXPECT_EQ (firstSamples (buffer, 4).numSamples, 4u);
}

TEST (DataSmoother, RiseFallAndDecaySteps)
{
    // Rising uses the first coefficient, falling the second: 0 + 0.95 x (1 - 0) = 0.95, then 0.95
    // + 0.15 x (-1 - 0.95) = 0.6575.
    zuvo::DataSmoother smoother (0.95f, 0.15f, -100.0f, 30.0f);
    smoother.reset (1, 0.0f);
    smoother.processValue (1.0f);
    EXPECT_FLOAT_EQ (smoother.getOutputs()[0], 0.95f);
    smoother.processValue (-1.0f);
    EXPECT_FLOAT_EQ (smoother.getOutputs()[0], 0.6575f);

    zuvo::DataSmoother follower (1.0f, 0.5f, -100.0f, 3.0f);
    follower.reset (1, 0.0f);
    follower.processValue (1.0f);
    EXPECT_EQ (follower.getOutputs()[0], 1.0f);
    follower.processValue (0.0f);
    EXPECT_EQ (follower.getOutputs()[0], 0.5f);

    // Decay moves the outputs toward the limit by the step, then smooths toward the result.
    zuvo::DataSmoother decaying (1.0f, 1.0f, -100.0f, 3.0f);
    decaying.process (std::vector<float> { -10.0f, -99.0f, -100.0f });
    decaying.process (std::vector<float> {}, false); // a new size re-initialises (to nothing)
    decaying.process (std::vector<float> { -10.0f, -99.0f, -100.0f });
    // With decay on, the zeros in the input are not followed. -10 falls by 3 to -13, -99 would
    // reach -102 and stops at the limit of -100, and -100 stays.
    decaying.process (std::vector<float> { 0.0f, 0.0f, 0.0f }, true);
    EXPECT_EQ (decaying.getOutputs(), (std::vector<float> { -13.0f, -100.0f, -100.0f }));

    // Here the limit lies above the values and the step is negative, so decay moves upward: -10 -
    // (-3) = -7. Following the input instead would give 0.
    zuvo::DataSmoother inverted (1.0f, 1.0f, 0.0f, -3.0f);
    EXPECT_TRUE (inverted.isInverted());
    inverted.processValue (-10.0f);
    inverted.processValue (0.0f, true);
    EXPECT_EQ (inverted.getOutputs()[0], -7.0f);
}

TEST (DataSmoother, ANewInputSizeReinitialises)
{
    zuvo::DataSmoother smoother (0.1f, 0.1f, -100.0f, 3.0f);
    smoother.process (std::vector<float> (12, 5.0f));
    std::vector<float> six { 2.0f, 8.0f, 2.0f, 2.0f, 2.0f, 2.0f };
    // All outputs are first set to 2, the first new value, and the same call then smooths: 2 + 0.1
    // x (8 - 2) = 2.6. Nothing remains of the earlier 5s.
    smoother.process (six);
    ASSERT_EQ (smoother.getOutputs().size(), 6u);
    EXPECT_EQ (smoother.getOutputs()[0], 2.0f) << "seeded with the first new value";
    EXPECT_FLOAT_EQ (smoother.getOutputs()[1], 2.6f);
}

TEST (PeakHold, HoldsForItsLengthAndDecayReleasesAtOnce)
{
    zuvo::PeakHold hold (1.0f, 0.5f, -100.0f, 3.0f, 100);
    hold.reset (1, 0.0f);
    hold.processValue (1.0f); // rises: the hold starts
    // The rise counts as the start of the hold, so 99 further calls stay frozen and the hundredth
    // falls by half, to 0.5.
    for (int call = 1; call < 100; ++call)
    {
        hold.processValue (0.0f);
        ASSERT_EQ (hold.getOutputs()[0], 1.0f) << "call " << call;
    }
    hold.processValue (0.0f); // the counter reaches 0: falling is allowed again
    EXPECT_EQ (hold.getOutputs()[0], 0.5f);

    // Rising from 0.5 to 2 starts a new hold, which is why the next 0 has no effect.
    hold.processValue (2.0f);
    hold.processValue (0.0f);
    EXPECT_EQ (hold.getOutputs()[0], 2.0f);
    hold.processValue (0.0f, true); // decay lifts the hold at once
    EXPECT_LT (hold.getOutputs()[0], 2.0f);

    // A hold of no calls does not freeze the outputs.
    zuvo::PeakHold noHold (1.0f, 0.5f, -100.0f, 3.0f, 0);
    noHold.processValue (1.0f);
    noHold.processValue (0.0f);
    EXPECT_EQ (noHold.getOutputs()[0], 0.5f);
}

TEST (EnvelopeFollower, CoefficientsAndInstantTimes)
{
    // Times of 0 make the envelope equal to the rectified input at once, both upward and downward.
    EnvelopeFollower follower (48000.0f, 0.0f, 0.0f);
    EXPECT_EQ (follower.processSample (-0.5f), 0.5f);
    EXPECT_EQ (follower.processSample (0.25f), 0.25f);

    // Times are in seconds: 0.01 x 48000 = 480 samples for the attack.
    follower.setTimes (0.01f, 0.1f);
    EXPECT_FLOAT_EQ (follower.getAttackCoefficient(), std::exp (-1.0f / 480.0f));
    const float input[] = { 1.0f, 1.0f, 0.0f };
    // The envelope starts from the 0.25 left above, rises over two samples and falls on the third,
    // so the maximum lies above the final value.
    const float largest = follower.processBlockReturningMax (input, 3);
    EXPECT_GT (largest, 0.25f);
    EXPECT_LT (follower.getEnvelope(), largest);
    // An empty block returns 0, not the current envelope.
    EXPECT_EQ (follower.processBlockReturningMax (input, 0), 0.0f);
}
