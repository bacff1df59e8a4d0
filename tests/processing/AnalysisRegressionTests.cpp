// Every published figure of the analysis, on a small deterministic input, against the values the
// analysis produced when the fixture was written. Speed work on the analysis must leave them all
// where they were (1e-4 dB, 1e-6 for linear figures).
//
// Regenerate the fixture only for an intended change of results:
//   ARVO_WRITE_ANALYSIS_FIXTURE=<path> build/tests/processing/test_processing --gtest_filter='*AnalysisRegression*'
#include "analysis/LTASAnalyzer.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace
{
/** How a series is compared: levels in dB, linear figures, or figures in percent. */
enum class Kind
{
    // Series of this kind may also carry figures that are not levels, such as the pass flags in
    // bandQuality and the numbers of the saved state. They are then held to the same absolute
    // 1e-4.
    decibels,
    linear,
    percent
};

// The tolerance is absolute and does not scale with the value compared, so -80 dB and -8 dB are
// both held to 1e-4.
double toleranceOf (Kind kind)
{
    switch (kind)
    {
        case Kind::decibels: return 1e-4;
        case Kind::linear:   return 1e-6;
        case Kind::percent:  return 1e-4; // 1e-6 of the -1 .. 1 range the percentages scale
    }
    // Reached only by a value that is none of the enumerators. A tolerance of zero then demands an
    // exact match.
    return 0.0;
}

// The name is the key into the fixture. It must be unique, because readFixture() keeps one entry
// per name, and must hold no whitespace, because the file is read back word by word.
struct Series
{
    std::string name;
    Kind kind;
    std::vector<double> values;
};

/** Noise with a fixed sequence on every platform (the standard distributions are not). */
struct Noise
{
    // Must not start at zero: the three shift steps map zero to itself, and next() would return -1
    // for ever.
    uint32_t state;
    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits give 0 to 16777215, which a float holds exactly. Dividing by 2^23 and
        // taking 1 off maps them to -1 up to just below 1; 0x800000, for instance, gives 0.
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};

/** Two channels sharing a low-passed component, each with its own noise and tone, so that the
    correlations, widths and mono difference are all away from their trivial values. */
juce::AudioBuffer<float> stereoProgramme (double rate, int length, int silentLead)
{
    juce::AudioBuffer<float> buffer (2, length);
    Noise common { 12345u }, left { 777u }, right { 4242u };
    float lowPassed = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        // A one-pole low-pass that covers a twentieth of the distance to its input at each sample:
        // from 0 with a steady input of 1 it goes to 0.05, then 0.0975.
        lowPassed += 0.05f * (common.next() - lowPassed);
        const auto t = (double) i / rate;
        float l = 1.5f * lowPassed + 0.1f * left.next() + 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
        float r = 1.1f * lowPassed + 0.05f * right.next() + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 6300.0 * t);
        // Only the output is zeroed. The generators and the filter keep running through the lead,
        // so the samples after it are the same as in a programme of equal length without a lead.
        if (i < silentLead)
            l = r = 0.0f;
        buffer.setSample (0, i, l);
        buffer.setSample (1, i, r);
    }
    return buffer;
}

// Runs the whole buffer through the model in host-sized blocks. Only the first channels of the
// buffer are passed on, so the mono set-up measures the left channel of a stereo programme.
void feed (SpectralAnalysisModel& model, juce::AudioBuffer<float>& buffer, int channels, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block is cut to what is left: 96123 samples in blocks of 512 give 187 full
        // blocks and one of 379.
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        // The channel pointers stay at the start of the buffer; the offset of the block is handed
        // over separately.
        const zuvo::dsp::ChannelBlock block (buffer.getArrayOfWritePointers(), (uint32_t) channels, (uint64_t) start, (uint64_t) length);
        model.process (zuvo::dsp::ProcessContextReadOnly<float> (block));
    }
}

template <typename Range>
std::vector<double> valuesOf (const Range& range)
{
    std::vector<double> out;
    for (auto x : range)
        out.push_back ((double) x);
    return out;
}

/** Every number in a state var, depth first. */
void flatten (const juce::var& v, std::vector<double>& out)
{
    // Nested lists lose their structure: [1, [2, 3]] becomes 1, 2, 3, and an empty list adds
    // nothing. Anything that is not a list goes through the conversion to double, so a flag counts
    // as 1 or 0.
    if (const auto* list = v.getArray())
        for (const auto& element : *list)
            flatten (element, out);
    else
        out.push_back ((double) v);
}

// Appends the published figures of one model in a fixed order under the given prefix. The fixture
// finds series by name, so their order is free, but the order of values inside a series is part of
// the fixture.
void addModelOutputs (const std::string& prefix, const SpectralAnalysisModel& model, int channels, std::vector<Series>& out)
{
    // Only the first levels, one for each channel in use, are copied, so slots of channels that
    // are not fed never reach the fixture.
    out.push_back ({ prefix + "rms", Kind::decibels, valuesOf (std::vector<float> (model.getRmsLevels().begin(), model.getRmsLevels().begin() + channels)) });
    out.push_back ({ prefix + "peak", Kind::decibels, valuesOf (std::vector<float> (model.getPeakLevels().begin(), model.getPeakLevels().begin() + channels)) });
    for (int c = 0; c < channels; ++c)
        out.push_back ({ prefix + "bandLevels" + std::to_string (c), Kind::decibels, valuesOf (model.getChannelBandLevels()[(size_t) c]) });
    out.push_back ({ prefix + "currentSpectrum", Kind::decibels, valuesOf (model.getCurrentSpectrum()) });
    out.push_back ({ prefix + "longTermAverage", Kind::decibels, valuesOf (model.getLongTermAverage().getAverage()) });
    out.push_back ({ prefix + "smoothedAverage", Kind::decibels, valuesOf (model.getSmoothedAverage()) });
    out.push_back ({ prefix + "monoDifference", Kind::decibels, valuesOf (model.getMonoDifference()) });

    const auto figures = model.getStereoFigures();
    out.push_back ({ prefix + "correlations", Kind::linear, valuesOf (figures.correlations) });
    out.push_back ({ prefix + "widths", Kind::percent, valuesOf (figures.widths) });

    // Four values per region, one region after another: index 6 in a failure message is region 1
    // (6 / 4), figure 2 (6 % 4), its toleranceMean. The flag becomes 1 or 0, so a flip is far
    // outside the tolerance.
    std::vector<double> quality;
    for (const auto& region : model.getBandQualityRegions())
        quality.insert (quality.end(), { region.measuredMean, region.targetMean, region.toleranceMean, region.isWithinTolerance ? 1.0 : 0.0 });
    out.push_back ({ prefix + "bandQuality", Kind::decibels, quality });

    std::vector<double> state;
    flatten (model.getState(), state);
    out.push_back ({ prefix + "state", Kind::decibels, state });
}

std::vector<Series> currentOutputs()
{
    std::vector<Series> out;

    {
        // The product's set-up: stereo 48 kHz, 4096-point frames, host blocks of 512, a target
        // at a smoothing resolution, auto-follow on, and the current spectra of all frames averaged.
        SpectralAnalysisModel model;
        zuvo::dsp::ProcessSpec spec (48000.0, 512, 2);
        spec.setFftSize (4096);
        model.prepare (spec);
        model.setResolution (1);
        BandVector mean, tolerance;
        for (size_t b = 0; b < numAnalysisBands; ++b)
        {
            // Both curves change from band to band, so figures that land in a neighbouring band do
            // not go unnoticed. The mean falls by 0.05 per band with a ripple of 3 on top; the
            // tolerance climbs from 2 at band 0 to 8 at band 6 and starts again at 2.
            mean[b] = -20.0f - 0.05f * (float) b + 3.0f * (float) std::sin (0.1 * (double) b);
            tolerance[b] = 2.0f + (float) (b % 7);
        }
        model.setTargetCurves (mean, tolerance);
        model.getTargetMeanModel().autoFollowEnabled.store (true);

        // Adds up the current spectrum at each notification. The model's own getter shows only the
        // latest spectrum at the end of the run, so this sum is what brings the earlier frames
        // into the comparison.
        struct Summer : SpectralAnalysisModel::Listener
        {
            // Parentheses are needed here: in braces the two arguments would be read as a list of
            // two elements.
            std::vector<double> sum = std::vector<double> (numAnalysisBands, 0.0);
            int frames = 0;
            void newAnalysisData (SpectralAnalysisModel& m) override
            {
                ++frames;
                for (size_t b = 0; b < numAnalysisBands; ++b)
                    sum[b] += m.getCurrentSpectrum()[b];
            }
        } summer;
        model.addListener (&summer);

        // The 123 extra samples make the run end inside a block, so a short last block is part of
        // the input.
        auto audio = stereoProgramme (48000.0, 48000 * 2 + 123, 0);
        feed (model, audio, 2, 512);
        // The listener is a local that is destroyed before the model, so it has to be taken off
        // while both still exist.
        model.removeListener (&summer);

        addModelOutputs ("stereo48k.", model, 2, out);
        // The mean is taken over the published values themselves, that is over decibels, not over
        // powers. Without a single notification the divisor is 1 and the sums stay at zero instead
        // of turning into NaN.
        for (auto& value : summer.sum)
            value /= std::max (1, summer.frames);
        out.push_back ({ "stereo48k.meanOfFrameSpectra", Kind::decibels, summer.sum });
        out.push_back ({ "stereo48k.targetMean", Kind::decibels, { (double) model.getTargetMeanModel().getMean() } });
    }

    {
        // One channel at 44.1 kHz with odd block sizes: no stereo figures, the top band empty.
        SpectralAnalysisModel model;
        zuvo::dsp::ProcessSpec spec (44100.0, 1000, 1);
        spec.setFftSize (4096);
        model.prepare (spec);
        // 44877 samples in blocks of 1000 make 44 full blocks and one of 877, and 1000 does not
        // divide the frame length of 4096, so frames end inside blocks.
        auto audio = stereoProgramme (44100.0, 44100 + 777, 0);
        feed (model, audio, 1, 1000);
        out.push_back ({ "mono44k.rms", Kind::decibels, { (double) model.getRmsLevels()[0] } });
        out.push_back ({ "mono44k.bandLevels0", Kind::decibels, valuesOf (model.getChannelBandLevels()[0]) });
        out.push_back ({ "mono44k.longTermAverage", Kind::decibels, valuesOf (model.getLongTermAverage().getAverage()) });
    }

    {
        // A reference-track load: 44.1 kHz stereo in the loader's blocks, a silent first second.
        LTASAnalyzer::LTASProcessor processor ("fixture", 44100.0f, 2);
        // Four seconds, of which the first 44100 samples are zero, leaving three seconds with
        // signal.
        auto audio = stereoProgramme (44100.0, 44100 * 4, 44100);
        feed (processor, audio, 2, (int) LTASAnalyzer::LTASProcessor::maximumBlockSize);
        out.push_back ({ "file44k.result", Kind::decibels, valuesOf (processor.getResult()) });
    }

    return out;
}

std::string fixturePath()
{
    return ARVO_ANALYSIS_FIXTURE;
}

// Writes a header with the name and the number of values, then the values in rows of up to eight.
// The count tells readFixture() where a series ends; the rows only keep the file readable.
void writeFixture (const std::vector<Series>& outputs, const std::string& path)
{
    std::ofstream file (path);
    for (const auto& series : outputs)
    {
        file << series.name << ' ' << series.values.size() << '\n';
        char text[32];
        for (size_t i = 0; i < series.values.size(); ++i)
        {
            // Nine significant digits bring a float back exactly. A double is rounded, at a level
            // of some tens of decibels far below the tolerance of 1e-4.
            std::snprintf (text, sizeof (text), "%.9g", series.values[i]);
            // Ten values give a row of eight and a row of two. With exactly eight, both conditions
            // hold for the last value and still write a single line break.
            file << text << ((i + 1) % 8 == 0 || i + 1 == series.values.size() ? '\n' : ' ');
        }
    }
}

// Reads what writeFixture() wrote. Extraction skips spaces and line breaks alike, so the layout of
// the rows does not matter. A file that cannot be opened gives an empty map, which the test
// reports.
std::map<std::string, std::vector<double>> readFixture (const std::string& path)
{
    std::map<std::string, std::vector<double>> fixture;
    std::ifstream file (path);
    std::string name;
    size_t count = 0;
    while (file >> name >> count)
    {
        std::vector<double> values (count);
        for (auto& v : values)
        {
            // Values are read as text and converted by strtod, because stream extraction into a
            // double does not accept the "nan" and "inf" that printf writes.
            std::string text;
            file >> text;
            v = std::strtod (text.c_str(), nullptr);
        }
        fixture[name] = std::move (values);
    }
    return fixture;
}
} // namespace

class AnalysisRegression : public testing::TestWithParam<bool>
{
protected:
    // The choice of kernels is a static setting that outlives the test. Resetting it here also
    // covers a test that ends early through a failed assertion or the skip.
    void TearDown() override { zuvo::dsp::SpectrumKernels::forceBaseline (false); }
};

// Both the kernels chosen for this processor and the baseline (SSE2) ones must give the figures.
TEST_P (AnalysisRegression, PublishedFiguresMatchTheFixture)
{
    // Has to come before the models are built and fed, so that the figures of this pass come from
    // one set of kernels.
    zuvo::dsp::SpectrumKernels::forceBaseline (GetParam());
    const auto outputs = currentOutputs();

    // Only the run with the best kernels writes the fixture. The baseline run ignores the variable
    // and compares with the file at fixturePath() as usual.
    if (const char* target = std::getenv ("ARVO_WRITE_ANALYSIS_FIXTURE"); target != nullptr && ! GetParam())
    {
        writeFixture (outputs, target);
        // The skip returns from the test, so a run that has just written the file compares
        // nothing.
        GTEST_SKIP() << "fixture written to " << target;
    }

    const auto fixture = readFixture (fixturePath());
    ASSERT_FALSE (fixture.empty()) << "cannot read " << fixturePath();
    // The loop below finds series that the fixture lacks; this count also catches those that only
    // the fixture still has.
    EXPECT_EQ (fixture.size(), outputs.size()) << "the fixture and the test list different series";

    for (const auto& series : outputs)
    {
        const auto found = fixture.find (series.name);
        if (found == fixture.end())
        {
            ADD_FAILURE() << series.name << " missing from the fixture";
            continue;
        }
        const auto& expected = found->second;
        // A different length ends the whole test, since the loop below uses one index for both
        // lists.
        ASSERT_EQ (expected.size(), series.values.size()) << series.name;

        const auto tolerance = toleranceOf (series.kind);
        // At most five differences are printed per series, so one shifted spectrum does not bury
        // the others. The count starts again with each series.
        int reported = 0;
        for (size_t i = 0; i < expected.size() && reported < 5; ++i)
        {
            const auto actual = series.values[i];
            // NaN matches only NaN. If just one side is NaN, the difference is NaN too, the
            // comparison is false and the value is reported.
            const bool same = (std::isnan (expected[i]) && std::isnan (actual)) || std::abs (actual - expected[i]) <= tolerance;
            if (! same)
            {
                ++reported;
                ADD_FAILURE() << series.name << "[" << i << "]: " << actual << ", fixture " << expected[i];
            }
        }
    }
}

// The parameter becomes the last part of the test name, /best for false and /baseline for true, so
// a filter can pick one set of kernels.
INSTANTIATE_TEST_SUITE_P (Kernels, AnalysisRegression, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& info) { return info.param ? "baseline" : "best"; });
