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

/** The measurement engine: for every analysis frame it measures levels, the current spectrum, the
    long-term average and its smoothed display form, the following corridor level, band quality,
    stereo figures and the mono difference, then tells its listeners (last registered first).

    Threads: construction and the setters on the message thread; prepare and resetAnalysis on the
    host's preparing thread; process and every listener call on the audio thread; the state
    functions on the thread of the host's save or restore. */
class SpectralAnalysisModel
{
public:
    static constexpr int maxChannels = 6;
    static constexpr float floorDecibels = -100.0f;

    struct Listener
    {
        virtual ~Listener() = default;
        /** Audio thread, after every analysed frame. */
        virtual void newAnalysisData (SpectralAnalysisModel& model) = 0;
        /** Preparing thread: seconds between two frames. */
        virtual void analysisIntervalChanged (float seconds) { juce::ignoreUnused (seconds); }
    };

    SpectralAnalysisModel();
    virtual ~SpectralAnalysisModel();

    void prepare (const zuvo::dsp::ProcessSpec& spec);
    void process (const zuvo::dsp::ProcessContextReadOnly<float>& context) noexcept;
    void resetAnalysis() noexcept;

    /** Message thread. A listener already present is not added twice. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // Settings (message thread; each applies from the next frame)
    LongTermAverage& getLongTermAverage() noexcept { return longTermAverage; }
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

private:
    std::array<float, maxChannels> rmsLevels;
    std::array<float, maxChannels> peakLevels;
    BandVector currentSpectrum;
    LongTermAverage longTermAverage;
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
    juce::Array<Listener*> listeners;
    zuvo::dsp::ProcessSpec preparedSpec;
};
