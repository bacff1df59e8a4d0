/*
 * Drives the spectral analysis model, and in the last test the offline file analyzer beside the
 * full processing model, with signals whose levels, spectra or stereo figures are known in
 * advance. A test normally prepares a model, renders a whole signal into a buffer, hands it over
 * block by block and then reads the results from the model's getters. Frames are 4096 samples long
 * and do not overlap, so the signal lengths are chosen as multiples of that size wherever the
 * number of frames matters. Two tests leave this pattern: one processes before preparing, and one
 * lets two other threads write targets and states while the main thread plays the audio thread.
 */
#include "analysis/LTASAnalyzer.h"
#include "processing/MainProcessingModel.h"

#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
// One frame lasts 4096 / 48000 = 0.0853 s. Signals of fftSize * n samples end exactly on a frame
// boundary and leave nothing behind in a freshly prepared model.
constexpr int fftSize = 4096;

zuvo::dsp::ProcessSpec makeSpec (uint32_t channels, uint32_t blockSize = 512)
{
    zuvo::dsp::ProcessSpec spec (rate, blockSize, channels);
    spec.setFftSize (fftSize);
    return spec;
}

using Signal = std::function<float (int channel, int64_t sample)>;

// The signal is called for the whole of channel 0 before channel 1 begins. A function that draws
// random numbers therefore gives each channel different noise, and the draws depend on this order.
juce::AudioBuffer<float> render (int channels, int64_t length, const Signal& signal)
{
    juce::AudioBuffer<float> buffer (channels, (int) length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < (int) length; ++i)
            buffer.setSample (c, i, signal (c, i));
    return buffer;
}

// Passes the buffer on in consecutive blocks, the last one shortened to what is left. The buffer
// is not const because the block view is built from write pointers, although the context is
// read-only.
void feed (SpectralAnalysisModel& model, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        // The view gets the start as an offset, so the channel pointers stay at the beginning of
        // the buffer.
        const zuvo::dsp::ChannelBlock block (buffer.getArrayOfWritePointers(), (uint32_t) buffer.getNumChannels(),
                                             (uint64_t) start, (uint64_t) length);
        model.process (zuvo::dsp::ProcessContextReadOnly<float> (block));
    }
}

float sine (double frequency, int64_t i, float amplitude = 1.0f)
{
    // The phase comes from the absolute sample index, in double, so the tone runs on without a
    // jump from block to block.
    return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
}

// The fields are plain, not atomic: the tests using this feed the model on their own thread and
// expect the callbacks there.
struct FrameCounter : SpectralAnalysisModel::Listener
{
    int frames = 0;
    float interval = 0.0f;
    void newAnalysisData (SpectralAnalysisModel&) override { ++frames; }
    void analysisIntervalChanged (float seconds) override { interval = seconds; }
};
} // namespace

TEST (SpectralAnalysisModel, LevelsOfSinesAndSilence)
{
    struct Case
    {
        const char* name;
        float amplitude;
        // On this scale a sine's RMS factor of 0.7071 is 6 * log2 (0.7071) = -3 dB exactly. With
        // 20 * log10 the half-scale sine would read -9.03 dB and miss the tolerance of 0.01.
        float rms, peak;
    };
    // 6 dB per doubling: a full-scale sine reads -3 dB RMS, half scale -9 dB RMS and -6 dB peak.
    const Case cases[] = { { "full scale", 1.0f, -3.0f, 0.0f }, { "half scale", 0.5f, -9.0f, -6.0f }, { "silence", 0.0f, -100.0f, -100.0f } };

    for (const auto& c : cases)
    {
        SpectralAnalysisModel model;
        model.prepare (makeSpec (2));
        // At 1000 Hz a period is 48 samples, so sample 12 lies right on the crest and the sample
        // peak equals the amplitude. A frequency that misses the crest would read a lower peak.
        auto buffer = render (2, fftSize * 3, [&] (int, int64_t i) { return sine (1000.0, i, c.amplitude); });
        feed (model, buffer);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (model.getRmsLevels()[(size_t) channel], c.rms, 0.01f) << c.name;
            EXPECT_NEAR (model.getPeakLevels()[(size_t) channel], c.peak, 0.01f) << c.name;
        }
        EXPECT_FLOAT_EQ (model.getRmsLevels()[2], -100.0f) << "channels the input lacks keep the floor";
    }
}

TEST (SpectralAnalysisModel, FramesIntervalAndSkippedBlocks)
{
    SpectralAnalysisModel model;
    FrameCounter counter;
    // Registered before prepare(), because the interval checked below is announced during that
    // call.
    model.addListener (&counter);
    model.prepare (makeSpec (2));
    EXPECT_FLOAT_EQ (counter.interval, (float) fftSize / (float) rate);

    // 16484 samples make four frames with 100 left over. Blocks of 333 do not divide 4096, so
    // frames have to be collected across block boundaries.
    auto buffer = render (2, fftSize * 4 + 100, [] (int, int64_t i) { return sine (440.0, i, 0.5f); });
    feed (model, buffer, 333);
    EXPECT_EQ (counter.frames, 4);

    // A block arriving while another thread holds the analyzer lock is dropped whole.
    {
        // This thread itself holds the lock, and juce::SpinLock is not re-entrant: a process()
        // that waited for it would hang here instead of returning.
        const juce::SpinLock::ScopedLockType held (model.getAnalyzerLock());
        auto more = render (2, fftSize, [] (int, int64_t i) { return sine (440.0, i, 0.5f); });
        // One block of a full frame. Had it been accepted, the 100 samples left from before would
        // have completed a fifth frame.
        feed (model, more, fftSize);
    }
    EXPECT_EQ (counter.frames, 4);
    // The counter is declared after the model and so destroyed first; it has to leave the listener
    // list before that.
    model.removeListener (&counter);
}

TEST (SpectralAnalysisModel, StereoFiguresOfTypicalInputs)
{
    juce::Random random (11);
    struct Case
    {
        const char* name;
        Signal signal;
    };
    // The noise is drawn once and stored, so that the three models hear the same left channel and
    // their results can be compared.
    std::vector<float> noiseL (fftSize * 6), noiseR (fftSize * 6);
    for (size_t i = 0; i < noiseL.size(); ++i)
    {
        noiseL[i] = random.nextFloat() - 0.5f;
        noiseR[i] = random.nextFloat() - 0.5f;
    }

    SpectralAnalysisModel identical, oneSilent, uncorrelated;
    for (auto* m : { &identical, &oneSilent, &uncorrelated })
        m->prepare (makeSpec (2));

    auto same = render (2, fftSize * 6, [&] (int, int64_t i) { return noiseL[(size_t) i]; });
    auto silentRight = render (2, fftSize * 6, [&] (int c, int64_t i) { return c == 0 ? noiseL[(size_t) i] : 0.0f; });
    auto different = render (2, fftSize * 6, [&] (int c, int64_t i) { return c == 0 ? noiseL[(size_t) i] : noiseR[(size_t) i]; });
    feed (identical, same);
    feed (oneSilent, silentRight);
    feed (uncorrelated, different);

    // With equal channels the side signal is zero: full correlation, no width, and a mono sum at
    // the level of the channels.
    const auto idFigures = identical.getStereoFigures();
    for (auto c : idFigures.correlations)
        EXPECT_NEAR (c, 1.0f, 1.0e-4f);
    for (auto w : idFigures.widths)
        EXPECT_NEAR (w, 0.0f, 0.05f);
    for (size_t band = 0; band < 331; ++band)
        ASSERT_NEAR (identical.getMonoDifference()[band], 0.0f, 0.01f) << band;

    // The left channel alone: the mid signal is 6.02 dB below it wherever it has level.
    const auto& monoDifference = oneSilent.getMonoDifference();
    // With a silent right channel the mid signal is half the left one, and 20 * log10 (2) = 6.02.
    // The bands at both ends are left out of this check.
    for (size_t band = 10; band < 320; ++band)
        ASSERT_NEAR (monoDifference[band], 6.02f, 0.05f) << band;
    for (auto w : oneSilent.getStereoFigures().widths)
        EXPECT_FLOAT_EQ (w, -100.0f);
    // The silent channel does not pull the current spectrum down.
    EXPECT_NEAR (meanOf (oneSilent.getCurrentSpectrum()), meanOf (identical.getCurrentSpectrum()), 0.01f);

    // Independent noise correlates only by chance, hence about 0. The widths are signed: left
    // alone gave -100 above, while here entries 6 and 7 lie near opposite ends.
    const auto unFigures = uncorrelated.getStereoFigures();
    EXPECT_NEAR (unFigures.correlations[3], 0.0f, 0.05f);
    EXPECT_LT (unFigures.widths[6], -90.0f);
    EXPECT_GT (unFigures.widths[7], 90.0f);
}

TEST (SpectralAnalysisModel, MonoInputAndFivePointOneWithASilentChannel)
{
    SpectralAnalysisModel mono;
    mono.prepare (makeSpec (1));
    auto tone = render (1, fftSize * 3, [] (int, int64_t i) { return sine (1000.0, i, 0.5f); });
    feed (mono, tone);
    // One channel has no partner to compare with, so the figures stay at exactly 0; a correlation
    // of 1 would be wrong here.
    for (auto c : mono.getStereoFigures().correlations)
        EXPECT_EQ (c, 0.0f);
    for (auto d : mono.getMonoDifference())
        EXPECT_EQ (d, 0.0f);

    SpectralAnalysisModel surround;
    surround.prepare (makeSpec (6));
    // Five channels carry the same tone and the last is silent. Averaging power over all six would
    // lower the spectrum by 10 * log10 (6 / 5) = 0.79 dB, far more than the comparison below
    // allows.
    auto six = render (6, fftSize * 3, [] (int c, int64_t i) { return c == 5 ? 0.0f : sine (1000.0, i, 0.5f); });
    feed (surround, six);
    EXPECT_NEAR (surround.getRmsLevels()[0], -9.0f, 0.01f);
    EXPECT_FLOAT_EQ (surround.getRmsLevels()[5], -100.0f);
    // The silent channel is not active: the current spectrum equals the mono one.
    for (size_t band = 0; band < numAnalysisBands; ++band)
        ASSERT_NEAR (surround.getCurrentSpectrum()[band], mono.getCurrentSpectrum()[band], 0.01f) << band;

    // Re-preparing for stereo leaves no stale level of the surround channels behind.
    surround.prepare (makeSpec (2));
    // Nothing is processed after the second prepare(), so the floor must come from preparing
    // alone, also in the entries beyond the two channels.
    for (auto level : surround.getRmsLevels())
        EXPECT_FLOAT_EQ (level, -100.0f);
}

TEST (SpectralAnalysisModel, SineAtABandCentreAndDefaultRegions)
{
    SpectralAnalysisModel model;
    model.prepare (makeSpec (1));
    const auto band = (size_t) 200;
    // The frequency is asked of the model, so the tone sits on the band's own centre and the
    // highest band is unambiguous.
    const auto frequency = model.getBandFrequencies()[band];
    auto tone = render (1, fftSize * 3, [&] (int, int64_t i) { return sine (frequency, i, 0.5f); });
    feed (model, tone);
    const auto& spectrum = model.getCurrentSpectrum();
    EXPECT_EQ (std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin(), (long) band);

    // No region limits were set, so these are the defaults: bands 0 to 20 are low, 21 to 212 lie
    // between, and 213 starts the high region.
    EXPECT_EQ (model.getBandQuality().getLowRegionEnd(), 21u);
    EXPECT_EQ (model.getBandQuality().getHighRegionStart(), 213u);
}

TEST (SpectralAnalysisModel, FollowsTheMeasuredLevelWhenAutoFollowIsOn)
{
    SpectralAnalysisModel model;
    model.prepare (makeSpec (2));
    // Switched on before any audio, so the mean can follow from the first frame.
    model.getTargetMeanModel().autoFollowEnabled = true;
    juce::Random random (5);
    auto noise = render (2, fftSize * 2, [&] (int, int64_t) { return random.nextFloat() * 0.2f - 0.1f; });
    feed (model, noise);
    EXPECT_NEAR (model.getTargetMeanModel().getMean(), meanOf (model.getSmoothedAverage()), 3.0f);
    // A mean and an average that both stayed at the bottom would also agree with each other; this
    // rules that out.
    EXPECT_GT (model.getTargetMeanModel().getMean(), -96.0f);
}

TEST (SpectralAnalysisModel, NonFiniteSamplesNeverReachTheResults)
{
    SpectralAnalysisModel model;
    model.prepare (makeSpec (2));
    auto good = render (2, fftSize * 3, [] (int, int64_t i) { return sine (1000.0, i, 0.5f); });
    feed (model, good);
    // A copy, not a reference: the model goes on updating its average while the bad signals are
    // fed.
    const auto averageBefore = model.getLongTermAverage().getAverage();

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // The earlier signal ended on a frame boundary, so the bad sample falls into the first of
        // these two frames and the second is clean. That shows the results recover as well as stay
        // finite.
        auto poisoned = render (2, fftSize * 2, [&] (int, int64_t i) { return i == 100 ? bad : sine (1000.0, i, 0.5f); });
        feed (model, poisoned);
    }

    // Generic, because it is used on band curves as well as on the level and correlation
    // containers.
    auto finite = [] (const auto& values) { return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); }); };
    EXPECT_TRUE (finite (model.getLongTermAverage().getAverage()));
    EXPECT_TRUE (finite (model.getSmoothedAverage()));
    EXPECT_TRUE (finite (model.getCurrentSpectrum()));
    EXPECT_TRUE (finite (model.getRmsLevels()));
    EXPECT_TRUE (finite (model.getPeakLevels()));
    EXPECT_TRUE (finite (model.getMonoDifference()));
    EXPECT_TRUE (finite (model.getStereoFigures().correlations));
    EXPECT_TRUE (juce::JSON::toString (model.getState()).isNotEmpty());
    // Finite values are not enough: an average reset or pulled away by the bad frames would pass
    // the checks above but not this one.
    EXPECT_NEAR (meanOf (model.getLongTermAverage().getAverage()), meanOf (averageBefore), 0.5f);
}

TEST (SpectralAnalysisModel, FiniteSamplesNearTheFloatLimitKeepTheStereoFiguresFinite)
{
    SpectralAnalysisModel model;
    model.prepare (makeSpec (2));
    // The square of 1e30 is 1e60, beyond the float limit of about 3.4e38. Powers kept in float
    // would become infinite, and a ratio of two infinities is NaN. The channels differ in
    // frequency so that the side signal is not zero.
    auto loud = render (2, fftSize * 3, [] (int channel, int64_t i) { return sine (1000.0 + 500.0 * channel, i, 1.0e30f); });
    feed (model, loud);

    const auto figures = model.getStereoFigures();
    for (auto c : figures.correlations)
        EXPECT_TRUE (std::isfinite (c)) << c;
    for (auto w : figures.widths)
        EXPECT_TRUE (std::isfinite (w)) << w;
}

TEST (SpectralAnalysisModel, UnpreparedAndOversizedBlocksAreSafe)
{
    // Before any preparation, then with blocks far larger than prepared and more channels.
    SpectralAnalysisModel model;
    FrameCounter counter;
    model.addListener (&counter);
    auto big = render (6, 40000, [] (int, int64_t i) { return sine (300.0, i, 0.3f); });
    feed (model, big, 40000);
    // Prepared for two channels and 64 samples, then given six channels and 40000 samples in a
    // single call.
    model.prepare (makeSpec (2, 64));
    feed (model, big, 40000);
    // The counter also includes frames reported before preparing, so only a lower bound is
    // checked.
    EXPECT_GT (counter.frames, 0);
    model.removeListener (&counter);
}

TEST (SpectralAnalysisModel, StateRoundTripAndMalformedStates)
{
    SpectralAnalysisModel source;
    source.prepare (makeSpec (2));
    // Source and restored model use the same resolution, so that their smoothed averages can be
    // compared value for value.
    source.setResolution (1);
    juce::Random random (9);
    auto noise = render (2, fftSize * 5, [&] (int, int64_t) { return random.nextFloat() - 0.5f; });
    feed (source, noise);
    const auto state = source.getState();

    SpectralAnalysisModel restored;
    restored.setResolution (1);
    restored.setState (state);
    EXPECT_EQ (restored.getLongTermAverage().getAverage(), source.getLongTermAverage().getAverage());
    // 20480 samples are five frames. The restored model was neither prepared nor fed, so the count
    // can only come from the state.
    EXPECT_EQ (restored.getLongTermAverage().getFrameCounter(), 5u);
    EXPECT_EQ (restored.getSmoothedAverage(), source.getSmoothedAverage());
    EXPECT_EQ (juce::JSON::toString (restored.getState()), juce::JSON::toString (state));

    const auto before = juce::JSON::toString (restored.getState());
    // No value, a bare number, an array of one element, and an array whose third element is a
    // plain number. Each must be refused without changing what was restored before.
    for (const auto& bad : { juce::var(), juce::var (1.5), juce::var (juce::Array<juce::var> { state[0] }),
                             juce::var (juce::Array<juce::var> { state[0], state[1], 3 }) })
    {
        restored.setState (bad);
        EXPECT_EQ (juce::JSON::toString (restored.getState()), before);
    }
}

TEST (SpectralAnalysisModel, TargetChangesOnOtherThreadsWhileRestoringAndProcessing)
{
    // The band quality's target buffers get pushes from the message thread (target changes) and
    // from the host's thread (restores) while the audio thread reads them.
    SpectralAnalysisModel source;
    // The source only supplies the state and the expected region edges. The model below gets the
    // same limits, so a restore should leave its edges where they are.
    source.setRegionLimits (300.0f, 2000.0f);
    source.setTargetCurves (filledBandVector (-31.0f), filledBandVector (4.0f));
    const auto state = source.getState();
    const auto lowEnd = source.getBandQuality().getLowRegionEnd();
    const auto highStart = source.getBandQuality().getHighRegionStart();

    SpectralAnalysisModel model;
    model.prepare (makeSpec (2, 256));
    model.setRegionLimits (300.0f, 2000.0f);
    std::atomic<bool> running { true };

    // The restorer sets the length of the test: its 10000 restores end the other two loops through
    // the flag.
    std::thread restorer ([&] {
        for (int i = 0; i < 10000; ++i)
            model.setState (state);
        running = false;
    });
    std::thread targets ([&] {
        for (int i = 0; running; ++i)
            model.setTargetCurves (filledBandVector (i % 2 == 0 ? -20.0f : -40.0f), filledBandVector (6.0f));
    });

    juce::Random random (4);
    auto noise = render (2, 256, [&] (int, int64_t) { return random.nextFloat() - 0.5f; });
    while (running)
        feed (model, noise, 256);
    // Both writers must be finished before the results are read, and destroying a thread that is
    // still joinable would end the program.
    restorer.join();
    targets.join();

    EXPECT_EQ (model.getBandQuality().getLowRegionEnd(), lowEnd);
    EXPECT_EQ (model.getBandQuality().getHighRegionStart(), highStart);
    const auto mean = model.getBandQuality().getCurrentTargetMean();
    const auto tolerance = model.getBandQuality().getCurrentTolerance();
    // The writers push only flat curves, so two bands that differ show a mixture of two pushes.
    // The tolerance allows for rounding.
    for (size_t band = 0; band < numAnalysisBands; ++band)
    {
        ASSERT_NEAR (mean[band], mean[0], 1.0e-3f) << "a torn curve at band " << band;
        ASSERT_NEAR (tolerance[band], tolerance[0], 1.0e-3f) << "a torn curve at band " << band;
    }
    const bool restored = std::abs (mean[0] + 31.0f) < 1.0e-3f && std::abs (tolerance[0] - 4.0f) < 1.0e-3f;
    // For -20 and -40 the distance to -30 is 10, so this holds for both changes; for the restored
    // -31 the distance is 1. A mean of -31 with a tolerance of 6 matches neither writer and fails.
    const bool changed = std::abs (std::abs (mean[0] + 30.0f) - 10.0f) < 1.0e-3f && std::abs (tolerance[0] - 6.0f) < 1.0e-3f;
    EXPECT_TRUE (restored || changed)
        << "the mean and tolerance of one writer stay together";
}

TEST (OfflineAnalysis, WavFileGivesTheSameAverageAsTheLivePath)
{
    const auto file = juce::File::createTempFile (".wav");
    juce::Random random (13);
    // Rendered once, since a second rendering would draw other noise. The 144000 samples make 35
    // full frames with 640 left over, and both paths have to treat that rest alike.
    const auto audio = render (2, (int64_t) rate * 3, [&] (int c, int64_t i) {
        return 0.3f * sine (c == 0 ? 440.0 : 660.0, i) + 0.05f * (random.nextFloat() - 0.5f);
    });
    {
        // The scope ends the writer before the file is opened for reading, so that its data and
        // header are complete.
        juce::WavAudioFormat wav;
        // JUCE stores 32-bit WAV samples as floating point, so the file adds no integer
        // quantisation to the comparison.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Offline: decoded in blocks of 16384 into the file analyzer.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    LTASAnalyzer::LTASProcessor offline ("track", (float) reader->sampleRate, (int) reader->numChannels);
    juce::AudioBuffer<float> block (2, (int) LTASAnalyzer::LTASProcessor::maximumBlockSize);
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += block.getNumSamples())
    {
        const auto length = (int) std::min<juce::int64> (block.getNumSamples(), reader->lengthInSamples - position);
        reader->read (&block, 0, length, position, true, true);
        // The view covers only what was read. The last block has 12928 samples, and the rest of
        // the buffer still holds the block before it.
        const zuvo::dsp::ChannelBlock view (block.getArrayOfWritePointers(), 2, 0, (uint64_t) length);
        offline.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
    }
    // The reader keeps the file open, and Windows would refuse to delete it.
    reader.reset();
    file.deleteFile();

    // Live: the processing model at the slow (cumulative) speed, in host-sized blocks.
    MainProcessingModel live;
    movra::ProcessSpec spec;
    spec.sampleRate = rate;
    spec.maximumBlockSize = 512;
    spec.inputChannels = movra::DynamicAudioBusChannelSet { "Left", "Right" };
    live.prepare (spec);
    live.getSpectralAnalysisModel().getLongTermAverage().setSpeed (analyzerSpeeds.at (AnalyzerSpeed::slow));
    // The live path takes a writable block, while the rendered audio is const.
    auto copy = audio;
    for (int start = 0; start < copy.getNumSamples(); start += 512)
    {
        const auto length = std::min (512, copy.getNumSamples() - start);
        live.process (juce::dsp::AudioBlock<float> (copy).getSubBlock ((size_t) start, (size_t) length));
    }

    const auto& a = offline.getResult();
    const auto& b = live.getSpectralAnalysisModel().getLongTermAverage().getAverage();
    for (size_t band = 0; band < numAnalysisBands; ++band)
        ASSERT_NEAR (a[band], b[band], 1.0e-3f) << band;
    // Two averages without any signal would match as well, so the level is checked too.
    EXPECT_GT (meanOf (a), -96.0f);
    EXPECT_EQ (offline.getName(), "track");
}
