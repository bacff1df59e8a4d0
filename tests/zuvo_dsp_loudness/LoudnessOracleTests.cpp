// Integrated loudness and loudness range of the meter against libebur128 on the same generated
// programme: the level-test and range-test shapes of the broadcast loudness test material.
#include <zuvo_dsp/zuvo_dsp.h>

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace zuvo::dsp;

namespace
{
/** One programme: planar channels of equal length. */
struct Programme
{
    // Gives the order of the channels below; both meters rely on it to weight the surrounds and
    // leave out the LFE.
    juce::AudioChannelSet layout;
    std::vector<std::vector<float>> channels;
    double sampleRate;
};

/** A segment: seconds of a sine per channel (amplitude in dBFS peak, frequency); a level of
    -inf leaves the channel silent. */
struct Segment
{
    double seconds;
    // May be shorter than the channel count: the last level then applies to the remaining
    // channels.
    std::vector<double> dbfs;
    double frequency = 1000.0;
};

// Writes the same sine into each channel at its own level, one segment after the other. The phase
// runs on across segments, so a level change adds no jump in phase.
Programme makeProgramme (const juce::AudioChannelSet& layout, const std::vector<Segment>& segments, double sampleRate = 48000.0)
{
    Programme p { layout, std::vector<std::vector<float>> (static_cast<std::size_t> (layout.size())), sampleRate };
    double phase = 0.0;
    for (const auto& segment : segments)
    {
        const auto n = static_cast<std::size_t> (segment.seconds * sampleRate);
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto s = std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * segment.frequency / sampleRate;
            for (std::size_t c = 0; c < p.channels.size(); ++c)
            {
                // A single { -23.0 } serves both stereo channels. The list must hold at least one
                // level, since size() - 1 would wrap around on an empty one.
                const auto level = segment.dbfs[std::min (c, segment.dbfs.size() - 1)];
                // Levels are peak amplitudes: -23 dBFS gives 10^(-23 / 20) = 0.0708.
                p.channels[c].push_back (std::isinf (level) ? 0.0f : static_cast<float> (std::pow (10.0, level / 20.0) * s));
            }
        }
    }
    return p;
}

struct Measured
{
    double integrated, range;
};

// Runs the programme through the meter as a host would. The layout goes into the spec before
// prepare() reads it, and the measurement starts before the first block.
Measured measureWithMeter (const Programme& p)
{
    constexpr std::uint32_t maximumBlock = 1024;
    ProcessSpec spec (p.sampleRate, maximumBlock, static_cast<std::uint32_t> (p.channels.size()));
    EBULoudnessMeter::setChannelLayout (p.layout, spec);
    EBULoudnessMeter meter;
    meter.prepare (spec);
    meter.startMeasurement();

    std::vector<float*> pointers;
    // The block type takes non-const pointers. The same programme is given to the oracle
    // afterwards, so the samples must come through unchanged.
    for (const auto& c : p.channels)
        pointers.push_back (const_cast<float*> (c.data()));
    const auto length = p.channels.front().size();
    // Host blocks of changing sizes, some longer than prepared, none aligned to 100 ms.
    const std::uint64_t sizes[] = { 480, 1024, 77, 3000, 512 };
    std::uint64_t start = 0;
    for (std::size_t k = 0; start < length; ++k)
    {
        // The last block is cut to what is left. The explicit type is needed because the two
        // lengths need not have the same integer type on every platform.
        const auto n = std::min<std::uint64_t> (sizes[k % 5], length - start);
        meter.process (ChannelBlock (pointers.data(), static_cast<std::uint32_t> (pointers.size()), start, n));
        start += n;
    }
    const auto results = meter.getLatestResults();
    return { results.integratedLoudness, results.loudnessRange };
}

// Gets the reference values from libebur128, which takes interleaved samples. Both modes must be
// requested at creation, or the matching query fails later.
Measured measureWithOracle (const Programme& p)
{
    const auto channels = static_cast<unsigned> (p.channels.size());
    auto* state = ebur128_init (channels, static_cast<unsigned long> (p.sampleRate), EBUR128_MODE_I | EBUR128_MODE_LRA);
    if (channels == 6)
    {
        // Follows the channel order of fiveOne. Marking the fourth channel unused keeps the LFE
        // out of the sum.
        const int map[] = { EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND };
        for (unsigned c = 0; c < 6; ++c)
            ebur128_set_channel (state, c, map[c]);
    }
    const auto length = p.channels.front().size();
    std::vector<float> interleaved (length * channels);
    for (std::size_t i = 0; i < length; ++i)
        for (unsigned c = 0; c < channels; ++c)
            interleaved[i * channels + c] = p.channels[c][i];
    // The length counts frames, not single floats.
    ebur128_add_frames_float (state, interleaved.data(), length);
    Measured m {};
    ebur128_loudness_global (state, &m.integrated);
    ebur128_loudness_range (state, &m.range);
    ebur128_destroy (&state);
    return m;
}

struct OracleCase
{
    std::string name;
    juce::AudioChannelSet layout;
    std::vector<Segment> segments;
    // NaN means there is no fixed target and only the agreement with the oracle is checked.
    double expectedIntegrated; // the level the test material is made for
    double sampleRate = 48000.0;
};

constexpr double silent = -std::numeric_limits<double>::infinity();

// Defined before the case table that uses it, so it is initialised by the time the table is built.
const juce::AudioChannelSet fiveOne = juce::AudioChannelSet::create5point1(); // L R C LFE Ls Rs

std::vector<OracleCase> oracleCases()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    // A 1 kHz stereo sine reads as its peak level: each channel's mean square is 3 dB lower and
    // the second channel adds those 3 dB back. Mono lacks them, so -20 reads as -23. With quiet
    // edges, 60 s at -23 and 20 s at -36 average about -24.2; the relative gate sits 10 LU below,
    // near -34.2, and drops the edges. The -72 segments already fall under the absolute gate at
    // -70.
    return {
        { "SineAtMinus23", stereo, { { 20.0, { -23.0 } } }, -23.0 },
        { "SineAtMinus33", stereo, { { 20.0, { -33.0 } } }, -33.0 },
        { "MonoSine", juce::AudioChannelSet::mono(), { { 20.0, { -20.0 } } }, -23.0 },
        { "SineAt44100", stereo, { { 20.0, { -23.0 } } }, -23.0, 44100.0 },
        { "RangeTenAt96000", stereo, { { 20.0, { -20.0 } }, { 20.0, { -30.0 } } }, std::nan (""), 96000.0 },
        { "QuietEdgesRelativeGate", stereo, { { 10.0, { -36.0 } }, { 60.0, { -23.0 } }, { 10.0, { -36.0 } } }, -23.0 },
        { "BelowAbsoluteGate", stereo, { { 10.0, { -72.0 } }, { 10.0, { -36.0 } }, { 60.0, { -23.0 } }, { 10.0, { -36.0 } }, { 10.0, { -72.0 } } }, -23.0 },
        { "RangeTen", stereo, { { 20.0, { -20.0 } }, { 20.0, { -30.0 } } }, std::nan ("") },
        { "RangeFive", stereo, { { 20.0, { -20.0 } }, { 20.0, { -15.0 } } }, std::nan ("") },
        { "RangeTwenty", stereo, { { 20.0, { -40.0 } }, { 20.0, { -20.0 } } }, std::nan ("") },
        { "RangeFifteen", stereo, { { 20.0, { -50.0 } }, { 20.0, { -35.0 } }, { 20.0, { -20.0 } }, { 20.0, { -35.0 } }, { 20.0, { -50.0 } } }, std::nan ("") },
        // Surrounds weighted 1.41; the LFE carries a full-scale tone that must not count.
        { "FiveOneLfeIgnoredSurroundsWeighted", fiveOne, { { 20.0, { -28.0, -28.0, -28.0, 0.0, -24.5, -24.5 } } }, std::nan ("") },
        { "FiveOneSilentLfe", fiveOne, { { 20.0, { -28.0, -28.0, -28.0, silent, -24.5, -24.5 } } }, std::nan ("") },
        { "FiveOneSurroundsOnly", fiveOne, { { 20.0, { silent, silent, silent, silent, -24.0, -30.0 } } }, std::nan ("") },
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OracleCase. Failures then show the case name instead of raw bytes.
void PrintTo (const OracleCase& c, std::ostream* os) { *os << c.name; }

class LoudnessOracle : public testing::TestWithParam<OracleCase>
{
};
} // namespace

TEST_P (LoudnessOracle, IntegratedLoudnessAndRangeAgreeWithin0Point1Lu)
{
    const auto& c = GetParam();
    const auto programme = makeProgramme (c.layout, c.segments, c.sampleRate);
    const auto meter = measureWithMeter (programme);
    const auto oracle = measureWithOracle (programme);

    EXPECT_NEAR (meter.integrated, oracle.integrated, 0.1);
    EXPECT_NEAR (meter.range, oracle.range, 0.1);
    // EXPECT_NEAR fails on NaN, so cases without a target have to skip it.
    if (! std::isnan (c.expectedIntegrated))
    {
        EXPECT_NEAR (meter.integrated, c.expectedIntegrated, 0.1);
    }
}

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (TestMaterial, LoudnessOracle, testing::ValuesIn (oracleCases()),
                          [] (const auto& info) { return info.param.name; });

TEST (LoudnessOracle, LfeLevelDoesNotChangeTheResult)
{
    // The same programme with the LFE silent and with it at full scale measures the same.
    const auto quiet = measureWithMeter (makeProgramme (fiveOne, { { 10.0, { -28.0, -28.0, -28.0, silent, -24.5, -24.5 } } }));
    // At 0 dBFS the LFE is 28 dB above the front channels, so even a small share of it in the sum
    // would move the result.
    const auto loud = measureWithMeter (makeProgramme (fiveOne, { { 10.0, { -28.0, -28.0, -28.0, 0.0, -24.5, -24.5 } } }));
    EXPECT_FLOAT_EQ (static_cast<float> (quiet.integrated), static_cast<float> (loud.integrated));
}
