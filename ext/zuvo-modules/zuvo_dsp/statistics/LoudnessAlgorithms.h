#pragma once

#include "Histogram.h"

#include <zuvo_utilities/maps/ConstantMap.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace zuvo::dsp
{
/** 10^((L + 0.691) / 10) for L = -70 + 0.01 k: the mean-square power of every loudness bin,
    computed once at load with the library's own float maths. */
extern const std::array<float, 7000> loudnessPowerTable;

/** Channel weights of the loudness sum; channels of other types (the LFE among them) take no
    part. */
extern const ConstantMap<juce::AudioChannelSet::ChannelType, float, 6> loudnessChannelWeights;

/** Power of -200 LUFS, returned where a mean power is not positive. */
constexpr float silentLoudnessPower = 1.1724651e-20f;
constexpr float silentLoudness = -200.0f;

/** Gated integrated loudness and loudness range of a loudness histogram (7000 bins of 0.01 LUFS
    from -70: the absolute gate is the histogram's lower bound). Reads without the histogram's
    lock; the counts must be 16-byte aligned. */
template <typename HistogramType>
struct LoudnessAlgorithms
{
    static_assert (HistogramType::numBins == 7000, "the power table covers 7000 bins");
    static constexpr std::size_t groups = HistogramType::numBins / 4;

    static void checkAlignment (const HistogramType& h)
    {
        if (reinterpret_cast<std::uintptr_t> (h.counts.data()) % 16 != 0)
            throw std::runtime_error ("SIMD alignment requirements not satisfied");
    }

    static float sumOfCounts (const HistogramType& h) noexcept
    {
        return VectorMaths::sum (h.counts.data(), static_cast<int> (h.counts.size()), 0.0f);
    }

    /** Ungated mean power of all counted blocks (asPower), or its loudness. */
    static float meanPower (const HistogramType& h, bool asPower)
    {
        checkAlignment (h);
        double energy = 0.0;
        const float* c = h.counts.data();
        const float* p = loudnessPowerTable.data();
        for (std::size_t g = 0; g < groups; ++g, c += 4, p += 4)
            energy += static_cast<double> ((c[0] * p[0] + c[2] * p[2]) + (c[1] * p[1] + c[3] * p[3]));

        const float m = static_cast<float> (energy / static_cast<double> (sumOfCounts (h)));
        if (asPower)
            return m > 0.0f ? m : silentLoudnessPower;
        return m > 0.0f ? 10.0f * std::log10 (m + FLT_MIN) - 0.691f : silentLoudness;
    }

    static float getUngatedLoudness (const HistogramType& h, bool linear) { return meanPower (h, linear); }

    /** 10 LU below the ungated mean, as a power. */
    static float relativeGate (const HistogramType& h) { return meanPower (h, true) * 0.1f; }

    /** 20 LU below the ungated mean, as a loudness. */
    static float rangeGate (const HistogramType& h) { return meanPower (h, false) - 20.0f; }

    /** Integrated loudness in LUFS: the mean power of the bins above the relative gate. */
    static float evaluateLoudness (const HistogramType& h)
    {
        const float gate = relativeGate (h);
        if (sumOfCounts (h) == 0.0f)
            return silentLoudness;

        std::int32_t n = 0;
        double energy = 0.0;
        const float* c = h.counts.data();
        const float* p = loudnessPowerTable.data();
        for (std::size_t g = 0; g < groups; ++g, c += 4, p += 4)
        {
            float selected[4], weighted[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const bool pass = p[lane] > gate;
                selected[lane] = pass ? c[lane] : 0.0f;
                weighted[lane] = pass ? c[lane] * p[lane] : 0.0f;
            }
            n += static_cast<std::int32_t> ((selected[0] + selected[2]) + (selected[1] + selected[3]));
            energy += static_cast<double> ((weighted[0] + weighted[2]) + (weighted[1] + weighted[3]));
        }

        if (n == 0)
            return silentLoudness;
        const float m = static_cast<float> (energy / static_cast<double> (n));
        return m > 0.0f ? 10.0f * std::log10 (m + FLT_MIN) - 0.691f : silentLoudness;
    }

    /** The lower edge of the bin at which `fraction` of the counts above `gate` is reached. */
    static float percentile (const HistogramType& h, float fraction, float gate) noexcept
    {
        constexpr auto bins = HistogramType::numBins;
        std::size_t first = 0;
        while (first <= bins && ! (h.binValues[first] > gate))
            ++first;
        if (first > bins)
            return 0.0f;

        float total = 0.0f;
        for (std::size_t k = first; k < bins; ++k)
            total += h.counts[k];
        if (total == 0.0f)
            return 0.0f;

        const auto target = static_cast<std::int64_t> (std::nearbyint (total * fraction));
        std::int64_t running = 0;
        for (std::size_t j = first; j < bins; ++j)
        {
            running += static_cast<std::int64_t> (h.counts[j]);
            if (running >= target)
                return h.binValues[j];
        }
        return h.binValues[bins];
    }

    static float getQuantile (const HistogramType& h, float fraction, float floor) noexcept { return percentile (h, fraction, floor); }

    /** Loudness range in LU: 10th to 95th percentile of the values above the range gate. */
    static float loudnessRange (const HistogramType& h)
    {
        if (sumOfCounts (h) == 0.0f)
            return 0.0f;
        const float gate = rangeGate (h);
        return percentile (h, 0.95f, gate) - percentile (h, 0.10f, gate);
    }
};
} // namespace zuvo::dsp
