#pragma once

#include "../containers/Listeners.h"
#include "../framing/BlockFramer.h"
#include "UpsamplingChain.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zuvo::dsp
{
/** Measures inter-sample (true) peaks and can hold them under a ceiling.

    The input is upsampled to at least 176.4 kHz; every block of `inputBlockLength` input samples
    (and the matching upsampled block) gives one peak per channel: the largest magnitude of the
    upsampled block, raised by 0.1 dB. Listeners hear every block's peaks, and separately when
    every channel is above -1 dB.

    process replaces the audio with the input delayed by the upsampler's latency plus one block,
    each block scaled down by ceiling / peak where its true peak exceeds the ceiling (the extra
    block of delay lets the scaling reach every sample of the block it was measured on). Without
    a ceiling (the default) the audio is only delayed.

    T is float, or FloatLanes for channels packed four per register. prepare allocates (never on
    the audio thread); process allocates nothing; reset can be asked for from any thread and
    takes effect at the next process. Listeners are called on the audio thread. */
template <typename T>
class TruePeakMeter
{
public:
    static constexpr std::uint64_t inputBlockLength = 8;
    static constexpr float truePeakGain = 1.01157f;
    static constexpr float limitGain = 0.8912509f;

    struct Listener
    {
        virtual ~Listener() = default;
        /** Every channel's peak is above -1 dB. */
        virtual void peaksAboveLimit (const std::vector<float>& blockPeaks, const std::vector<float>& output) {}
        virtual void peaksMeasured (const std::vector<float>& blockPeaks, const std::vector<float>& output) {}
        virtual void meterReset() {}
    };

    TruePeakMeter() { direct.setMaximumDelay (0, 1000); }

    /** Message thread, while no block is processed. */
    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    void prepare (const ProcessSpec& spec)
    {
        factor = static_cast<std::uint64_t> (std::ceil (176400.0 / std::max (1.0, spec.sampleRate)));
        maximumBlockSize = std::max<std::uint64_t> (1, spec.maximumBlockSize);
        ProcessSpec resamplerSpec = spec;
        resamplerSpec.setExtraValue (ResampleProcessSpecIds::resamplingFactor, static_cast<int> (factor));
        resampler.prepare (resamplerSpec);

        direct.setMaximumDelay (spec.numChannels, 1000);
        direct.setDelay (std::clamp (resampler.getLatency(), 0.0, 999.0));

        const auto oversampling = static_cast<std::uint64_t> (resampler.getOversamplingFactor());
        peakFramer.prepare (spec.numChannels, { inputBlockLength * oversampling, inputBlockLength * oversampling, {}, {}, false });
        peakFramer.step = [this] (const SampleBlock<T>& block) { measureBlock (block); };

        directBlock.setSize (spec.numChannels, inputBlockLength);
        directPosition = 0;

        numScalarChannels = spec.numChannels * lanesPerSample();
        if (spec.hasExtraValue (SIMDProcessSpecIds::scalarNumChannels))
            numScalarChannels = std::min<std::uint64_t> (numScalarChannels, static_cast<std::uint64_t> (spec.getExtraInt (SIMDProcessSpecIds::scalarNumChannels)));

        peakRing.assign ((spec.maximumBlockSize + inputBlockLength - 1) / inputBlockLength + 2, std::vector<float> (numScalarChannels, 0.0f));
        ringWrite = ringRead = 0;
        blockPeaks.assign (numScalarChannels, 0.0f);
        outputPeaks.assign (numScalarChannels, 0.0f);
        resetRequested.store (false);
    }

    void setCeiling (float decibels) noexcept { ceiling.store (std::pow (10.0f, 0.05f * decibels)); }
    float getCeiling() const noexcept { return ceiling.load(); }

    /** Any thread. */
    void reset() noexcept
    {
        resetRequested.store (true);
        peakFramer.requestReset();
    }

    /** Audio thread. */
    void process (const SampleBlock<T>& block, bool bypassed = false) noexcept
    {
        if (resetRequested.exchange (false))
        {
            resampler.reset();
            direct.clear();
            directBlock.clear(); // the position stays: it runs in step with the peak framer's
            for (auto& entry : peakRing)
                std::fill (entry.begin(), entry.end(), 0.0f);
            ringWrite = ringRead = 0;
            callListenersBackwards (listeners, [] (Listener& l) { l.meterReset(); });
        }

        if (bypassed || block.isEmpty())
            return;

        // Longer blocks than prepared go through in pieces that fit the stage buffers.
        for (std::uint64_t done = 0; done < block.numSamples; done += maximumBlockSize)
        {
            const auto piece = block.getSubBlock (done, maximumBlockSize);
            peakFramer.push (resampler.process (piece));
            direct.process (piece);
            delayAndLimit (piece);
        }
    }

    std::uint64_t getFactor() const noexcept { return factor; }
    std::size_t getNumStages() const noexcept { return resampler.getNumStages(); }
    std::int64_t getOversamplingFactor() const noexcept { return resampler.getOversamplingFactor(); }
    /** The upsampler's group delay, in input samples. */
    double getResamplerLatency() const noexcept { return resampler.getLatency(); }
    /** How much later process gives back the audio, in input samples. */
    double getLatency() const noexcept { return direct.getDelay() + static_cast<double> (inputBlockLength); }
    const std::vector<float>& getBlockPeaks() const noexcept { return blockPeaks; }
    const std::vector<float>& getOutputPeaks() const noexcept { return outputPeaks; }

private:
    static constexpr std::uint64_t lanesPerSample() noexcept { return std::is_same_v<T, float> ? 1 : laneCount; }

    static float lane (const T& x, std::size_t i) noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return x;
        else
            return x.get (i);
    }

    static T magnitude (const T& x) noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return std::abs (x);
        else
            return laneAbs (x);
    }

    static T maximum (const T& a, const T& b) noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return std::max (a, b);
        else
            return laneMax (a, b);
    }

    /** The peak framer's step. */
    void measureBlock (const SampleBlock<T>& block) noexcept
    {
        auto& entry = peakRing[ringWrite];
        for (std::uint32_t c = 0; c < block.numChannels; ++c)
        {
            const T* x = block.getChannelPointer (c);
            T peak {};
            for (std::uint64_t i = 0; i < block.numSamples; ++i)
                peak = maximum (peak, magnitude (x[i]));
            for (std::size_t l = 0; l < lanesPerSample(); ++l)
                if (const auto index = c * lanesPerSample() + l; index < numScalarChannels)
                    entry[index] = lane (peak, l) * truePeakGain;
        }
        ringWrite = (ringWrite + 1) % peakRing.size();

        const float limit = ceiling.load();
        bool allAbove = ! entry.empty();
        for (std::size_t i = 0; i < entry.size(); ++i)
        {
            blockPeaks[i] = entry[i];
            outputPeaks[i] = std::min (entry[i], limit);
            allAbove = allAbove && outputPeaks[i] > limitGain;
        }

        callListenersBackwards (listeners, [this] (Listener& l) { l.peaksMeasured (blockPeaks, outputPeaks); });
        if (allAbove)
            callListenersBackwards (listeners, [this] (Listener& l) { l.peaksAboveLimit (blockPeaks, outputPeaks); });
    }

    /** Gives back the previous complete block (already scaled) while collecting the current one;
        a completed block is scaled by the peaks the upsampled path measured for it. */
    void delayAndLimit (const SampleBlock<T>& block) noexcept
    {
        const auto channels = std::min (block.numChannels, directBlock.getNumChannels());
        std::uint64_t done = 0;
        while (done < block.numSamples)
        {
            const auto n = std::min (inputBlockLength - directPosition, block.numSamples - done);
            for (std::uint32_t c = 0; c < channels; ++c)
            {
                T* audio = block.getChannelPointer (c) + done;
                T* held = directBlock.channel (c) + directPosition;
                for (std::uint64_t i = 0; i < n; ++i)
                    std::swap (audio[i], held[i]);
            }
            done += n;
            directPosition += n;

            if (directPosition == inputBlockLength)
            {
                directPosition = 0;
                scaleHeldBlock();
            }
        }
    }

    void scaleHeldBlock() noexcept
    {
        if (ringRead == ringWrite)
            return; // no measurement for this block (not possible while both paths run together)

        const auto& peaks = peakRing[ringRead];
        ringRead = (ringRead + 1) % peakRing.size();
        const float limit = ceiling.load();

        for (std::uint32_t c = 0; c < directBlock.getNumChannels(); ++c)
        {
            T gain {};
            bool scale = false;
            for (std::size_t l = 0; l < lanesPerSample(); ++l)
            {
                const auto index = c * lanesPerSample() + l;
                const float peak = index < peaks.size() ? peaks[index] : 0.0f;
                const float g = peak > limit ? limit / peak : 1.0f;
                scale = scale || peak > limit;
                if constexpr (std::is_same_v<T, float>)
                    gain = g;
                else
                    gain.set (l, g);
            }
            if (scale)
                for (std::uint64_t i = 0; i < inputBlockLength; ++i)
                    directBlock.channel (c)[i] = directBlock.channel (c)[i] * gain;
        }
    }

    juce::Array<Listener*> listeners;
    UpsamplingChain<T> resampler;
    FractionalDelay<T> direct;
    BlockFramer<T> peakFramer;
    SampleBuffer<T> directBlock;
    std::uint64_t directPosition = 0;
    std::atomic<bool> resetRequested { false };
    std::uint64_t factor = 1;
    std::uint64_t maximumBlockSize = 1;
    std::uint64_t numScalarChannels = 0;
    std::vector<std::vector<float>> peakRing;
    std::size_t ringWrite = 0;
    std::size_t ringRead = 0;
    std::vector<float> blockPeaks;
    std::vector<float> outputPeaks;
    std::atomic<float> ceiling { std::numeric_limits<float>::infinity() };
};
} // namespace zuvo::dsp

namespace zuvo::dsp
{
extern template class UpsamplingChain<float>;
extern template class UpsamplingChain<FloatLanes>;
extern template class BlockFramer<float>;
extern template class BlockFramer<FloatLanes>;
extern template class TruePeakMeter<float>;
extern template class TruePeakMeter<FloatLanes>;
} // namespace zuvo::dsp
