// The loudness meter's own behaviour: floors, channel weighting, block delivery and reset.
// (Agreement with an independent implementation is in tests/zuvo_dsp_loudness.)
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zuvo::dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr std::uint64_t blockLength = 4800;

// Every loudness, peak and peak-to-loudness number that the meter reports also goes into values,
// so one loop can scan the whole output for NaN. The separate vectors keep the order of arrival
// for tests that look at single 100 ms blocks.
struct Recorder : EBULoudnessMeter::Listener
{
    std::vector<float> momentary, shortTerm, momentaryPeaks, values;
    int resets = 0;
    void momentaryLoudnessChanged (EBULoudnessMeter&, float v) override { momentary.push_back (v); values.push_back (v); }
    void shortTermLoudnessChanged (EBULoudnessMeter&, float v) override { shortTerm.push_back (v); values.push_back (v); }
    void momentaryPeakChanged (EBULoudnessMeter&, float v) override { momentaryPeaks.push_back (v); values.push_back (v); }
    void shortTermPeakChanged (EBULoudnessMeter&, float v) override { values.push_back (v); }
    void momentaryPeakToLoudnessChanged (EBULoudnessMeter&, float v) override { values.push_back (v); }
    void shortTermPeakToLoudnessChanged (EBULoudnessMeter&, float v) override { values.push_back (v); }
    void loudnessResultsChanged (EBULoudnessMeter&, const LoudnessResults& r) override
    {
        values.push_back (r.integratedLoudness);
        values.push_back (r.loudnessRange);
    }
    void measurementReset (EBULoudnessMeter&) override { ++resets; }
};

// Holds one running meter with its recorder attached. The sample clock carries on from one feed to
// the next, so two feeds with the same generator join without a phase jump, and a test can stop
// between them to look at values or request a reset.
struct MeterFixture
{
    explicit MeterFixture (const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo(), bool withLayout = true,
                           std::uint32_t maximumBlock = 4096)
        : channels (static_cast<std::size_t> (layout.size()))
    {
        ProcessSpec spec (rate, maximumBlock, static_cast<std::uint32_t> (layout.size()));
        // With withLayout false the spec carries a channel count but no layout, which is the case
        // where the meter has nothing to weight the channels by.
        if (withLayout)
            EBULoudnessMeter::setChannelLayout (layout, spec);
        meter.prepare (spec);
        meter.addListener (&recorder);
        meter.startMeasurement();
    }

    /** Seconds of the generator's output in every channel, in host blocks of `hostBlock`. */
    template <typename Generator>
    void feed (double seconds, Generator&& generator, std::uint64_t hostBlock = 1000)
    {
        // Rounding to the nearest sample keeps a product that lands just below a whole number from
        // losing one: 0.35 s must give exactly 16800 samples for the block counts to come out.
        const auto n = static_cast<std::uint64_t> (std::llround (seconds * rate));
        for (auto& c : channels)
            c.resize (n);
        // i restarts at 0 for each feed and indexes the buffers, while clock runs on and is what
        // the generator sees. The buffers are overwritten each time, so afterwards channels holds
        // the last feed only.
        for (std::uint64_t i = 0; i < n; ++i, ++clock)
            for (std::size_t c = 0; c < channels.size(); ++c)
                channels[c][i] = generator (clock, c);
        // The pointers are collected after the resize above, which may move the samples to new
        // memory.
        std::vector<float*> pointers;
        for (auto& c : channels)
            pointers.push_back (c.data());
        // The last host block is cut to what is left: 2400 samples in blocks of 1000 arrive as
        // 1000, 1000 and 400.
        for (std::uint64_t start = 0; start < n; start += hostBlock)
            meter.process (ChannelBlock (pointers.data(), static_cast<std::uint32_t> (pointers.size()), start, std::min (hostBlock, n - start)));
    }

    std::vector<std::vector<float>> channels;
    std::uint64_t clock = 0;
    EBULoudnessMeter meter;
    Recorder recorder;
};

// The phase is worked out in double from the sample index, so no error builds up over a minute of
// signal. 997 shares no factor with 48000, so the samples repeat only after a full second and come
// very close to the true peak.
float sine (std::uint64_t i, double amplitude = 0.1)
{
    return static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * 997.0 * static_cast<double> (i) / rate));
}
} // namespace

// Each case gets a fresh meter and runs for 4 s, longer than the 3 s short-term window, so the
// floors are read with every window filled by the tested input.
TEST (LoudnessMeter, SilenceAndNonFiniteInputGiveTheFloorsNeverNaN)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float (*sample) (std::uint64_t);
    } cases[] = {
        { "silence", [] (std::uint64_t) { return 0.0f; } },
        { "NaN", [] (std::uint64_t) { return nan; } },
        { "+inf", [] (std::uint64_t) { return inf; } },
        { "-inf", [] (std::uint64_t) { return -inf; } },
        { "NaN and inf alternating", [] (std::uint64_t i) { return i % 2 ? nan : -inf; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFixture f;
        f.feed (4.0, [&] (std::uint64_t i, std::size_t) { return c.sample (i); });
        // Without this the NaN scan below would pass on an empty list if no callback had come.
        ASSERT_FALSE (f.recorder.values.empty());
        for (const auto v : f.recorder.values)
            ASSERT_FALSE (std::isnan (v));
        EXPECT_EQ (f.meter.getMomentaryLoudness(), -200.0f);
        EXPECT_EQ (f.meter.getShortTermLoudness(), -200.0f);
        EXPECT_EQ (f.meter.getMomentaryPeak(), -200.0f);
        EXPECT_EQ (f.meter.getShortTermPeak(), -200.0f);
        EXPECT_EQ (f.meter.getLatestResults().integratedLoudness, -200.0f);
        EXPECT_EQ (f.meter.getLatestResults().loudnessRange, 0.0f);
    }
}

TEST (LoudnessMeter, ABurstOfNaNDoesNotPoisonTheFilters)
{
    MeterFixture clean, burst;
    // The flag is captured by value because the inner lambda outlives the outer call. The burst
    // covers samples 20001 to 20099, about 0.42 s into the signal.
    const auto generator = [] (bool withBurst) {
        return [withBurst] (std::uint64_t i, std::size_t) {
            return withBurst && i > 20000 && i < 20100 ? std::numeric_limits<float>::quiet_NaN() : sine (i);
        };
    };
    clean.feed (3.0, generator (false));
    burst.feed (3.0, generator (true));
    // The comparison is made at 4 s, when the 400 ms window has long left the burst behind. A NaN
    // kept in a recursive filter's state would still be there, and EXPECT_NEAR fails on NaN.
    clean.feed (1.0, [] (std::uint64_t i, std::size_t) { return sine (i); });
    burst.feed (1.0, [] (std::uint64_t i, std::size_t) { return sine (i); });
    EXPECT_NEAR (burst.meter.getMomentaryLoudness(), clean.meter.getMomentaryLoudness(), 0.01f);
}

TEST (LoudnessMeter, ChannelTypesDecideWeightsAndPeakMask)
{
    const struct
    {
        const char* name;
        juce::AudioChannelSet layout;
        // The weights and the mask are listed in the layout's channel order, so index 3 of 5.1 is
        // the LFE. It has weight 0 and is left out of the peak as well.
        bool withLayout;
        std::vector<float> weights;
        std::vector<bool> metered;
    } cases[] = {
        { "mono", juce::AudioChannelSet::mono(), true, { 1.0f }, { true } },
        { "stereo", juce::AudioChannelSet::stereo(), true, { 1.0f, 1.0f }, { true, true } },
        { "5.1: LFE out, surrounds 1.41", juce::AudioChannelSet::create5point1(), true,
          { 1.0f, 1.0f, 1.0f, 0.0f, 1.41f, 1.41f }, { true, true, true, false, true, true } },
        { "no layout: nothing measured", juce::AudioChannelSet::stereo(), false, { 0.0f, 0.0f }, { false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFixture f (c.layout, c.withLayout);
        // The vectors are compared whole, so a wrong number of weights fails as well as a wrong
        // value.
        EXPECT_EQ (f.meter.getLoudnessProcessor().getChannelWeights(), c.weights);
        for (std::uint32_t ch = 0; ch < c.metered.size(); ++ch)
            EXPECT_EQ (f.meter.getPeakProcessor().isChannelMetered (ch), c.metered[ch]) << ch;
    }

    // A sine that would measure well above the floor still reads -200 when no channel has a type,
    // for the peak as for the loudness.
    MeterFixture unlaid (juce::AudioChannelSet::stereo(), false);
    unlaid.feed (1.0, [] (std::uint64_t i, std::size_t) { return sine (i); });
    EXPECT_EQ (unlaid.meter.getMomentaryLoudness(), -200.0f);
    EXPECT_EQ (unlaid.meter.getMomentaryPeak(), -200.0f);
}

TEST (LoudnessMeter, ValuesComeOncePerCompleted100msBlockAndStartFromSilence)
{
    // One host block of 3.5 blocks, then half a block: 3 values, then the 4th.
    MeterFixture f (juce::AudioChannelSet::mono(), true, 20000);
    const auto constant = [] (std::uint64_t i, std::size_t) { return sine (i, 0.5); };
    // 16800 samples hold three blocks of 4800 and leave 2400 over. The meter has to keep that
    // remainder, because the next 2400 samples complete the fourth block.
    f.feed (0.35, constant, 16800);
    EXPECT_EQ (f.recorder.momentary.size(), 3u);
    EXPECT_EQ (f.recorder.shortTerm.size(), 3u);
    f.feed (0.05, constant, 2400);
    // This has to stop the test on failure, since the fourth value is indexed below.
    ASSERT_EQ (f.recorder.momentary.size(), 4u);

    // The 400 ms window counts the blocks not yet seen as silence: -6.02, -3.01, -1.25, 0 dB of
    // the steady value. The peak sees them as -200, so it is the steady peak at once.
    const float steady = f.recorder.momentary[3];
    // With k of the 4 blocks filled the power is k/4 of the steady one: 10 log10(1/4) = -6.02 dB
    // and 10 log10(3/4) = -1.25 dB.
    const float expected[] = { -6.0206f, -3.0103f, -1.2494f, 0.0f };
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (f.recorder.momentary[k] - steady, expected[k], 0.01f) << k;
        EXPECT_NEAR (f.recorder.momentaryPeaks[k], 20.0f * std::log10 (0.5f), 0.01f) << k;
    }
    // 30 blocks in the 3 s window: the 4th short-term value is 4/30 of the power.
    EXPECT_NEAR (f.recorder.shortTerm[3] - steady, 10.0f * std::log10 (4.0f / 30.0f), 0.01f);
}

TEST (LoudnessMeter, ResetWhileMeasuringStartsAfreshAndKeepsMeasuring)
{
    MeterFixture f;
    f.feed (5.0, [] (std::uint64_t i, std::size_t) { return sine (i, 0.5); });
    const float loud = f.meter.getLatestResults().integratedLoudness;
    ASSERT_GT (loud, -30.0f);

    f.meter.requestReset();
    // A tenth of the amplitude is 20 dB less. Had the loud 5 s survived the reset, they would
    // dominate the integrated value and it would stay far above loud - 20.
    f.feed (5.0, [] (std::uint64_t i, std::size_t) { return sine (i, 0.05); });
    EXPECT_EQ (f.recorder.resets, 1);
    EXPECT_TRUE (f.meter.isMeasuring());
    EXPECT_NEAR (f.meter.getLatestResults().integratedLoudness, loud - 20.0f, 0.1f);
    // The tolerance leaves room for one 100 ms block that is not counted around the reset.
    EXPECT_NEAR (f.meter.getLatestResults().measuredSeconds, 5.0f, 0.101f);

    // Stopped: values flow on, the summary stays.
    const auto frozen = f.meter.stopMeasurement();
    f.feed (2.0, [] (std::uint64_t i, std::size_t) { return sine (i, 0.5); });
    EXPECT_EQ (f.meter.getLatestResults().integratedLoudness, frozen.integratedLoudness);
    // The signal is back at the louder amplitude, about 20 dB above the frozen summary, and 2 s is
    // enough to refill the 400 ms window.
    EXPECT_GT (f.meter.getMomentaryLoudness(), frozen.integratedLoudness + 15.0f);
}

TEST (LoudnessMeter, AtLeastOneMinuteFromExactlySixtySeconds)
{
    MeterFixture f (juce::AudioChannelSet::mono());
    // Each host block is exactly one 100 ms block, so this feeds 599 of them and the next feed
    // brings the 600th. The seconds are then compared exactly, which a total drifting through
    // rounded tenths could fail.
    f.feed (59.9, [] (std::uint64_t i, std::size_t) { return sine (i); }, 4800);
    EXPECT_FALSE (f.meter.getLatestResults().atLeastOneMinute);
    f.feed (0.1, [] (std::uint64_t i, std::size_t) { return sine (i); }, 4800);
    EXPECT_EQ (f.meter.getLatestResults().measuredSeconds, 60.0f);
    EXPECT_TRUE (f.meter.getLatestResults().atLeastOneMinute);
}

TEST (LoudnessMeter, PackedInputMeasuresLikePlanarInput)
{
    const auto layout = juce::AudioChannelSet::create5point1();
    MeterFixture planar (layout);
    // Each channel has its own phase and amplitude, from 0.1 to 0.6, so a channel in the wrong
    // lane, such as the LFE exchanged with a surround, would change the weighted sum.
    planar.feed (1.0, [] (std::uint64_t i, std::size_t c) { return sine (i + 31 * c, 0.1 * static_cast<double> (c + 1)); }, 960);

    // The spec counts groups of four lanes, here 2, and the extra value gives the 6 real channels
    // inside them.
    ProcessSpec spec (rate, 960, 2);
    spec.setExtraValue (SIMDProcessSpecIds::scalarNumChannels, 6);
    EBULoudnessMeter::setChannelLayout (layout, spec);
    EBULoudnessMeter packed;
    packed.prepare (spec);
    std::vector<FloatLanes> groups[2] = { std::vector<FloatLanes> (48000), std::vector<FloatLanes> (48000) };
    for (std::uint64_t i = 0; i < 48000; ++i)
        for (std::uint32_t c = 0; c < 6; ++c)
            groups[c / 4][i].set (c % 4, planar.channels[c][i]);
    FloatLanes* pointers[] = { groups[0].data(), groups[1].data() };
    for (std::uint64_t start = 0; start < 48000; start += 960)
        packed.processPacked (PackedBlock (pointers, 2, start, 960));

    EXPECT_FLOAT_EQ (packed.getMomentaryLoudness(), planar.meter.getMomentaryLoudness());
    EXPECT_FLOAT_EQ (packed.getShortTermPeak(), planar.meter.getShortTermPeak());
}

TEST (LoudnessMeter, ValuesAtOrAboveZeroLufsAreOverflowNotLoudness)
{
    // A full-scale 5.1 square wave measures above 0 LUFS: counted above the histograms' range,
    // so nothing enters the integrated loudness or the range.
    MeterFixture f (juce::AudioChannelSet::create5point1());
    // The sign flips every 24 samples, a 1 kHz square wave in all six channels. The weights add up
    // to 3 + 2 x 1.41 = 5.82, which is 7.65 dB more than a single channel of weight 1.
    f.feed (4.0, [] (std::uint64_t i, std::size_t) { return (i / 24) % 2 ? 1.0f : -1.0f; });
    EXPECT_GT (f.meter.getMomentaryLoudness(), 0.0f);
    EXPECT_GT (f.meter.getIntegratedHistogram().aboveCount, 0u);
    EXPECT_EQ (f.meter.getIntegratedHistogram().inRangeCount, 0u);
    EXPECT_EQ (f.meter.getLatestResults().integratedLoudness, -200.0f);
    EXPECT_EQ (f.meter.getLatestResults().loudnessRange, 0.0f);
}
