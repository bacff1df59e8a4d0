// Costs of the signal analysis core and the band-projection analyzer against lean references
// doing the same transforms. The ratios are printed at the end; nothing here passes or fails on
// time.
#include <zuvo_dsp/zuvo_dsp.h>

#include "../support/RatioReporter.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace zuvo::dsp;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::uint32_t numChannels = 2;
constexpr std::uint64_t fftSize = 4096;
constexpr std::uint64_t tenSeconds = 480000;
constexpr std::uint64_t blockSize = 512;
constexpr std::uint64_t framesPerChannel = tenSeconds / fftSize;

/** Ten seconds of stereo noise in FFTW-aligned channels. */
struct TestAudio
{
    TestAudio()
    {
        std::mt19937 generator (1234);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (auto& channel : channels)
        {
            channel.resize (tenSeconds);
            for (std::size_t i = 0; i < tenSeconds; ++i)
                channel.data()[i] = noise (generator);
        }
        pointers[0] = channels[0].data();
        pointers[1] = channels[1].data();
    }

    ChannelBlock block (std::uint64_t start, std::uint64_t length) const { return { pointers, numChannels, start, length }; }

    FftwBuffer<float> channels[numChannels];
    float* pointers[numChannels] {};
};

const TestAudio& audio()
{
    static const TestAudio instance;
    return instance;
}

ProcessSpec analysisSpec()
{
    ProcessSpec spec (sampleRate, blockSize, numChannels);
    spec.setFftSize (static_cast<int> (fftSize));
    return spec;
}

/** The lean reference: one plan, executed on the frames where they lie. */
struct BareFft
{
    BareFft() : input (fftSize), output (fftSize / 2 + 1)
    {
        const std::lock_guard<std::mutex> planner (fftwPlannerLock());
        plan = fftwf_plan_dft_r2c_1d (static_cast<int> (fftSize), input.data(), asFftw (output.data()), RealFFT::forwardPlannerFlags());
    }

    ~BareFft()
    {
        const std::lock_guard<std::mutex> planner (fftwPlannerLock());
        fftwf_destroy_plan (plan);
    }

    FftwBuffer<float> input;
    FftwBuffer<std::complex<float>> output;
    fftwf_plan plan = nullptr;
};

void BM_BareFftwExecute4096 (benchmark::State& state)
{
    BareFft bare;
    std::copy (audio().channels[0].data(), audio().channels[0].data() + fftSize, bare.input.data());
    for (auto _ : state)
    {
        fftwf_execute (bare.plan);
        benchmark::ClobberMemory();
    }
}

void BM_RealFFTForward4096 (benchmark::State& state)
{
    RealFFT fft (fftSize);
    std::vector<std::complex<float>> spectrum (fft.getNumBins());
    const float* input = audio().channels[0].data();
    for (auto _ : state)
    {
        fft.forward (input, spectrum.data());
        benchmark::ClobberMemory();
    }
}

/** The transforms the STFT performs over ten seconds of stereo audio: every channel of every
    complete frame, executed in place on the audio. */
void BM_BareFftLoopTenSecondsStereo (benchmark::State& state)
{
    BareFft bare;
    for (auto _ : state)
    {
        for (std::uint64_t frame = 0; frame < framesPerChannel; ++frame)
            for (std::uint32_t c = 0; c < numChannels; ++c)
                fftwf_execute_dft_r2c (bare.plan, audio().pointers[c] + frame * fftSize, asFftw (bare.output.data()));
        benchmark::ClobberMemory();
    }
}

void BM_StftTenSecondsStereo (benchmark::State& state)
{
    ForwardShortTimeFourierTransform stft;
    stft.setWindowType (blackmanHarris); // as the product's analysis uses it
    stft.prepare (analysisSpec());
    std::uint64_t frames = 0;
    stft.onFrameTransformed = [&frames] (ShortTimeFourierTransform::FrameContext&) { ++frames; };

    for (auto _ : state)
    {
        stft.reset();
        for (std::uint64_t start = 0; start < tenSeconds; start += blockSize)
            stft.pushBlock (audio().block (start, std::min (blockSize, tenSeconds - start)));
        benchmark::ClobberMemory();
    }

    state.counters["frames"] = static_cast<double> (frames) / static_cast<double> (state.iterations());
}

/** The transforms the mixed-down analyzer performs: one per complete frame. */
void BM_BareFftLoopTenSecondsMono (benchmark::State& state)
{
    BareFft bare;
    for (auto _ : state)
    {
        for (std::uint64_t frame = 0; frame < framesPerChannel; ++frame)
            fftwf_execute_dft_r2c (bare.plan, audio().pointers[0] + frame * fftSize, asFftw (bare.output.data()));
        benchmark::ClobberMemory();
    }
}

/** The band-projection analyzer as the library sets it up (stereo metered, mixed down to one
    channel, transformed and projected onto 332 bands), fed in blocks of 512. */
void BM_AnalyzerTenSecondsStereo (benchmark::State& state)
{
    zuvo::BandProjectionAnalyzer analyzer;
    if (state.range (0) == 0)
        analyzer.disableLevelMeter();
    analyzer.prepare (analysisSpec());

    struct Counter : zuvo::BandProjectionAnalyzer::Listener
    {
        void bandMagnitudesReady (zuvo::BandProjectionAnalyzer&, std::size_t) override { ++frames; }
        std::uint64_t frames = 0;
    } counter;
    analyzer.addListener (&counter);

    for (auto _ : state)
    {
        analyzer.reset();
        for (std::uint64_t start = 0; start < tenSeconds; start += blockSize)
            analyzer.process (ProcessContextReadOnly<float> (audio().block (start, std::min (blockSize, tenSeconds - start))));
        benchmark::ClobberMemory();
    }

    state.counters["frames"] = static_cast<double> (counter.frames) / static_cast<double> (state.iterations());
    analyzer.removeListener (&counter);
}

BENCHMARK (BM_BareFftwExecute4096);
BENCHMARK (BM_RealFFTForward4096);
BENCHMARK (BM_BareFftLoopTenSecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StftTenSecondsStereo)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BareFftLoopTenSecondsMono)->Unit (benchmark::kMillisecond);
// Argument 1: as the library sets it up; 0: the same without its level meter, to show what the
// per-block metering of every input sample costs next to the transforms.
BENCHMARK (BM_AnalyzerTenSecondsStereo)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        reporter.printRatio ("RealFFT forward / bare fftwf_execute (4096)", "BM_RealFFTForward4096", "BM_BareFftwExecute4096", 1.3);
        reporter.printRatio ("STFT / bare FFT loop (10 s stereo 48 kHz)", "BM_StftTenSecondsStereo", "BM_BareFftLoopTenSecondsStereo", 1.3);
        reporter.printRatio ("analyzer / bare FFT loop (10 s stereo 48 kHz noise, blocks of 512)", "BM_AnalyzerTenSecondsStereo/1",
                             "BM_BareFftLoopTenSecondsMono", 1.5);
        reporter.printRatio ("analyzer without level meter / bare FFT loop (same audio)", "BM_AnalyzerTenSecondsStereo/0",
                             "BM_BareFftLoopTenSecondsMono", 1.5);
    });
}
