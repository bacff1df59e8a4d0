// Oversampling stage records and the true-peak helpers.
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <vector>

using namespace zuvo::dsp;

TEST (OversamplingStage, ParametersAndBuiltRecords)
{
    // Fields are in the order width up, stopband up, width down, stopband down. Stage 0 has the
    // narrowest transitions and the deepest stopbands.
    const struct
    {
        int n;
        OversamplingStageParameters expected;
    } cases[] = { { 0, { 0.05f, -90.0f, 0.06f, -75.0f } }, { 1, { 0.1f, -80.0f, 0.12f, -65.0f } }, { 2, { 0.1f, -70.0f, 0.12f, -55.0f } } };
    std::vector<OversamplingStageRecord<float>> stages;
    std::uint64_t block = 64;
    for (const auto& c : cases)
    {
        const auto p = OversamplingStageParameters::forStage (c.n);
        EXPECT_EQ (p.transitionWidthUp, c.expected.transitionWidthUp);
        EXPECT_EQ (p.stopbandDbUp, c.expected.stopbandDbUp);
        EXPECT_EQ (p.transitionWidthDown, c.expected.transitionWidthDown);
        EXPECT_EQ (p.stopbandDbDown, c.expected.stopbandDbDown);
        // The reference points into the vector, so it is used only until the next append, which
        // may move the records.
        auto& stage = appendOversamplingStage (stages, 2u, block, p);
        // Each stage doubles the rate, so its buffer holds twice its input block. That length is
        // the next stage's input: 64, then 128, then 256.
        EXPECT_EQ (stage.buffer.getNumSamples(), 2 * block);
        EXPECT_EQ (stage.stateUp.getNumSamples(), stage.coefficientsUp->getFilterOrder() + 1);
        // The division is by integers: a filter of 51 taps would need 51 / 4 + 1 = 13 samples
        // here.
        EXPECT_EQ (stage.stateDown2.getNumSamples(), (stage.coefficientsDown->getFilterOrder() + 1) / 4 + 1);
        EXPECT_EQ (stage.position, (std::vector<std::int64_t> { 0, 0 }));
        block *= 2;
    }
    // Steeper first stage: more taps than the later ones; records survive the list growing.
    EXPECT_GT (stages[0].coefficientsUp->getFilterOrder(), stages[1].coefficientsUp->getFilterOrder());
    // Rebuilding replaces an existing record in place. Stage 1 takes the new channel count and
    // stage 0's parameters, so its filter order must now equal stage 0's.
    buildOversamplingStageAt (stages, 1, 4u, 16u, OversamplingStageParameters::forStage (0));
    EXPECT_EQ (stages[1].buffer.getNumChannels(), 4u);
    EXPECT_EQ (stages[1].coefficientsUp->getFilterOrder(), stages[0].coefficientsUp->getFilterOrder());
}

TEST (TruePeak, ChannelsLanesAndCeilings)
{
    std::vector<float> silent (32, 0.0f), full (32, 0.0f);
    // The largest magnitude is negative, so a peak taken from signed values would report 0.5
    // instead.
    full[5] = -1.0f;
    full[9] = 0.5f;
    float* p[] = { silent.data(), full.data() };
    float peaks[2];
    truePeakOfChannels (ChannelBlock (p, 2, 0, 32), peaks);
    EXPECT_EQ (peaks[0], 0.0f);
    EXPECT_FLOAT_EQ (peaks[1], 1.01157f);
    EXPECT_EQ (full[5], 1.0f); // magnitudes in place

    FloatLanes packed[2];
    // Value i goes to lane i % 4 of vector i / 4, so lane 0 holds -4 and 0, and unpacking must
    // restore the order -4 to 3.
    for (std::size_t i = 0; i < 8; ++i)
        packed[i / 4].set (i % 4, static_cast<float> (i) - 4.0f);
    float out[8];
    unpackLanes (packed, out, 8);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], static_cast<float> (i) - 4.0f);

    FloatLanes* groups[] = { packed };
    FloatLanes lanePeaks;
    // One group of two vectors is measured lane by lane, with each lane treated as a channel of
    // its own.
    truePeakOfPacked (PackedBlock (groups, 1, 0, 2), &lanePeaks);
    EXPECT_FLOAT_EQ (lanePeaks.get (0), 4.0f * 1.01157f); // |-4| over {-4, 0}

    std::vector<float> loud { 2.0f, -1.0f };
    // The gain is ceiling / peak = 1 / 2, applied to both samples. The second call passes a peak
    // of 0.9, under the ceiling, and must not turn the signal up.
    applyCeiling (loud.data(), 2, 2.0f, 1.0f);
    EXPECT_EQ (loud, (std::vector<float> { 1.0f, -0.5f }));
    applyCeiling (loud.data(), 2, 0.9f, 1.0f);
    EXPECT_EQ (loud, (std::vector<float> { 1.0f, -0.5f }));

    FloatLanes lanes = FloatLanes::expand (2.0f);
    FloatLanes* one[] = { &lanes };
    FloatLanes lanePeak = FloatLanes::expand (0.5f);
    lanePeak.set (2, 4.0f);
    // The peak passed in decides, not the samples: lane 2 is scaled by 1 / 4 to 0.5, while lane 0
    // keeps its 2.0 because its stated peak is 0.5.
    applyCeilingPacked (PackedBlock (one, 1, 0, 1), lanePeak, 1.0f);
    EXPECT_EQ (lanes.get (0), 2.0f);
    EXPECT_EQ (lanes.get (2), 0.5f);
}
