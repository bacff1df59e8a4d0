#pragma once

#include "BandProjection.h"
#include "../processing/ProcessSpec.h"

#include <functional>

namespace zuvo::dsp
{
/** A band projection that takes complex spectra channel by channel and keeps the latest band
    vector of every channel.

    prepare allocates (not for the audio thread); processChannel and resetHistory allocate
    nothing. Not synchronised: the owner serialises them. */
template <typename Projection>
class MagnitudeProjection : public Projection
{
public:
    using BandCallback = std::function<void (Vector<float>& bands, std::uint64_t channel)>;

    /** Called after each channel is projected, with that channel's band vector (which the
        callback may change in place). */
    BandCallback onBandsProjected;

    void prepare (double sampleRate, std::uint64_t fftSize, std::uint64_t numChannels, float initial)
    {
        Projection::prepare (sampleRate, fftSize);
        initialValue = initial;
        bandVectors.assign (numChannels, Vector<float> (this->numBands, initial));
    }

    /** FFT size from the process spec's "ProcessSpecIds_fftSize_SpecId", read as an integer. */
    void prepare (const ProcessSpec& spec, float initial)
    {
        const auto fft = spec.getFftSize();
        prepare (spec.sampleRate, static_cast<std::uint64_t> (std::max (0, fft)), spec.numChannels, initial);
    }

    template <typename Spectrum, typename Bands>
    void process (const Spectrum& spectrum, Bands& bands) noexcept
    {
        this->project (spectrum.data(), spectrum.size(), bands.data(), bands.size());
    }

    /** Projects the channel's spectrum into its band vector, then calls the band callback. A
        channel beyond the prepared count is ignored. */
    template <typename Spectrum>
    void processChannel (const Spectrum& spectrum, std::uint64_t channel)
    {
        if (channel >= bandVectors.size())
            return;

        auto& bands = bandVectors[channel];
        process (spectrum, bands);

        if (onBandsProjected)
            onBandsProjected (bands, channel);
    }

    /** Every channel's band vector back to the value it was prepared with. */
    void resetHistory() noexcept
    {
        for (auto& bands : bandVectors)
            bands.fill (initialValue);
    }

    std::vector<Vector<float>>& getBandVectors() noexcept { return bandVectors; }
    const std::vector<Vector<float>>& getBandVectors() const noexcept { return bandVectors; }
    float getInitialValue() const noexcept { return initialValue; }

private:
    std::vector<Vector<float>> bandVectors;
    float initialValue = 0.0f;
};
} // namespace zuvo::dsp
