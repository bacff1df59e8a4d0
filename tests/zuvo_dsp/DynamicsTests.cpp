// Ballistics, detectors, the gain computer curve and the dynamics processors built from them.
#include <zuvo_dsp/zuvo_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zuvo::dsp;

namespace
{
// Takes a gain above zero; a gain of 0 would give minus infinity.
float db (float g) { return 20.0f * std::log10 (g); }
} // namespace

TEST (Ballistics, ShapeGivesRatio)
{
    // The positive shapes lie on 1 + 0.7 x shape, so 0.5 gives 1.35, while the negative one lies
    // on 1 + shape.
    const struct
    {
        float shape, ratio;
    } cases[] = { { 0.0f, 1.0f }, { 0.5f, 1.35f }, { 1.0f, 1.7f }, { -0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        BallisticsParameters p (48000.0f);
        p.setShape (c.shape);
        EXPECT_FLOAT_EQ (p.ratio, c.ratio) << c.shape;
    }
}

TEST (Ballistics, TimeZeroJumpsAndPlainShapeIsOnePole)
{
    Ballistics b (48000.0f);
    // The parameters form two groups of three, each starting with a time and a hold time in
    // seconds. With all at zero, one step goes straight from the initial state to the input.
    b.setParameters ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    Ballistics::State s;
    float x = 0.25f;
    b.step (s, x);
    EXPECT_EQ (x, 0.25f);

    // Shape 0 with the default fraction: a one-pole smoother of T + 1 samples.
    b.setParameters ({ 0.001f, 0.0f, 0.0f, 0.001f, 0.0f, 0.0f }); // T = 48
    Ballistics::State t;
    float y = 0.0f;
    b.step (t, y);
    // A fresh state starts at 1, so one step towards an input of 0 leaves exactly the smoothing
    // coefficient, about 0.98.
    EXPECT_NEAR (y, std::exp (-1.0f / 49.0f), 1e-6f);
}

TEST (Ballistics, HoldKeepsTheValueThenMoves)
{
    // 10 ms at 48 kHz: 480 samples; held for the first 479 samples of a movement.
    Ballistics b (48000.0f);
    b.setParameters ({ 0.0f, 0.01f, 0.0f, 0.0f, 0.01f, 0.0f });
    EXPECT_EQ (b.getAttack().holdSamples, 480);
    Ballistics::State s;
    for (int i = 1; i <= 479; ++i)
    {
        float x = 0.5f;
        b.step (s, x);
        ASSERT_EQ (x, 1.0f) << i;
    }
    // This is step 480, the first one allowed to move. With a time of zero it covers the whole
    // distance at once.
    float x = 0.5f;
    b.step (s, x);
    EXPECT_EQ (x, 0.5f);

    // A reversal restarts the count of the new direction.
    float up = 0.9f;
    // The new direction has its own hold, so the output stays at 0.5 although the input rose to
    // 0.9.
    b.step (s, up);
    EXPECT_EQ (up, 0.5f);
    EXPECT_EQ (s.fallingCount, 0);
    EXPECT_EQ (s.risingCount, 1);
}

TEST (GainComputer, CurveTable)
{
    // A computer that was never set must leave levels alone, even one 12 dB above full scale.
    GainComputer identity;
    EXPECT_FLOAT_EQ (identity.gainFor (4.0f), 1.0f);

    GainComputer c;
    c.set ({ -20.0f, 4.0f, 0.0f }); // hard knee
    GainComputer soft;
    soft.set ({ -20.0f, 4.0f, 6.0f });
    // Above the threshold the gain is the excess times 1/4 - 1 = -0.75, so 10 dB over gives -7.5
    // dB. The 6 dB knee runs from -23 to -17 dB: -24 is still untouched, -10 is back on the hard
    // curve, and the threshold itself gets -0.5625 dB.
    const struct
    {
        const GainComputer& computer;
        float levelDb, gainDb;
    } cases[] = {
        { c, -30.0f, 0.0f },
        { c, -20.0f, 0.0f },
        { c, -10.0f, -7.5f },
        { c, 0.0f, -15.0f },
        { soft, -24.0f, 0.0f },
        { soft, -20.0f, 9.0f * (-0.75f / 2.0f) / 6.0f },
        { soft, -10.0f, -7.5f },
    };
    for (const auto& k : cases)
    {
        // The same curve is read through three entry points: linear in and out, decibels in and
        // out, and decibels by way of the linear form. Those passing through linear values get the
        // wider tolerance.
        EXPECT_NEAR (db (k.computer.gainFor (std::pow (10.0f, k.levelDb / 20.0f))), k.gainDb, 1e-3f) << k.levelDb;
        EXPECT_NEAR (k.computer.gainDbFor (k.levelDb), k.gainDb, 1e-4f) << k.levelDb;
        EXPECT_NEAR (k.computer.gainDbForDbViaLinear (k.levelDb), k.gainDb, 1e-3f) << k.levelDb;
    }
    // The make-up is 0.4 of the reduction the curve gives at 0 dB: 0.4 x 15 = 6 dB.
    EXPECT_NEAR (db (c.makeUpGain()), 0.75f * 20.0f * 0.4f, 1e-4f);
}

TEST (Detectors, PowerMeanIsRmsAndOnePoleTimes)
{
    PowerMeanDetector rms (48000.0f, 2.0f, 0.01f);
    EXPECT_FLOAT_EQ (rms.getCoefficient(), std::exp (-1.0f / 480.0f));
    // One second is a hundred time constants of 10 ms, so the detector has settled. The ripple
    // left at twice the sine's frequency is why the tolerance is 0.02.
    std::vector<float> sine (48000);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin (0.05f * static_cast<float> (i));
    rms.process (sine.data(), sine.size());
    EXPECT_NEAR (sine.back(), std::sqrt (0.5f), 0.02f);
    EXPECT_EQ (rms.maxOf (nullptr, 0), 0.0f);

    OnePole p;
    p.setTime (0.001f, 48000.0f);
    EXPECT_FLOAT_EQ (p.getCoefficient(), std::exp (-1.0f / 48.0f));
    OnePole q;
    // Converts a time to a cutoff and back through a second filter, so the two formulas must be
    // inverses of each other.
    q.setCutoff (p.getCutoff(), 48000.0f);
    EXPECT_NEAR (q.getTime(), 0.001f, 1e-7f);
    // This is the first sample p sees. From a zero state, an input of 1 yields one minus the
    // coefficient.
    EXPECT_FLOAT_EQ (p.lowPass (1.0f), 1.0f - p.getCoefficient());
}

TEST (Limiter, SteadyGainAroundTheThreshold)
{
    // DC 3 dB above the -0.1 dB threshold: -3 dB; at the threshold: -0.25 dB from the 2 dB knee;
    // 1 dB below: untouched.
    const struct
    {
        float levelDb, gainDb;
    } cases[] = { { 2.9f, -3.0f }, { -0.1f, -0.25f }, { -1.1f, 0.0f }, { -10.0f, 0.0f } };
    for (const auto& c : cases)
    {
        Limiter limiter (48000.0f);
        const float level = std::pow (10.0f, c.levelDb / 20.0f);
        // A full second of constant level lets the envelope settle, and the last sample then shows
        // the steady gain.
        std::vector<float> x (48000, level);
        float* p[] = { x.data() };
        limiter.process (p, 1, 48000);
        EXPECT_NEAR (db (x.back() / level), c.gainDb, 1e-3f) << c.levelDb;
    }
}

// The second channel is silent, so an envelope above 0.5 after the call can only come from the
// first. 64 samples are about 1.3 ms, too short for it to decay that far.
TEST (Limiter, EnvelopeCarriesFromChannelToChannel)
{
    Limiter limiter (48000.0f);
    std::vector<float> loud (64, 4.0f), quiet (64, 0.0f);
    float* p[] = { loud.data(), quiet.data() };
    limiter.process (p, 2, 64);
    EXPECT_GT (limiter.envelope.getEnvelope(), 0.5f); // the release after channel 0's level
}

TEST (DualDetectorGainComputer, IdentityCurvesMoveTowardsOne)
{
    DualDetectorGainComputer computer (48000.0f, 256);
    std::vector<float> signal (256, 0.5f);
    const auto& gains = computer.computeGains (signal.data(), 256);
    for (const auto g : gains)
        EXPECT_FLOAT_EQ (g, 1.0f);
    EXPECT_NEAR (computer.getPeakLevel(), 0.5f, 1e-6f);

    DualDetectorGainComputer::Parameters p;
    p.threshold = -20.0f;
    p.ratio = 4.0f;
    p.attackTime = 0.001f;
    p.releaseTime = 0.05f;
    computer.setParameters (p);
    const auto& reduced = computer.computeGains (signal.data(), 256);
    // A level of 0.5 is about 14 dB over the threshold, and 4:1 settles near a gain of 0.3. After
    // 256 samples, over five attack times, the gain must at least be below 0.5.
    EXPECT_LT (reduced.back(), 0.5f);
}

TEST (Leveller, LayoutAndDryMix)
{
    const struct
    {
        double rate;
        int block;
    } layouts[] = { { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 } };
    for (const auto& l : layouts)
    {
        Leveller leveller;
        const auto layout = leveller.prepare (ProcessSpec (l.rate, 512, 1));
        EXPECT_EQ (layout.blockSize, l.block);
        EXPECT_EQ (layout.hopSize, l.block / 4);
    }

    // A gain of -10 dB at time 0, mixed 50 % with the dry block (the mixer's own 50 ms fade to
    // the proportion is over by the third block).
    for (const float mixValue : { 1.0f, 0.5f })
    {
        Leveller leveller;
        leveller.prepare (ProcessSpec (48000.0, 2048, 1));
        // 40 dB over the threshold times 1 / 1.3333 - 1 = -0.25 gives the -10 dB.
        leveller.gainComputer.set ({ -40.0f, 1.3333334f, 0.0f }); // -10 dB at 0 dBFS RMS
        leveller.setMix (mixValue);
        std::vector<float> x (3 * 2048);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = i % 2 ? 1.0f : -1.0f; // RMS 0 dBFS
        float* p[] = { x.data() };
        leveller.process (ChannelBlock (p, 1, 0, x.size()));
        const float g = std::pow (10.0f, -10.0f / 20.0f);
        // Every input sample has magnitude 1, so the last output is the gain itself. At half mix
        // it is 0.5 x 0.316 + 0.5 = 0.658.
        EXPECT_NEAR (std::abs (x.back()), mixValue * g + (1.0f - mixValue), 1e-4f) << mixValue;
    }
}

TEST (PeakLimiter, CeilingAndZeroCrossingAdaptation)
{
    PeakLimiter limiter;
    EXPECT_EQ (limiter.prepare (ProcessSpec (48000.0, 256, 1)).blockSize, 256);
    limiter.setCeiling (0.5f);
    std::vector<float> quiet (256, 0.25f);
    float* p[] = { quiet.data() };
    limiter.process (ChannelBlock (p, 1, 0, 256));
    EXPECT_EQ (quiet[10], 0.25f);

    std::vector<float> loud (256, 2.0f);
    p[0] = loud.data();
    limiter.process (ChannelBlock (p, 1, 0, 256));
    // Peaks of 2.0 need a gain of 0.25, and it must already be in force by sample 10.
    EXPECT_FLOAT_EQ (loud[10], 0.5f);

    // With adaptation, a block of one sample has no crossing rate: full reduction applies.
    PeakLimiter adaptive;
    adaptive.prepare (ProcessSpec (48000.0, 256, 1));
    adaptive.setCeiling (0.5f);
    adaptive.setZeroCrossingAdaptation (true);
    float single = 2.0f;
    float* s[] = { &single };
    adaptive.process (ChannelBlock (s, 1, 0, 1));
    EXPECT_FLOAT_EQ (single, 0.5f);

    // A bright signal (Nyquist, 48000 crossings a second) is not limited at all.
    std::vector<float> bright (256);
    for (std::size_t i = 0; i < bright.size(); ++i)
        bright[i] = i % 2 ? 2.0f : -2.0f;
    p[0] = bright.data();
    // Clears the reduction left by the single-sample block, which would otherwise carry over into
    // the bright signal.
    adaptive.resetGains();
    adaptive.process (ChannelBlock (p, 1, 0, 256));
    EXPECT_FLOAT_EQ (std::abs (bright[10]), 2.0f);
}
