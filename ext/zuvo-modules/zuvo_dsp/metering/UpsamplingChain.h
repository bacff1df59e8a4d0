#pragma once

#include "../containers/SampleBlock.h"
#include "../processing/ProcessSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** A delay of a fixed number of samples with a fractional remainder (linear interpolation), for
    float or packed samples. Allocates in setMaximumDelay only. */
template <typename T>
class FractionalDelay
{
public:
    void setMaximumDelay (std::uint32_t channels, std::uint32_t maximumDelay)
    {
        ring.setSize (channels, maximumDelay + 2);
        position = 0;
    }

    /** Clamped to 0 ... maximum. */
    void setDelay (double samples) noexcept
    {
        const auto maximum = static_cast<double> (ring.getNumSamples() >= 2 ? ring.getNumSamples() - 2 : 0);
        const auto d = std::clamp (samples, 0.0, maximum);
        whole = static_cast<std::uint64_t> (d);
        fraction = static_cast<float> (d - static_cast<double> (whole));
    }

    double getDelay() const noexcept { return static_cast<double> (whole) + fraction; }
    void clear() noexcept { ring.clear(); }

    void process (const SampleBlock<T>& block) noexcept
    {
        const auto size = ring.getNumSamples();
        if (size == 0 || (whole == 0 && fraction == 0.0f))
            return;

        const auto channels = std::min (block.numChannels, ring.getNumChannels());
        std::uint64_t p = position;
        for (std::uint32_t c = 0; c < channels; ++c)
        {
            T* samples = block.getChannelPointer (c);
            T* history = ring.channel (c);
            p = position;
            for (std::uint64_t i = 0; i < block.numSamples; ++i)
            {
                history[p] = samples[i];
                const auto a = (p + size - whole) % size;
                const auto b = (a + size - 1) % size;
                samples[i] = history[a] * (1.0f - fraction) + history[b] * fraction;
                p = p + 1 == size ? 0 : p + 1;
            }
        }
        position = p;
    }

private:
    SampleBuffer<T> ring;
    std::uint64_t position = 0;
    std::uint64_t whole = 0;
    float fraction = 0.0f;
};

/** Raises the sample rate by 2 per stage with half-band equiripple FIR up-samplers. The factor
    comes from the process spec ("ResampleResamplingFactorProcessSpecID"); a factor that is not a
    power of two rounds up to the next stage count, so the output rate is never below the factor
    asked for. T is float, or FloatLanes for channels packed four per register.

    prepare allocates and designs the filters (never on the audio thread); process and reset
    allocate nothing. */
template <typename T>
class UpsamplingChain
{
public:
    void prepare (const ProcessSpec& spec)
    {
        factor = std::max (1, std::abs (spec.getExtraInt (ResampleProcessSpecIds::resamplingFactor)));
        std::size_t count = 0;
        while ((std::int64_t { 1 } << count) < factor)
            ++count;

        stages.clear();
        stages.resize (count);
        std::uint64_t blockSize = spec.maximumBlockSize;
        latency = 0.0;
        for (std::size_t k = 0; k < count; ++k)
        {
            auto& stage = stages[k];
            const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (
                k == 0 ? 0.05f : 0.1f, -90.0f + 10.0f * static_cast<float> (k));
            stage.coefficients.assign (coefficients->getRawCoefficients(), coefficients->getRawCoefficients() + coefficients->getFilterOrder() + 1);
            const auto taps = stage.coefficients.size();
            stage.history.setSize (spec.numChannels, (taps + 1) / 2);
            blockSize *= 2;
            stage.output.setSize (spec.numChannels, blockSize);
            stage.delay.setMaximumDelay (spec.numChannels, 16);
            latency += static_cast<double> (taps - 1) / 2.0 / static_cast<double> (std::uint64_t { 1 } << (k + 1));
        }

        // Whole-sample latency: the last stage adds the output samples that make up the missing
        // fraction (at most 15).
        if (const auto fraction = latency - std::floor (latency); fraction > 0.0 && ! stages.empty())
        {
            const auto scale = static_cast<double> (std::uint64_t { 1 } << stages.size());
            const auto extra = std::min (15.0, std::floor (scale * (1.0 - fraction)));
            stages.back().delay.setDelay (extra);
            latency += extra / scale;
        }
    }

    /** The upsampled block: a view of the last stage's buffer (the input itself without stages).
        The input must not be longer than the prepared maximum block size. */
    SampleBlock<T> process (const SampleBlock<T>& input) noexcept
    {
        auto block = input;
        for (auto& stage : stages)
            block = stage.process (block);
        return block;
    }

    void reset() noexcept
    {
        for (auto& stage : stages)
        {
            stage.history.clear();
            stage.output.clear();
            stage.delay.clear();
        }
    }

    int getFactor() const noexcept { return factor; }
    std::size_t getNumStages() const noexcept { return stages.size(); }
    std::int64_t getOversamplingFactor() const noexcept { return std::int64_t { 1 } << stages.size(); }
    /** Group delay of the chain in input samples. */
    double getLatency() const noexcept { return latency; }
    std::size_t getNumCoefficients (std::size_t stage) const noexcept { return stages[stage].coefficients.size(); }

private:
    struct Stage
    {
        /** One input sample gives two output samples: the even taps of the symmetric filter
            over the history, and the centre tap alone (every other tap of a half-band filter is
            zero). history[j] is the filter's state at position 2j; the newest input sits last. */
        SampleBlock<T> process (const SampleBlock<T>& input) noexcept
        {
            const auto n = std::min (input.numSamples, output.getNumSamples() / 2);
            const auto taps = coefficients.size();
            const auto m = history.getNumSamples();
            const auto centre = taps / 2;
            const auto channels = std::min (input.numChannels, history.getNumChannels());
            const float* c = coefficients.data();

            for (std::uint32_t ch = 0; ch < channels; ++ch)
            {
                const T* x = input.getChannelPointer (ch);
                T* h = history.channel (ch);
                T* y = output.channel (ch);
                for (std::uint64_t i = 0; i < n; ++i)
                {
                    h[m - 1] = x[i] * 2.0f;
                    T even {};
                    for (std::size_t k = 0; k <= centre; k += 2)
                        even = even + (h[k / 2] + h[m - 1 - k / 2]) * c[k];
                    y[2 * i] = even;
                    y[2 * i + 1] = h[(centre + 1) / 2] * c[centre];
                    std::copy (h + 1, h + m, h);
                }
            }

            auto result = output.block (2 * n);
            delay.process (result);
            return result;
        }

        std::vector<float> coefficients;
        SampleBuffer<T> history;
        SampleBuffer<T> output;
        FractionalDelay<T> delay;
    };

    int factor = 1;
    std::vector<Stage> stages;
    double latency = 0.0;
};
} // namespace zuvo::dsp
