/*
 * Runs short blocks of known samples through a dry/wet mixer, a bypass mixer, a mid/side gain and
 * an RMS meter, and compares the results with values worked out by hand. A ChannelBlock here views
 * channel pointers with a start sample and a length, so the vectors behind it must outlive it and
 * results are read back from them. The mixers write their result over the wet block. Ramps and
 * target changes move on with the blocks processed, so the order and length of the calls decide
 * the expected numbers.
 */
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zuvo::dsp::ChannelBlock;
using zuvo::dsp::ProcessSpec;

TEST (Mixer, RampLengthFollowsTheSampleRateAndClampsARunningFade)
{
    struct Case { float milliseconds; double sampleRate; std::uint64_t samples; };
    // The expected length is milliseconds * sampleRate / 1000 with a floor of one sample: 20 ms at
    // 44100 Hz gives 882, while a zero time or a zero rate gives 1 instead of 0.
    const Case cases[] = { { 10.0f, 48000.0, 480 }, { 0.0f, 48000.0, 1 }, { 10.0f, 0.0, 1 }, { 20.0f, 44100.0, 882 } };
    for (const auto& c : cases)
    {
        zuvo::Mixer mixer (c.milliseconds);
        mixer.prepare (ProcessSpec (c.sampleRate, 512, 2));
        EXPECT_EQ (mixer.getRampLengthSamples(), c.samples) << c.milliseconds << " ms at " << c.sampleRate;
    }

    EXPECT_EQ (zuvo::Mixer (10.0f).getRampLengthSamples(), 1u) << "before any prepare";

    // A fade 300 samples into 480, prepared again at 22050 Hz (220 samples), sits at its end.
    zuvo::Mixer mixer (10.0f);
    mixer.prepare (ProcessSpec (48000.0, 512, 1));
    std::vector<float> dry (480, 0.0f), wet (480, 1.0f);
    float* d[] = { dry.data() };
    float* w[] = { wet.data() };
    mixer.setWet (1.0f);
    // The first ramp (from dry to dry) has to finish before a block end starts the fade.
    mixer.mix (ChannelBlock (d, 1, 0, 480), ChannelBlock (w, 1, 0, 480));
    // The fade toward wet began at the end of the previous block, so this call leaves it at 300 of
    // 480.
    mixer.mix (ChannelBlock (d, 1, 0, 300), ChannelBlock (w, 1, 0, 300));
    ASSERT_EQ (mixer.getRampPosition(), 300u);
    // 10 ms at 22050 Hz is 220.5 samples, which comes out as 220. Position 300 would lie past that
    // end, so it is pulled back to 220, where the wet amount is already at its target of 1.
    mixer.prepare (ProcessSpec (22050.0, 512, 1));
    EXPECT_EQ (mixer.getRampLengthSamples(), 220u);
    EXPECT_EQ (mixer.getRampPosition(), 220u);
    EXPECT_FLOAT_EQ (mixer.getCurrentWet(), 1.0f);
}

TEST (Mixer, CrossFadesLinearlyFromDryToWet)
{
    zuvo::Mixer mixer (1.0f);
    mixer.prepare (ProcessSpec (8000.0, 64, 2)); // 8 samples
    // With dry at 1 and -1 and wet at 0, an output sample is the dry gain itself, and its sign
    // tells the two channels apart.
    std::vector<float> dryL (16, 1.0f), dryR (16, -1.0f), wetL (16, 0.0f), wetR (16, 0.0f);
    float* dry[] = { dryL.data(), dryR.data() };
    float* wet[] = { wetL.data(), wetR.data() };

    mixer.setWet (1.0f);
    // These two calls use up the 8-sample first ramp. The new target is taken up at the end of the
    // second block, so the fade starts with the next call.
    mixer.mix (ChannelBlock (dry, 2, 0, 4), ChannelBlock (wet, 2, 0, 4));
    mixer.mix (ChannelBlock (dry, 2, 4, 4), ChannelBlock (wet, 2, 4, 4));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (wetL[i], 1.0f) << "all dry until a block ends after the first ramp";

    // The earlier calls left the dry signal in these buffers. They must be zero again, or the fade
    // would run between two equal signals and could not be seen.
    std::fill (wetL.begin(), wetL.end(), 0.0f);
    std::fill (wetR.begin(), wetR.end(), 0.0f);
    mixer.mix (ChannelBlock (dry, 2, 0, 5), ChannelBlock (wet, 2, 0, 5)); // the fade spans two blocks
    // The ramp goes on where the last block left it: sample 4 has a dry gain of 0.5, and sample 5,
    // the first of this block, has 0.375.
    mixer.mix (ChannelBlock (dry, 2, 5, 11), ChannelBlock (wet, 2, 5, 11));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (wetL[i], 1.0f - static_cast<float> (i) / 8.0f) << i;
        EXPECT_FLOAT_EQ (wetR[i], -(1.0f - static_cast<float> (i) / 8.0f)) << i;
    }
    EXPECT_FLOAT_EQ (wetL[8], 0.0f) << "all wet after the ramp";

    // Bypass ramps back toward dry.
    zuvo::BypassMixer bypass (64, 1.0f);
    bypass.prepare (ProcessSpec (8000.0, 16, 1));
    std::vector<float> in (16, 0.5f), processed (16, 0.0f);
    float* input[] = { in.data() };
    float* output[] = { processed.data() };
    bypass.setBypassed (false);
    // The dry block is pushed before the wet one is mixed, because the mixer blends the wet block
    // with the dry samples it was handed.
    bypass.pushDrySamples (ChannelBlock (input, 1, 0, 16));
    bypass.mixWetSamples (ChannelBlock (output, 1, 0, 16));
    EXPECT_FLOAT_EQ (processed[15], 0.5f) << "starts dry";
    // One block leaves room for the fade and the next comes after it, so the last sample checked
    // below is past the ramp.
    for (int block = 0; block < 2; ++block)
    {
        // Mixing overwrote this buffer with dry signal, so the wet input is set back to 0. A final
        // 0.5 would then mean dry and 0 means wet.
        std::fill (processed.begin(), processed.end(), 0.0f);
        bypass.pushDrySamples (ChannelBlock (input, 1, 0, 16));
        bypass.mixWetSamples (ChannelBlock (output, 1, 0, 16));
    }
    EXPECT_FLOAT_EQ (processed[15], 0.0f) << "then wet";
}

TEST (Mixer, BypassMixerDelaysItsDryCopy)
{
    zuvo::BypassMixer bypass (64, 0.0f);
    // The delay is set before prepare and has to survive it.
    bypass.setDryDelay (3.0f);
    bypass.prepare (ProcessSpec (48000.0, 8, 1));
    std::vector<float> in { 1, 2, 3, 4, 5, 6, 7, 8 }, wet (8, 0.0f);
    float* input[] = { in.data() };
    float* output[] = { wet.data() };
    bypass.pushDrySamples (ChannelBlock (input, 1, 0, 8));
    bypass.mixWetSamples (ChannelBlock (output, 1, 0, 8)); // wet amount 0: the delayed dry signal
    // Input sample n appears at n + 3. The three leading zeros are the delay line's starting
    // content, and 6, 7 and 8 do not come out within this block.
    EXPECT_EQ (wet, (std::vector<float> { 0, 0, 0, 1, 2, 3, 4, 5 }));
}

TEST (MidSideGain, GainsActOnMidAndSide)
{
    // The expected values follow left = (mid * (L + R) + side * (L - R)) / 2, with a minus before
    // the side term for the right. For gains 2 and 1 that is (2 + 0.5) / 2 = 1.25 and (2 - 0.5) /
    // 2 = 0.75.
    struct Case { float mid, side; float expectedLeft, expectedRight; };
    // L = 0.75, R = 0.25: mid = 1, side = 0.5.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.75f, 0.25f },
        { 1.0f, 0.0f, 0.5f, 0.5f },   // both (L + R) / 2
        { 0.0f, 1.0f, 0.25f, -0.25f }, // (L - R) / 2 and its negative
        { 2.0f, 1.0f, 1.25f, 0.75f },
    };

    for (const auto& c : cases)
    {
        zuvo::dsp::MidSideGain gain;
        gain.setGains (c.mid, c.side);
        gain.prepare (ProcessSpec (48000.0, 64, 2)); // preparing jumps to the targets
        std::vector<float> left (150, 0.75f), right (150, 0.25f); // longer than prepared
        float* channels[] = { left.data(), right.data() };
        const ChannelBlock block (channels, 2, 0, 150);
        gain.process (block, block);
        // Indices 63 and 64 lie on either side of the prepared block size of 64, and 149 is the
        // last sample of the longer block.
        for (std::size_t i : { 0u, 63u, 64u, 149u })
        {
            EXPECT_FLOAT_EQ (left[i], c.expectedLeft) << c.mid << "/" << c.side << " at " << i;
            EXPECT_FLOAT_EQ (right[i], c.expectedRight) << c.mid << "/" << c.side << " at " << i;
        }
    }
}

TEST (MidSideGain, GainChangesRampOverFiftyMilliseconds)
{
    zuvo::dsp::MidSideGainProcessor processor;
    processor.prepare (ProcessSpec (48000.0, 2400, 2));
    // The order matters: gains set after prepare ramp to their targets, whereas the previous test
    // sets them first and gets a jump.
    processor.setGains (1.0f, 0.0f);

    juce::AudioBuffer<float> buffer (2, 2400);
    for (int i = 0; i < 2400; ++i)
    {
        // Left 1 and right -1 have no mid part, so the left output equals the current side gain.
        buffer.setSample (0, i, 1.0f);
        buffer.setSample (1, i, -1.0f); // all side
    }
    juce::dsp::AudioBlock<float> block (buffer);
    processor.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1e-3f) << "the ramp starts at the old gain";
    // One step of the ramp is 1/2400, about 0.0004, so the tolerance of 0.001 absorbs an offset of
    // one sample in where the ramp is counted from.
    EXPECT_NEAR (buffer.getSample (0, 1199), 0.5f, 1e-3f) << "halfway";
    EXPECT_NEAR (buffer.getSample (0, 2399), 0.0f, 1e-3f) << "2400 samples later the side is gone";

    // Separate input and output blocks; a mono block is left alone.
    juce::AudioBuffer<float> input (2, 16), output (2, 16), mono (1, 16);
    input.clear();
    input.setSample (0, 0, 1.0f);
    output.clear();
    mono.clear();
    mono.setSample (0, 3, 0.5f);
    juce::dsp::AudioBlock<float> in (input), out (output), monoBlock (mono);
    // The gains are still mid 1 and side 0 from the finished ramp, so an input of 1 on the left
    // and 0 on the right gives (1 + 0) / 2 on both outputs.
    processor.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
    EXPECT_FLOAT_EQ (output.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (output.getSample (1, 0), 0.5f);
    processor.process (juce::dsp::ProcessContextReplacing<float> (monoBlock));
    EXPECT_FLOAT_EQ (mono.getSample (0, 3), 0.5f);
}

TEST (ChannelRmsMeter, MeasuresEveryChannelAndTheirMean)
{
    struct Listener : zuvo::dsp::ChannelRmsMeter::Listener
    {
        void rmsMeasured (const zuvo::dsp::ChannelRmsMeter& m) override { mean = m.getMeanLevel(); }
        // An RMS mean cannot be negative, so -1 still standing here would show that the callback
        // did not run.
        float mean = -1.0f;
    } listener;

    zuvo::dsp::ChannelRmsMeter meter;
    meter.prepare (ProcessSpec (48000.0, 4800, 2));
    meter.addListener (&listener);
    std::vector<float> sine (4800), silence (4800, 0.0f);
    // At 48000 Hz a 1000 Hz sine has 48 samples per period, so 4800 samples hold 100 whole periods
    // and the RMS is 1 / sqrt(2), with no error from a cut period.
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * static_cast<float> (i) / 48000.0f);
    float* channels[] = { sine.data(), silence.data() };
    meter.process (ChannelBlock (channels, 2, 0, 4800));
    EXPECT_NEAR (meter.getLevels()[0], 0.7071f, 1e-3f);
    EXPECT_FLOAT_EQ (meter.getLevels()[1], 0.0f);
    // The mean is taken over the channel levels, (0.7071 + 0) / 2 = 0.3536. An RMS over the
    // samples of both channels together would be 0.5.
    EXPECT_NEAR (listener.mean, 0.3536f, 1e-3f);
    meter.removeListener (&listener);
}
