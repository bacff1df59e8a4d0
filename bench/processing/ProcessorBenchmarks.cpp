// The whole processor's block callback and the product's analyzer against the bare forward
// transforms of the same frames (one 4096-point real FFT per channel and frame), with a lean
// spectrum-averaging pipeline on the same FFTW calls printed beside them. The ratios are printed
// at the end; nothing here passes or fails on time. Run with --benchmark_repetitions=N on a
// shared machine: the ratios then use the medians.
#include "PluginProcessor.h"
#include "../../tests/zuvo_utilities/TemporaryHome.h"

#include "../support/BareTransforms.h"
#include "../support/RatioReporter.h"

#include <cstdio>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr int fftSize = 4096;
constexpr int numBins = fftSize / 2 + 1;
constexpr int sixtySeconds = 48000 * 60;

juce::AudioBuffer<float>& programme()
{
    static juce::AudioBuffer<float> buffer = [] {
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
    arvo::bench::BareTransforms bare (fftSize);
    for (auto _ : state)
        bare.run (programme());
}

/** What a minimal spectrum analyzer on the same FFTW calls does per frame and channel: window
    while copying in, transform, power per bin, the 332 triangular band sums over each band's
    bins, and an average of the band powers. Plain loops, no framework around them. */
void BM_LeanPipelineSixtySecondsStereo (benchmark::State& state)
{
    const auto& audio = programme();
    arvo::bench::BareTransforms transforms (fftSize);
    auto* input = transforms.getInput();
    auto* output = transforms.getOutput();
    const auto plan = transforms.getPlan();

    std::vector<float> window ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
    {
        const double x = juce::MathConstants<double>::twoPi * i / (fftSize - 1);
        window[(size_t) i] = (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x));
    }

    // The same band layout and weights the product uses, kept as one dense run per band.
    zuvo::BandProjection<zuvo::BandLimitedLinLogBandGenerator> layout;
    layout.setFrequencyRange (500.0f, 22000.0f);
    layout.prepare (sampleRate, fftSize);
    const auto numBands = layout.getWeights().size();
    std::vector<int> start (numBands), length (numBands);
    std::vector<std::vector<float>> weights (numBands);
    for (size_t b = 0; b < numBands; ++b)
    {
        start[b] = std::min (layout.getStartBins()[b], numBins);
        length[b] = std::max (0, std::min (layout.getEndBins()[b], numBins) - start[b]);
        weights[b].assign (layout.getWeights()[b].begin() + start[b], layout.getWeights()[b].begin() + start[b] + length[b]);
    }

    std::vector<float> power ((size_t) numBins);
    std::vector<float> average (numBands * numChannels, 0.0f);
    for (auto _ : state)
    {
        int frames = 0;
        for (int frame = 0; frame + fftSize <= audio.getNumSamples(); frame += fftSize, ++frames)
            for (int c = 0; c < numChannels; ++c)
            {
                const float* x = audio.getReadPointer (c, frame);
                for (int i = 0; i < fftSize; ++i)
                    input[i] = x[i] * window[(size_t) i];
                fftwf_execute (plan);
                for (int k = 0; k < numBins; ++k)
                    power[(size_t) k] = output[k][0] * output[k][0] + output[k][1] * output[k][1];
                const float weight = 1.0f / (float) (frames + 1);
                for (size_t b = 0; b < numBands; ++b)
                {
                    float sum = 0.0f;
                    const float* w = weights[b].data();
                    const float* p = power.data() + start[b];
                    for (int k = 0; k < length[b]; ++k)
                        sum += w[k] * p[k];
                    auto& a = average[(size_t) c * numBands + b];
                    a += (sum - a) * weight;
                }
            }
        benchmark::DoNotOptimize (average.data());
        benchmark::ClobberMemory();
    }
}

/** The band-projection analyzer in the product's set-up (each channel analysed, Blackman-Harris,
    332 bands, band rows in dB), without the rest of the measurement. */
void BM_AnalyzerSixtySecondsStereo (benchmark::State& state)
{
    AnalysisModel analyzer;
    zuvo::dsp::ProcessSpec spec (sampleRate, blockSize, numChannels);
    spec.setFftSize (fftSize);
    analyzer.prepare (spec);
    auto& audio = programme();

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= audio.getNumSamples(); start += blockSize)
        {
            const zuvo::dsp::ChannelBlock block (audio.getArrayOfWritePointers(), numChannels, (uint64_t) start, blockSize);
            analyzer.process (zuvo::dsp::ProcessContextReadOnly<float> (block));
        }
        benchmark::DoNotOptimize (analyzer.getChannelBandLevels()[0][7]);
    }
}

void BM_ProcessorSixtySecondsStereo (benchmark::State& state)
{
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto& audio = programme();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // The host's blocks are the programme's own memory, as a host hands over its buffers:
        // what is timed is the block callback, not a copy made for the benchmark.
        for (int start = 0; start + blockSize <= audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), numChannels, start, blockSize);
            processor.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (processor.getModel().getSpectralAnalysisModel().getSmoothedAverage()[7]);
    }
    processor.releaseResources();
}

BENCHMARK (BM_BareFftLoopSixtySecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LeanPipelineSixtySecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AnalyzerSixtySecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorSixtySecondsStereo)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        std::printf ("kernels: %s\n", zuvo::dsp::SpectrumKernels::instructionSet());
        reporter.printRatio ("processor processBlock / bare FFT loop (60 s stereo 48 kHz noise, blocks of 512)",
                             "BM_ProcessorSixtySecondsStereo", "BM_BareFftLoopSixtySecondsStereo", 1.5);
        reporter.printRatio ("analyzer (product set-up) / bare FFT loop (same audio)",
                             "BM_AnalyzerSixtySecondsStereo", "BM_BareFftLoopSixtySecondsStereo", 1.3);
        reporter.printComparison ("lean FFTW pipeline (window, transform, power, band sums) / bare FFT loop",
                                  "BM_LeanPipelineSixtySecondsStereo", "BM_BareFftLoopSixtySecondsStereo");
        reporter.printComparison ("processor processBlock / lean FFTW pipeline",
                                  "BM_ProcessorSixtySecondsStereo", "BM_LeanPipelineSixtySecondsStereo");
    });
}
