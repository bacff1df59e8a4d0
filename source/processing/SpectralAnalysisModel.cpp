/*
 * Holds the analysis results and passes settings on to the long-term average, band quality and
 * stereo parts. The constructor gives every curve a defined start value, so getters can be read
 * before a frame exists. Saving and restoring use a two-element array whose order getState and
 * setState must share.
 */
#include "SpectralAnalysisModel.h"

SpectralAnalysisModel::SpectralAnalysisModel()
{
    rmsLevels.fill (floorDecibels);
    peakLevels.fill (floorDecibels);
    currentSpectrum.fill (-60.0f);
    monoDifference.fill (0.0f);
    smoothedAverage = longTermAverage.getAverage();
    targetMeanAtResolution.fill (-30.0f);
    targetToleranceAtResolution.fill (6.0f);
    bandFrequencies.fill (0.0f);
}

SpectralAnalysisModel::~SpectralAnalysisModel() = default;

void SpectralAnalysisModel::prepare (const zuvo::dsp::ProcessSpec& spec)
{
    preparedSpec = spec;
    const auto fftSize = spec.getFftSize();
    longTermAverage.prepare (spec.sampleRate, fftSize);

    // Without a valid rate and size there is no interval, and a zero rate would divide by zero. At
    // 4096 samples and 48000 Hz listeners hear about 0.085 seconds.
    if (spec.sampleRate > 0.0 && fftSize > 0)
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->analysisIntervalChanged ((float) fftSize / (float) spec.sampleRate);
}

void SpectralAnalysisModel::process (const zuvo::dsp::ProcessContextReadOnly<float>&) noexcept
{
}

void SpectralAnalysisModel::resetAnalysis() noexcept
{
}

void SpectralAnalysisModel::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void SpectralAnalysisModel::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void SpectralAnalysisModel::setTargetCurves (const BandVector& mean, const BandVector& tolerance)
{
    targetMeanAtResolution = mean;
    targetToleranceAtResolution = tolerance;
    bandQuality.pushTargetCurves (targetMeanAtResolution, targetToleranceAtResolution);
}

void SpectralAnalysisModel::setRegionLimits (float lowerHz, float upperHz) noexcept
{
    // Band quality works with bands and stereo with Hz, so only the first needs the conversion.
    bandQuality.setRegionBands (nearestBand (bandFrequencies.data(), numAnalysisBands, lowerHz),
                                nearestBand (bandFrequencies.data(), numAnalysisBands, upperHz));
    stereo.setLimits (lowerHz, upperHz);
}

juce::var SpectralAnalysisModel::getState() const
{
    return juce::Array<juce::var> { longTermAverage.getState(), bandQuality.getState() };
}

void SpectralAnalysisModel::setState (const juce::var& state)
{
    const auto* parts = state.getArray();
    if (parts == nullptr || parts->size() != 2)
        return;
    // The displayed curve is refreshed only when the average accepts its part; band quality
    // receives its own part either way.
    if (longTermAverage.setState ((*parts)[0]))
        smoothedAverage = longTermAverage.getAverage();
    bandQuality.setState ((*parts)[1]);
}
