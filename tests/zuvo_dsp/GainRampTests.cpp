// Ramp lengths, the linear gain ramp and the all-wet mixer form.
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <vector>

using namespace zuvo;

TEST (RampTime, SamplesFromMilliseconds)
{
    // The length is rate x ms / 1000 in whole samples, but at least 1: 44100 x 0.5 / 1000 = 22.05
    // gives 22, while 48000 x 0.0104 / 1000 = 0.4992 gives 1, as do a zero rate and a zero time.
    const struct
    {
        float rate, ms;
        std::int32_t samples;
    } cases[] = { { 48000.0f, 10.0f, 480 }, { 44100.0f, 0.5f, 22 }, { 0.0f, 20.0f, 1 }, { 48000.0f, 0.0f, 1 }, { 48000.0f, 0.0104f, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (RampTime (c.rate, c.ms).getRampSamples(), c.samples) << c.rate << " " << c.ms;

    // The mixer truncates: 0.5 ms at 44.1 kHz is 22 samples, 10 ms at 48 kHz 480.
    Mixer mixer (0.5f);
    EXPECT_EQ (mixer.getRampLengthSamples(), 1u); // no sample rate yet
    mixer.prepare (44100.0, 64, 1);
    EXPECT_EQ (mixer.getRampLengthSamples(), 22u);
    mixer.setRampTime (10.0f);
    // The new ramp time survives the change of rate: 48000 x 10 / 1000 = 480.
    mixer.setSampleRate (48000.0f);
    EXPECT_EQ (mixer.getRampLengthSamples(), 480u);
}

TEST (GainRamp, RampsLinearlyThenHolds)
{
    GainRamp ramp (4, 1.0f);
    std::vector<float> x (6, 1.0f);
    float* p[] = { x.data() };
    // The step is (0 - 1) / 4 = -0.25. The first sample still gets the old gain, so the target is
    // reached on the fifth.
    ramp.setGain (0.0f);
    ramp.processInPlace (dsp::ChannelBlock (p, 1, 0, 6));
    EXPECT_EQ (x, (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f }));

    // Same gain again: constant, no ramp; a gain of 0 zeroes.
    std::fill (x.begin(), x.end(), 2.0f);
    ramp.processInPlace (dsp::ChannelBlock (p, 1, 0, 6));
    EXPECT_EQ (x, std::vector<float> (6, 0.0f));

    // A ramp across two blocks continues where it stopped.
    GainRamp split (8, 0.0f);
    split.setGain (1.0f);
    std::vector<float> a (4, 1.0f), b (6, 1.0f);
    float* pa[] = { a.data() };
    float* pb[] = { b.data() };
    split.processInPlace (dsp::ChannelBlock (pa, 1, 0, 4));
    split.processInPlace (dsp::ChannelBlock (pb, 1, 0, 6));
    EXPECT_EQ (a, (std::vector<float> { 0.0f, 0.125f, 0.25f, 0.375f }));
    EXPECT_EQ (b, (std::vector<float> { 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f }));
}

TEST (DryWetMixer, StartsAllWetAndMixesTheUndelayedDryCopy)
{
    DryWetMixer mixer;
    mixer.prepare (48000.0, 16, 1);
    EXPECT_EQ (mixer.getTargetWet(), 1.0f);
    // With dry at 1 and wet at 0, the smallest share of dry signal would lift the output above 0.
    std::vector<float> dry (16, 1.0f), wet (16, 0.0f);
    float* d[] = { dry.data() };
    float* w[] = { wet.data() };
    mixer.pushDrySamples (dsp::ChannelBlock (d, 1, 0, 16));
    mixer.mixWetSamples (dsp::ChannelBlock (w, 1, 0, 16));
    EXPECT_EQ (wet, std::vector<float> (16, 0.0f));

    std::uint64_t position = 0;
    std::vector<float> out (4, 0.0f);
    // The position is passed by reference and advanced by the sample count, from 0 to 4.
    mixer.mixChannel (dry.data(), out.data(), 4, position);
    EXPECT_EQ (position, 4u);
    EXPECT_EQ (out, std::vector<float> (4, 0.0f));
}
