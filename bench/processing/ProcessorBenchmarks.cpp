// The whole processor's block callback against a lean reference that performs the same forward
// transforms (one 4096-point real FFT per channel and frame). The ratio is printed at the end;
// nothing here passes or fails on time.
#include "PluginProcessor.h"
#include "../../tests/zuvo_utilities/TemporaryHome.h"

#include "../support/RatioReporter.h"
#include <fftw3.h>

#include <cstdio>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr int fftSize = 4096;
constexpr int sixtySeconds = 48000 * 60;

const juce::AudioBuffer<float>& programme()
{
    static const juce::AudioBuffer<float> buffer = [] {
        juce::AudioBuffer<float> b (numChannels, sixtySeconds);
        std::mt19937 generator (99);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < sixtySeconds; ++i)
                b.setSample (c, i, noise (generator));
        return b;
    }();
    return buffer;
}

void BM_BareFftLoopSixtySecondsStereo (benchmark::State& state)
{
    const auto& audio = programme();
    auto* input = fftwf_alloc_real (fftSize);
    auto* output = fftwf_alloc_complex (fftSize / 2 + 1);
    const auto plan = fftwf_plan_dft_r2c_1d (fftSize, input, output, FFTW_MEASURE);

    for (auto _ : state)
    {
        for (int frame = 0; frame + fftSize <= audio.getNumSamples(); frame += fftSize)
            for (int c = 0; c < numChannels; ++c)
            {
                std::copy_n (audio.getReadPointer (c, frame), fftSize, input);
                fftwf_execute (plan);
                benchmark::DoNotOptimize (output[7][0]);
            }
    }

    fftwf_destroy_plan (plan);
    fftwf_free (output);
    fftwf_free (input);
}

void BM_ProcessorSixtySecondsStereo (benchmark::State& state)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto& audio = programme();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= audio.getNumSamples(); start += blockSize)
        {
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, audio, c, start, blockSize);
            processor.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (processor.getModel().getSpectralAnalysisModel().getSmoothedAverage()[7]);
    }
    processor.releaseResources();
}

BENCHMARK (BM_BareFftLoopSixtySecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorSixtySecondsStereo)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        reporter.printRatio ("processor processBlock / bare FFT loop (60 s stereo 48 kHz noise, blocks of 512)",
                             "BM_ProcessorSixtySecondsStereo", "BM_BareFftLoopSixtySecondsStereo", 2.0);
    });
}
