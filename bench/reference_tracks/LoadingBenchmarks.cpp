// Loading a reference track: decoding a 5-minute stereo 44.1 kHz WAV in the loader's blocks and
// running them through the file analyzer, against decoding the same file alone with JUCE's
// reader. The ratio is printed at the end; nothing here passes or fails on time.
#include "processing/LTASAnalyzer.h"

#include "../support/RatioReporter.h"

#include <cstdio>
#include <map>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 16384;

const juce::File& trackFile()
{
    static const juce::TemporaryFile holder (".wav");
    static const juce::File file = [] {
        const auto f = holder.getFile();
        const int length = (int) rate * 300;
        juce::AudioBuffer<float> audio (2, length);
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (f), rate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return f;
    }();
    return file;
}

template <typename BlockFn>
void decode (BlockFn&& onBlock)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (trackFile()));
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
    for (auto _ : state)
        decode ([] (juce::AudioBuffer<float>& buffer, int) { benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]); });
}

void BM_DecodeAndAnalyse (benchmark::State& state)
{
    for (auto _ : state)
    {
        LTASAnalyzer::LTASProcessor processor ("track", (float) rate, 2);
        decode ([&] (juce::AudioBuffer<float>& buffer, int n) {
            const zuvo::dsp::ChannelBlock view (buffer.getArrayOfWritePointers(), 2, 0, (uint64_t) n);
            processor.process (zuvo::dsp::ProcessContextReadOnly<float> (view));
        });
        benchmark::DoNotOptimize (processor.getResult()[7]);
    }
}

BENCHMARK (BM_DecodeOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeAndAnalyse)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        reporter.printRatio ("decode and analysis / decode alone (5 min stereo 44.1 kHz WAV)",
                             "BM_DecodeAndAnalyse", "BM_DecodeOnly", 1.5);
    });
}
