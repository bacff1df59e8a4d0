// The partitioned convolution engine against the plainest FFT convolution of the same signal
// with the same impulse response: one transform of the whole signal, one of the response, one
// product and one inverse transform. The ratios are printed at the end; nothing here passes or
// fails on time.
#include <zuvo_dsp/zuvo_dsp.h>

#include "../support/RatioReporter.h"

#include <random>

using namespace zuvo::dsp;

namespace
{
constexpr std::uint64_t signalLength = 480000; // 10 s at 48 kHz
constexpr std::uint64_t responseLength = 8192;
constexpr std::uint64_t partitionSize = 512;

std::vector<float> noise (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = d (generator);
    return x;
}

const std::vector<float>& signal()
{
    static const auto x = noise (signalLength, 1);
    return x;
}

const std::vector<float>& response()
{
    static const auto h = noise (responseLength, 2);
    return h;
}

/** One FFT long enough for the whole linear convolution. */
void BM_DirectFftConvolutionTenSeconds (benchmark::State& state)
{
    std::uint64_t size = 1;
    while (size < signalLength + responseLength - 1)
        size *= 2;

    RealFFT fft (size);
    FftwBuffer<float> time (size);
    FftwBuffer<std::complex<float>> signalSpectrum (size / 2 + 1), responseSpectrum (size / 2 + 1);

    for (auto _ : state)
    {
        std::fill_n (time.data(), size, 0.0f);
        std::copy (response().begin(), response().end(), time.data());
        fft.forward (time.data(), responseSpectrum.data());
        std::fill_n (time.data(), size, 0.0f);
        std::copy (signal().begin(), signal().end(), time.data());
        fft.forward (time.data(), signalSpectrum.data());
        complexMultiply (signalSpectrum.data(), responseSpectrum.data(), signalSpectrum.data(), size / 2 + 1);
        fft.inverse (signalSpectrum.data(), time.data());
        benchmark::ClobberMemory();
    }
}

/** The engine in host blocks of the given length (the partition size, or shorter blocks that
    make it recompute the head of every partition at every call). */
void BM_PartitionedConvolutionTenSeconds (benchmark::State& state)
{
    const auto blockSize = static_cast<std::uint64_t> (state.range (0));
    FFTConvolutionEngine engine;
    engine.prepare (ProcessSpec (48000.0, static_cast<std::uint32_t> (blockSize), 1), partitionSize, responseLength);
    const float* responseChannels[] = { response().data() };
    engine.loadImpulseResponse (responseChannels, 1, responseLength);

    std::vector<float> output (signalLength);
    float* in[] = { const_cast<float*> (signal().data()) };
    float* out[] = { output.data() };

    for (auto _ : state)
    {
        for (std::uint64_t start = 0; start < signalLength; start += blockSize)
        {
            const auto n = std::min (blockSize, signalLength - start);
            engine.process (ChannelBlock (in, 1, start, n), ChannelBlock (out, 1, start, n));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_DirectFftConvolutionTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PartitionedConvolutionTenSeconds)->Arg (512)->Arg (128)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter) {
        reporter.printRatio ("partitioned convolution (B 512, blocks of 512) / one-FFT convolution (10 s, 8192-tap response)",
                             "BM_PartitionedConvolutionTenSeconds/512", "BM_DirectFftConvolutionTenSeconds", 2.0);
        reporter.printRatio ("partitioned convolution (B 512, blocks of 128) / one-FFT convolution (same)",
                             "BM_PartitionedConvolutionTenSeconds/128", "BM_DirectFftConvolutionTenSeconds", 4.0);
    });
}
