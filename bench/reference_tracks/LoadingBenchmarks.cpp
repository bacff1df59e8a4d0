// Loading a reference track: decoding a 5-minute stereo 44.1 kHz 16-bit WAV or FLAC file in the
// loader's blocks and running them through the file analyzer, against the sum of decoding the
// same file alone with JUCE's reader and the bare forward transforms of its frames; and the same
// load through the audio-file reader, whose decoder process sends the blocks over a pipe, against
// that in-process decode and analysis of the same file. The ratios (of medians, with
// --benchmark_repetitions) are printed at the end; nothing here passes or fails on time.
#include "analysis/LTASAnalyzer.h"

#include <zuvo_async/zuvo_async.h>

#include "../support/BareTransforms.h"
#include "../support/RatioReporter.h"

#include <array>
#include <cstdio>
#include <map>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 16384;

constexpr int length = (int) rate * 300;
constexpr int fftSize = 4096;

/** Five minutes of stereo noise, as the 16-bit file holds it. */
const juce::AudioBuffer<float>& trackAudio()
{
    static const juce::AudioBuffer<float> audio = [] {
        juce::AudioBuffer<float> b (2, length);
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));
        return b;
    }();
    return audio;
}

enum Format
{
    wav = 0,
    flac = 1
};

const juce::File& trackFile (int format)
{
    static const juce::TemporaryFile holders[2] { juce::TemporaryFile (".wav"), juce::TemporaryFile (".flac") };
    static const juce::File files[2] = { holders[0].getFile(), holders[1].getFile() };
    static const bool written = [] {
        for (int f = 0; f < 2; ++f)
        {
            std::unique_ptr<juce::AudioFormat> audioFormat;
            if (f == wav)
                audioFormat = std::make_unique<juce::WavAudioFormat>();
            else
                audioFormat = std::make_unique<juce::FlacAudioFormat>();
            std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (new juce::FileOutputStream (files[f]), rate, 2, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (trackAudio(), 0, length);
        }
        return true;
    }();
    juce::ignoreUnused (written);
    return files[format];
}

template <typename BlockFn>
void decode (int format, BlockFn&& onBlock)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (trackFile (format)));
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, blockSize);
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, reader->lengthInSamples - position);
        reader->read (&buffer, 0, n, position, true, true);
        onBlock (buffer, n);
    }
}

void BM_DecodeOnly (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    for (auto _ : state)
        decode (format, [] (juce::AudioBuffer<float>& buffer, int) { benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]); });
}

/** The forward transforms of the frames the analysis makes of the same audio, and nothing else. */
void BM_BareTransforms (benchmark::State& state)
{
    arvo::bench::BareTransforms bare (fftSize);
    for (auto _ : state)
        bare.run (trackAudio());
}

void BM_DecodeAndAnalyse (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    for (auto _ : state)
    {
        LTASAnalyzer::LTASProcessor processor ("track", (float) rate, 2);
        decode (format, [&] (juce::AudioBuffer<float>& buffer, int n) {
            const zuvo::dsp::ChannelBlock view (buffer.getArrayOfWritePointers(), 2, 0, (uint64_t) n);
            processor.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
        });
        benchmark::DoNotOptimize (processor.getResult()[7]);
    }
}

/** The load as the loader makes it: the reader starts its decoder process for the file, and every
    block it sends goes through the analysis on the reader's thread. */
void BM_LoadThroughReader (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    const auto& file = trackFile (format);
    for (auto _ : state)
    {
        zuvo::AsyncAudioFileReader reader;
        std::unique_ptr<LTASAnalyzer::LTASProcessor> processor;
        reader.prepareCallback = [&] (const juce::File&, float sampleRate, const juce::AudioChannelSet& channels, const juce::AudioFormatReader&)
        {
            processor = std::make_unique<LTASAnalyzer::LTASProcessor> ("track", sampleRate, channels.size());
            return 0;
        };
        reader.blockCallback = [&] (juce::dsp::AudioBlock<float> block, const juce::File&, int, int)
        {
            std::array<float*, 2> channels { block.getChannelPointer (0), block.getChannelPointer (1) };
            const zuvo::dsp::ChannelBlock view (channels.data(), 2, 0, (uint64_t) block.getNumSamples());
            processor->process (zuvo::dsp::ProcessContextReadOnly<float> (view));
            return 0;
        };
        const auto result = reader.processFile (file, blockSize).get();
        if (result.code != 0)
            state.SkipWithError ("the reader refused the file");
        benchmark::DoNotOptimize (processor->getResult()[7]);
    }
}

BENCHMARK (BM_DecodeOnly)->Arg (wav)->Arg (flac)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BareTransforms)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeAndAnalyse)->Arg (wav)->Arg (flac)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadThroughReader)->Arg (wav)->Arg (flac)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        reporter.printRatioToSum ("load / (decode alone + bare transforms) (5 min stereo 44.1 kHz 16-bit WAV)",
                                  "BM_DecodeAndAnalyse/0", "BM_DecodeOnly/0", "BM_BareTransforms", 1.3);
        reporter.printRatioToSum ("load / (decode alone + bare transforms) (5 min stereo 44.1 kHz 16-bit FLAC)",
                                  "BM_DecodeAndAnalyse/1", "BM_DecodeOnly/1", "BM_BareTransforms", 1.3);
        reporter.printRatio ("load through the decoder process / in-process decode and analysis (5 min WAV)",
                             "BM_LoadThroughReader/0/real_time", "BM_DecodeAndAnalyse/0", 1.5);
        reporter.printRatio ("load through the decoder process / in-process decode and analysis (5 min FLAC)",
                             "BM_LoadThroughReader/1/real_time", "BM_DecodeAndAnalyse/1", 1.5);
    });
}
