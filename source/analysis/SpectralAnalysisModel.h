#pragma once

#include <array>
#include <atomic>

#include <juce_dsp/juce_dsp.h>
#include <zuvo_dsp/zuvo_dsp.h>
#include <zuvo_utilities/zuvo_utilities.h>

#include "BandVector.h"
#include "LongTermAverage.h"
#include "StereoAnalysis.h"

/** Values of the parameter general_analyzer_speed. */
enum class AnalyzerSpeed : int
{
    slow = 0,
    mid = 1,
    fast = 2
};

/** Speed values: "slow" selects the cumulative mean, the others scale the averaging coefficient. */
inline constexpr zuvo::ConstantMap<AnalyzerSpeed, float, 3> analyzerSpeeds { {
    std::pair<AnalyzerSpeed, float> { AnalyzerSpeed::slow, 0.3f },
    { AnalyzerSpeed::mid, 1.0f },
    { AnalyzerSpeed::fast, 4.0f },
} };

/** The product's band set-up on the library's analyzer: Blackman-Harris frames without overlap,
    each channel analysed on its own, 332 bands from 500 Hz / 22 kHz, and per-channel rows of the
    last frame's band magnitudes (linear, gain applied) and levels (dB, floored). */
class AnalysisModel : public zuvo::BandProjectionAnalyzer
{
public:
    /** planning: how the transform's plans are made (see zuvo::dsp::RealFFT::Planning), from the
        first prepare on. */
    explicit AnalysisModel (zuvo::dsp::RealFFT::Planning planning = zuvo::dsp::RealFFT::Planning::measured);

    /** The analyzer's prepare, then the per-channel rows sized (preparing thread). */
    void prepare (const zuvo::dsp::ProcessSpec& spec);

    const std::vector<BandVector>& getChannelBandMagnitudes() const noexcept { return channelBandMagnitudes; }
    const std::vector<BandVector>& getChannelBandLevels() const noexcept { return channelBandLevels; }

protected:
    /** Under the analyzer lock, during prepare: sizes the per-channel rows. */
    void sizeChannelRows (size_t numChannels);

    /** Audio thread: a channel's projected bands into its rows (gain applied, then dB). */
    void storeChannelBands (zuvo::Vector<float>& bands, uint64_t channel) noexcept;

    /** Audio thread, once per frame whose transform ran: every channel's bin magnitudes, and with
        projectSumOfTwo and two channels also those of their sum, projected onto the bands in one
        pass over the weights (they share every weight), then stored by storeChannelBands. The
        sum's band magnitudes (no gain) land in sumBandMagnitudes. */
    void projectChannels() noexcept;

    /** Audio thread: the rest of the frame chain, after the projection. */
    virtual void analyseFrame() noexcept {}

    /** Spins for the analyzer lock (preparing, restoring and releasing threads only). */
    juce::SpinLock& getLock() const noexcept { return const_cast<juce::SpinLock&> (analyzerLock); }

    std::vector<BandVector> channelBandMagnitudes;
    std::vector<BandVector> channelBandLevels;
    bool projectSumOfTwo = false;
    BandVector sumBandMagnitudes {};

    /** When set, the projection of two channels and their sum also sums the two spectra for
        these correlations, from the same pass over the bins: crossSumsReady then says that
        crossSumPieces and crossSumsOfPieces hold this frame's sums. */
    const StereoAnalysis* crossSumsFor = nullptr;
    bool crossSumsReady = false;
    StereoAnalysis::Pieces crossSumPieces;
    StereoAnalysis::PieceSums crossSumsOfPieces {};

private:
    void sizeMagnitudeRows();

    // Aligned, so that the projection's loads never straddle two cache lines.
    std::vector<zuvo::dsp::AlignedBuffer> magnitudeRows;
};

/** The measurement engine: for every analysis frame it measures levels, the current spectrum, the
    long-term average and its smoothed display form, the following corridor level, band quality,
    stereo figures and the mono difference, then tells its listeners (last registered first).

    Threads: construction and the setters on the message thread; prepare and resetAnalysis on the
    host's preparing thread; process and every listener call on the audio thread (or the thread
    of an offline analysis); the state functions on the thread of the host's save or restore. */
class SpectralAnalysisModel : public AnalysisModel,
                              private zuvo::BandProjectionAnalyzer::Listener
{
public:
    static constexpr int maxChannels = 6;
    static constexpr float floorDecibels = -100.0f;

    /** The transform size for a sample rate, the same for live audio and for files: 2 to the power
        of the rounded base-2 logarithm of a tenth of the sample rate, kept within the sizes of the
        rates anything is analysed at (1 kHz to 768 kHz: 128 to 65536 points), so no rate, however
        absurd, makes a transform larger than those. 0 for a rate that is not a positive number. */
    static int fftSizeForSampleRate (double sampleRate);

    static constexpr int smallestFftSize = 128;
    static constexpr int largestFftSize = 65536;

    struct Listener
    {
        virtual ~Listener() = default;
        /** Audio thread, after every analysed frame. */
        virtual void newAnalysisData (SpectralAnalysisModel& model) = 0;
        /** Preparing thread: seconds between two frames. */
        virtual void analysisIntervalChanged (float seconds) { juce::ignoreUnused (seconds); }
    };

    explicit SpectralAnalysisModel (zuvo::dsp::RealFFT::Planning planning = zuvo::dsp::RealFFT::Planning::measured);
    ~SpectralAnalysisModel() override;

    void prepare (const zuvo::dsp::ProcessSpec& spec);

    /** Audio thread: one try at the analyzer lock; a block that finds it held is skipped. */
    void process (const zuvo::dsp::ProcessContextReadOnly<float>& context) noexcept;

    /** Clears the short-term analysis state (levels of the meters, band rows, STFT input). */
    void resetAnalysis() noexcept;

    /** Message thread. A listener already present is not added twice. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // Settings (message thread; each applies from the next frame)
    LongTermAverage& getLongTermAverage() noexcept { return longTermAverage; }
    const LongTermAverage& getLongTermAverage() const noexcept { return longTermAverage; }
    TargetMeanModel& getTargetMeanModel() noexcept { return targetMean; }

    void setResolution (int newResolution) noexcept { resolution.store (newResolution); }
    int getResolution() const noexcept { return resolution.load(); }

    /** The current target's curves; they are smoothed at the current resolution and handed to the
        audio thread through lock-free buffers. */
    void setTargetCurves (const BandVector& mean, const BandVector& tolerance);

    /** Any thread: the level the target is shifted to for the band quality. */
    void setTargetLevel (float level) noexcept { bandQuality.setTargetLevel (level); }

    /** The lower and upper region limits in Hz. */
    void setRegionLimits (float lowerHz, float upperHz) noexcept;

    //==============================================================================
    // State
    juce::var getState() const;
    void setState (const juce::var& state);

    //==============================================================================
    // Results, valid on the audio thread inside newAnalysisData until the next frame
    const std::array<float, maxChannels>& getRmsLevels() const noexcept { return rmsLevels; }
    const std::array<float, maxChannels>& getPeakLevels() const noexcept { return peakLevels; }
    const BandVector& getCurrentSpectrum() const noexcept { return currentSpectrum; }
    const BandVector& getSmoothedAverage() const noexcept { return smoothedAverage; }
    const BandVector& getMonoDifference() const noexcept { return monoDifference; }
    const std::array<BandQualityRegion, 3>& getBandQualityRegions() const noexcept { return bandQuality.getRegions(); }
    StereoFigures getStereoFigures() const noexcept { return { stereo.getCorrelations(), stereoWidths }; }

    /** The 332 band centre frequencies in Hz. */
    const BandVector& getBandFrequencies() const noexcept { return bandFrequencies; }

    /** The current target's curves at the current resolution (message thread). */
    const BandVector& getTargetMeanAtResolution() const noexcept { return targetMeanAtResolution; }
    const BandVector& getTargetToleranceAtResolution() const noexcept { return targetToleranceAtResolution; }

    const BandQualityAnalysis& getBandQuality() const noexcept { return bandQuality; }
    const StereoAnalysis& getStereoAnalysis() const noexcept { return stereo; }

    /** 6 dB per doubling, silence at -100: 6 log2(max(x, 2^(-100/6))). */
    static float levelToDecibels (float amplitude) noexcept;

protected:
    /** The frame chain after the projection; an offline analysis replaces it with a lighter one. */
    void analyseFrame() noexcept override;

    /** Step 1 of the frame chain: the mean band levels of the active channels. */
    void averageActiveChannels() noexcept;

    /** False for a frame whose samples were not all finite: it is not analysed. */
    bool lastFrameValid = true;

    BandVector currentSpectrum;
    LongTermAverage longTermAverage;

private:
    void analyzerPrepared (zuvo::BandProjectionAnalyzer&) override;
    void updateLevels (zuvo::dsp::ShortTimeFourierTransform::FrameContext& frame) noexcept;
    void updateMonoDifference() noexcept;

    zuvo::dsp::LevelMeter frameLevelMeter;
    std::array<float, maxChannels> rmsLevels;
    std::array<float, maxChannels> peakLevels;
    TargetMeanModel targetMean;
    BandQualityAnalysis bandQuality;
    StereoAnalysis stereo;
    std::array<float, 8> stereoWidths {};
    BandVector monoDifference;
    std::atomic<int> resolution { 3 };
    BandVector smoothedAverage;
    BandVector targetMeanAtResolution;
    BandVector targetToleranceAtResolution;
    BandVector bandFrequencies;
    juce::Array<Listener*> modelListeners;
};
