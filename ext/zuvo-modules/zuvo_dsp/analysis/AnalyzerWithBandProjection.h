#pragma once

#include "LevelMeter.h"
#include "ShortTimeFourierTransform.h"
#include "../bands/MagnitudeProjection.h"
#include "../containers/Listeners.h"

namespace zuvo
{
/** The library's spectrum analyzer: a level meter, a short-time Fourier transform and a magnitude
    projection onto frequency bands, fed block by block from one processing thread. Every
    completed frame of every channel becomes a vector of band levels in dB for the listeners. It
    never changes the audio it is given.

    Threads: process runs on the audio thread (or a background analysis task) and never waits:
    it makes one attempt at the analyzer lock and skips the whole block when someone else holds
    it. prepare, reset and the disable operations run on other threads and take the lock by
    spinning (a few attempts, then yielding between attempts). Listener calls happen on the
    thread that runs process (the three data notifications) or prepare (analyzerPrepared) and
    must not block. process allocates nothing.

    Product models derive from it and replace parts of its behaviour, so the parts are
    protected members. */
template <typename Projection>
class AnalyzerWithBandProjection
{
public:
    using Stft = dsp::ForwardShortTimeFourierTransform;

    struct Listener
    {
        virtual ~Listener() = default;
        /** A channel's complex spectrum is ready (getChannelSpectrum), before it is projected. */
        virtual void channelSpectrumReady (AnalyzerWithBandProjection& analyzer, std::size_t channel) {}
        /** A channel's band vector has been scaled and converted to dB (getBandLevels). */
        virtual void bandMagnitudesReady (AnalyzerWithBandProjection& analyzer, std::size_t channel) {}
        /** The level meter has measured a block (getLevelMeter). */
        virtual void levelsReady (AnalyzerWithBandProjection& analyzer) {}
        virtual void analyzerPrepared (AnalyzerWithBandProjection& analyzer) {}
    };

    AnalyzerWithBandProjection()
    {
        processSpec.setFftSize (2048);
        setFrequencyRange (500.0f, 22000.0f);

        projection.onBandsProjected = [this] (Vector<float>& bands, std::uint64_t channel)
        {
            bands.multiplyBy (magnitudeGain);
            bands.toDecibels (floorDecibels);
            dsp::callListenersBackwards (listeners, [this, channel] (Listener& l) { l.bandMagnitudesReady (*this, static_cast<std::size_t> (channel)); });
        };

        stft.onChannelSpectrum = [this] (Stft::Spectrum& spectrum, int channel)
        {
            dsp::callListenersBackwards (listeners, [this, channel] (Listener& l) { l.channelSpectrumReady (*this, static_cast<std::size_t> (channel)); });
            if (projectionEnabled)
                projection.processChannel (spectrum, static_cast<std::uint64_t> (channel));
        };

        levelMeter.onLevelsMeasured = [this]
        {
            dsp::callListenersBackwards (listeners, [this] (Listener& l) { l.levelsReady (*this); });
        };
    }

    virtual ~AnalyzerWithBandProjection() = default;

    AnalyzerWithBandProjection (const AnalyzerWithBandProjection&) = delete;
    AnalyzerWithBandProjection& operator= (const AnalyzerWithBandProjection&) = delete;

    /** Sizes everything for a new sample rate, block size, channel count and FFT size
        ("ProcessSpecIds_fftSize_SpecId"). Allocates; never on the audio thread. */
    void prepare (const dsp::ProcessSpec& spec)
    {
        const juce::SpinLock::ScopedLockType lock (analyzerLock);

        processSpec = spec;
        levelMeter.prepare (spec);
        mixBuffer = dsp::allocateChannelBlock (mixStorage, 1, spec.maximumBlockSize);

        auto working = spec;
        if (mixDownEnabled)
            working.numChannels = 1;

        stft.prepare (working);
        projection.prepare (working, floorDecibels);

        // Undo the window's gain and the overlap of the band triangles (guard count per band),
        // then the fixed level correction.
        const auto& window = stft.getAnalysisWindow();
        const auto windowSum = VectorMaths::sum (window.data(), static_cast<int> (window.size()), 0.0f);
        magnitudeGain = windowSum > 0.0f ? 2.0f * static_cast<float> (projection.getGuardCount()) / windowSum * levelCorrection : 1.0f;

        dsp::callListenersBackwards (listeners, [this] (Listener& l) { l.analyzerPrepared (*this); });
    }

    /** Analyses one block. Audio thread; never waits, never allocates. A block without channels,
        or one arriving while another thread holds the analyzer lock, is skipped. */
    void process (const dsp::ProcessContextReadOnly<float>& context) noexcept
    {
        const auto& block = context.getInputBlock();
        if (block.numChannels == 0 || ! analyzerLock.tryEnter())
            return;

        if (levelMeterEnabled)
            levelMeter.process (context);

        if (spectrumEnabled)
        {
            stft.applyPendingInputReset();

            if (! mixDownEnabled)
            {
                if (block.numSamples > 0)
                    stft.pushBlock (block);
            }
            else if (mixBuffer.numSamples > 0)
            {
                // A block longer than the prepared maximum is mixed in pieces the mix buffer
                // holds, rather than losing its tail.
                for (std::uint64_t start = 0; start < block.numSamples; start += mixBuffer.numSamples)
                {
                    const auto mix = mixDownChannels (block.getSubBlock (start, mixBuffer.numSamples));
                    if (mix.numChannels > 0 && mix.numSamples > 0)
                        stft.pushBlock (mix);
                }
            }
        }

        analyzerLock.exit();
    }

    /** Levels back to 0, band vectors back to the floor, the STFT's hop count restarted. */
    void reset()
    {
        const juce::SpinLock::ScopedLockType lock (analyzerLock);
        levelMeter.reset();
        projection.resetHistory();
        stft.reset();
    }

    /** From now on every channel is analysed on its own (re-prepares the STFT and projection for
        the stored spec's channel count). The magnitude gain stays; listeners are not told. */
    void disableMixDown()
    {
        const juce::SpinLock::ScopedLockType lock (analyzerLock);
        if (! mixDownEnabled)
            return;

        mixDownEnabled = false;
        const auto spec = processSpec;
        stft.prepare (spec);
        projection.prepare (spec, floorDecibels);
        stft.reset();
        projection.resetHistory();
    }

    void disableLevelMeter()
    {
        const juce::SpinLock::ScopedLockType lock (analyzerLock);
        if (! levelMeterEnabled)
            return;

        levelMeterEnabled = false;
        levelMeter.reset();
    }

    /** Sets the band layout; takes effect at the next prepare. Call before blocks are processed
        (it takes no lock). */
    void setFrequencyRange (float transitionFrequency, float upperFrequency)
    {
        projection.setFrequencyRange (transitionFrequency, upperFrequency);
    }

    /** The mono mix (each channel times 1 / channel count) of the block in the mix buffer. A
        single channel is copied as it is. Covers at most the prepared maximum block size. */
    dsp::ChannelBlock mixDownChannels (const dsp::ChannelBlock& block) noexcept
    {
        const auto n = std::min (block.numSamples, mixBuffer.numSamples);
        const auto mix = mixBuffer.getSubBlock (0, n);

        if (block.numChannels <= 1)
        {
            mix.copyFrom (block);
            return block.numChannels == 0 ? mixBuffer.getSubBlock (0, 0) : mix;
        }

        const auto gain = 1.0f / static_cast<float> (block.numChannels);
        auto* destination = mix.getChannelPointer (0);
        const auto length = static_cast<int> (n);
        juce::FloatVectorOperations::copyWithMultiply (destination, block.getChannelPointer (0), gain, length);
        for (std::uint32_t c = 1; c < block.numChannels; ++c)
            juce::FloatVectorOperations::addWithMultiply (destination, block.getChannelPointer (c), gain, length);
        return mix;
    }

    /** Message thread, while no block is processed. Duplicates are ignored. */
    void addListener (Listener* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    const Stft::Spectrum& getChannelSpectrum (std::size_t channel) const noexcept { return stft.getSpectra()[channel]; }
    const Vector<float>& getBandLevels (std::size_t channel) const noexcept { return projection.getBandVectors()[channel]; }
    std::size_t getNumAnalysedChannels() const noexcept { return projection.getBandVectors().size(); }
    const dsp::LevelMeter& getLevelMeter() const noexcept { return levelMeter; }
    const dsp::MagnitudeProjection<Projection>& getProjection() const noexcept { return projection; }
    const Stft& getStft() const noexcept { return stft; }
    const dsp::ProcessSpec& getProcessSpec() const noexcept { return processSpec; }
    float getMagnitudeGain() const noexcept { return magnitudeGain; }
    float getFloorDecibels() const noexcept { return floorDecibels; }
    bool isMixDownEnabled() const noexcept { return mixDownEnabled; }
    bool isLevelMeterEnabled() const noexcept { return levelMeterEnabled; }

    /** The lock guarding analysis state; exposed so that tests and owners can see it held. */
    juce::SpinLock& getAnalyzerLock() noexcept { return analyzerLock; }

protected:
    Stft stft;
    dsp::LevelMeter levelMeter;
    dsp::MagnitudeProjection<Projection> projection;
    dsp::ChannelStorage mixStorage;
    dsp::ChannelBlock mixBuffer;
    /** 10^(-0.3): 6 dB below the raw band magnitude. */
    float levelCorrection = 0.5011872f;
    float magnitudeGain = 1.0f;
    float floorDecibels = -100.0f;
    juce::SpinLock analyzerLock;
    dsp::ProcessSpec processSpec { 44100.0, 64, 2 };
    juce::Array<Listener*> listeners;
    bool projectionEnabled = true;
    bool mixDownEnabled = true;
    bool spectrumEnabled = true;
    bool levelMeterEnabled = true;
};

/** The analyzer the product uses: 332 bands, linear below 500 Hz and 48 per octave above. */
using BandProjectionAnalyzer = AnalyzerWithBandProjection<BandProjection<BandLimitedLinLogBandGenerator>>;

// Compiled once, in the module (with its optimisation settings), rather than in every user.
extern template class BandProjection<BandLimitedLinLogBandGenerator>;
extern template class dsp::MagnitudeProjection<BandProjection<BandLimitedLinLogBandGenerator>>;
extern template class AnalyzerWithBandProjection<BandProjection<BandLimitedLinLogBandGenerator>>;
} // namespace zuvo
