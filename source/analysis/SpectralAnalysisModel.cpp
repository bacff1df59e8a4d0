#include "SpectralAnalysisModel.h"

#include "MagnitudeFrequencySmootherModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int blackmanHarris = 4;
} // namespace

int SpectralAnalysisModel::fftSizeForSampleRate (double sampleRate)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0;
    const double exponent = std::round (std::log2 (sampleRate * 0.1));
    return (int) std::lround (std::pow (2.0, std::clamp (exponent, std::log2 ((double) smallestFftSize),
                                                         std::log2 ((double) largestFftSize))));
}

//==============================================================================
AnalysisModel::AnalysisModel (zuvo::dsp::RealFFT::Planning planning)
{
    stft.setFftPlanning (planning);
    stft.setWindowType (blackmanHarris);
    // Nothing here reads the windowed samples (the levels come from the frame figures), so the
    // channels are windowed straight into their shared transform's input.
    stft.setWindowedFramesNeeded (false);
    disableLevelMeter();
    disableMixDown();
    setFrequencyRange (500.0f, 22000.0f);
    projection.prepare (44100.0, 4096, 2, 0.0f);

    // The channels are projected together once the frame's transforms are done, rather than one
    // by one as each spectrum arrives, so that they share the pass over the weights.
    projectionEnabled = false;
    stft.onFrameTransformed = [this] (zuvo::dsp::ShortTimeFourierTransform::FrameContext& frame)
    {
        crossSumsReady = false;
        if (! frame.skipTransform)
            projectChannels();
        analyseFrame();
    };
}

void AnalysisModel::prepare (const zuvo::dsp::ProcessSpec& spec)
{
    zuvo::BandProjectionAnalyzer::prepare (spec);

    const juce::SpinLock::ScopedLockType lock (analyzerLock);
    if (channelBandMagnitudes.size() != processSpec.numChannels)
        sizeChannelRows (processSpec.numChannels);
    sizeMagnitudeRows();
}

void AnalysisModel::sizeMagnitudeRows()
{
    const auto channels = (size_t) stft.getSpectra().size();
    magnitudeRows.resize (channels + 1);
    for (auto& row : magnitudeRows)
        row.resize (projection.getMagnitudeRowLength());
}

void AnalysisModel::projectChannels() noexcept
{
    const auto& spectra = stft.getSpectra();
    auto& bandVectors = projection.getBandVectors();
    const auto channels = std::min (spectra.size(), bandVectors.size());
    const auto rowLength = projection.getMagnitudeRowLength();
    if (channels == 0 || magnitudeRows.size() < channels + 1 || magnitudeRows[0].size() != rowLength)
        return; // between a prepare of the analyzer and the sizing of the rows

    const auto bins = std::min<size_t> ((size_t) projection.getNumBins(), spectra[0].size());
    const float* rows[SpectralAnalysisModel::maxChannels + 1];
    float* bands[SpectralAnalysisModel::maxChannels + 1];
    size_t count = 0;
    for (size_t c = 0; c < channels && c < SpectralAnalysisModel::maxChannels; ++c, ++count)
    {
        rows[count] = magnitudeRows[c].data();
        bands[count] = bandVectors[c].data();
    }

    if (projectSumOfTwo && channels == 2 && spectra[0].size() >= bins && spectra[1].size() >= bins)
    {
        const auto& binFrequencies = projection.getBinFrequencies();
        const auto correlatedBins = std::min ({ spectra[0].size(), spectra[1].size(), binFrequencies.size() });
        if (crossSumsFor != nullptr && correlatedBins == bins)
        {
            crossSumPieces = crossSumsFor->piecesFor (binFrequencies.data(), correlatedBins);
            zuvo::dsp::SpectrumKernels::stereoMagnitudesAndCrossSums (spectra[0].data(), spectra[1].data(), magnitudeRows[0].data(),
                                                                      magnitudeRows[1].data(), magnitudeRows[2].data(), bins,
                                                                      crossSumPieces.cuts.data(), crossSumPieces.numCuts,
                                                                      crossSumsOfPieces.data());
            crossSumsReady = true;
        }
        else
        {
            zuvo::dsp::SpectrumKernels::stereoMagnitudes (spectra[0].data(), spectra[1].data(), magnitudeRows[0].data(),
                                                          magnitudeRows[1].data(), magnitudeRows[2].data(), bins);
        }
        rows[count] = magnitudeRows[2].data();
        bands[count] = sumBandMagnitudes.data();
        ++count;
    }
    else
    {
        for (size_t c = 0; c < count; ++c)
            zuvo::dsp::SpectrumKernels::magnitudes (spectra[c].data(), magnitudeRows[c].data(), std::min (bins, spectra[c].size()));
    }

    projection.projectMagnitudeRows (rows, bands, count, numAnalysisBands);

    for (size_t c = 0; c < channels && c < SpectralAnalysisModel::maxChannels; ++c)
        storeChannelBands (bandVectors[c], c);
}

void AnalysisModel::sizeChannelRows (size_t numChannels)
{
    channelBandMagnitudes.assign (numChannels, filledBandVector (0.0f));
    channelBandLevels.assign (numChannels, filledBandVector (floorDecibels));
}

void AnalysisModel::storeChannelBands (zuvo::Vector<float>& bands, uint64_t channel) noexcept
{
    if (channel >= channelBandMagnitudes.size() || bands.size() < numAnalysisBands)
        return;

    auto& magnitudes = channelBandMagnitudes[channel];
    for (size_t band = 0; band < numAnalysisBands; ++band)
        magnitudes[band] = bands[band] * magnitudeGain;
    zuvo::dsp::SpectrumKernels::amplitudeToDecibels (magnitudes.data(), channelBandLevels[channel].data(),
                                                  (int) numAnalysisBands, floorDecibels);
}

//==============================================================================
SpectralAnalysisModel::SpectralAnalysisModel (zuvo::dsp::RealFFT::Planning planning) : AnalysisModel (planning)
{
    rmsLevels.fill (floorDecibels);
    peakLevels.fill (floorDecibels);
    currentSpectrum.fill (-60.0f);
    monoDifference.fill (0.0f);
    smoothedAverage = longTermAverage.getAverage();
    targetMeanAtResolution.fill (-30.0f);
    targetToleranceAtResolution.fill (6.0f);

    for (size_t band = 0; band < numAnalysisBands; ++band)
        bandFrequencies[band] = projection.getBandFrequency (band);

    sizeChannelRows (processSpec.numChannels);

    // The transform measures each frame while it copies it out of the ring and windows it, so
    // the levels need no pass of their own.
    stft.setMeasureFrames (true);
    stft.onFrameWindowed = [this] (zuvo::dsp::ShortTimeFourierTransform::FrameContext& frame) { updateLevels (frame); };
    projectSumOfTwo = true;
    crossSumsFor = &stereo;
    AnalysisModel::addListener (this);

    bandQuality.setRegionBands (nearestBand (bandFrequencies.data(), numAnalysisBands, 150.0f),
                                nearestBand (bandFrequencies.data(), numAnalysisBands, 4000.0f));
}

SpectralAnalysisModel::~SpectralAnalysisModel()
{
    AnalysisModel::removeListener (this);
}

float SpectralAnalysisModel::levelToDecibels (float amplitude) noexcept
{
    static const float floorAmplitude = std::exp2 (-100.0f / 6.0f);
    return 6.0f * std::log2 (std::max (amplitude, floorAmplitude));
}

void SpectralAnalysisModel::prepare (const zuvo::dsp::ProcessSpec& spec)
{
    // The analyzer prepares under its lock and calls analyzerPrepared while still holding it.
    AnalysisModel::prepare (spec);

    const float interval = (float) stft.getHopSize() / (float) spec.sampleRate;
    if (std::isfinite (interval) && interval > 0.0f)
        for (int i = modelListeners.size(); --i >= 0;)
            modelListeners.getUnchecked (i)->analysisIntervalChanged (interval);
}

void SpectralAnalysisModel::analyzerPrepared (zuvo::BandProjectionAnalyzer&)
{
    sizeChannelRows (processSpec.numChannels);
    frameLevelMeter.prepare (processSpec);
    // A new layout starts from silence in every channel, so no stale level of a channel the new
    // layout lacks stays behind.
    rmsLevels.fill (floorDecibels);
    peakLevels.fill (floorDecibels);
    longTermAverage.prepare (processSpec.sampleRate, processSpec.getFftSize());
}

void SpectralAnalysisModel::process (const zuvo::dsp::ProcessContextReadOnly<float>& context) noexcept
{
    AnalysisModel::process (context);
}

void SpectralAnalysisModel::resetAnalysis() noexcept
{
    reset();
    frameLevelMeter.reset();
}

void SpectralAnalysisModel::addListener (Listener* listener)
{
    if (listener != nullptr)
        modelListeners.addIfNotAlreadyThere (listener);
}

void SpectralAnalysisModel::removeListener (Listener* listener)
{
    modelListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void SpectralAnalysisModel::updateLevels (zuvo::dsp::ShortTimeFourierTransform::FrameContext& frame) noexcept
{
    // A frame holding a non-finite sample is not analysed at all: nothing of it may reach the
    // levels, the spectrum or the long-term average. The transform measured the unwindowed
    // samples in the pass that windowed them.
    lastFrameValid = frameLevelMeter.measure (stft.getFrameStatistics(), stft.getFrameLength());
    if (! lastFrameValid)
    {
        frame.skipTransform = true;
        return;
    }

    const auto& rms = frameLevelMeter.getRms();
    const auto& peak = frameLevelMeter.getPeak();
    const auto channels = std::min<size_t> ({ (size_t) maxChannels, rms.size(), frameLevelMeter.getNumChannels() });
    for (size_t c = 0; c < channels; ++c)
    {
        rmsLevels[c] = levelToDecibels (rms[c]);
        peakLevels[c] = levelToDecibels (peak[c]);
    }
}

void SpectralAnalysisModel::averageActiveChannels() noexcept
{
    int active = 0;
    for (const auto& row : channelBandLevels)
    {
        // Any band above the floor makes the row active; the first one found settles it.
        if (std::none_of (row.begin(), row.end(), [] (float level) { return level > floorDecibels; }))
            continue;
        // The first active row is copied (what adding it to zeros gives), the others added.
        if (active++ == 0)
            std::copy_n (row.begin(), numAnalysisBands, currentSpectrum.begin());
        else
            for (size_t band = 0; band < numAnalysisBands; ++band)
                currentSpectrum[band] += row[band];
    }

    if (active > 1)
        for (auto& value : currentSpectrum)
            value /= (float) active;
    else if (active == 0)
        currentSpectrum.fill (floorDecibels);
}

void SpectralAnalysisModel::analyseFrame() noexcept
{
    if (! lastFrameValid)
        return;

    averageActiveChannels();
    longTermAverage.addFrame (currentSpectrum);

    smoothedAverage = longTermAverage.getAverage();
    MagnitudeFrequencySmootherModel::smooth (smoothedAverage, resolution.load());

    targetMean.update (smoothedAverage);
    bandQuality.process (smoothedAverage);

    const auto& spectra = stft.getSpectra();
    if (crossSumsReady)
    {
        // Summed with the projection of this frame.
        stereo.computeCorrelations (crossSumPieces, crossSumsOfPieces.data());
    }
    else if (spectra.size() == 2)
    {
        const auto& bins = projection.getBinFrequencies();
        const auto numBins = std::min ({ spectra[0].size(), spectra[1].size(), bins.size() });
        stereo.computeCorrelations (spectra[0].data(), spectra[1].data(), bins.data(), numBins);
    }
    if (channelBandMagnitudes.size() == 2)
        computeStereoWidths (channelBandMagnitudes[0], channelBandMagnitudes[1], stereo.getCorrelations(), stereoWidths);

    updateMonoDifference();

    for (int i = modelListeners.size(); --i >= 0;)
        modelListeners.getUnchecked (i)->newAnalysisData (*this);
}

void SpectralAnalysisModel::updateMonoDifference() noexcept
{
    const auto& spectra = stft.getSpectra();
    if (spectra.size() != 2 || spectra[0].size() != spectra[1].size())
    {
        monoDifference.fill (0.0f);
        return;
    }

    // The mid signal's spectrum is the sum of the channel spectra, projected with the channels:
    // no transform of its own.
    auto monoBands = sumBandMagnitudes;
    const float gain = magnitudeGain * 0.5f;
    for (auto& value : monoBands)
        value *= gain;
    zuvo::dsp::SpectrumKernels::amplitudeToDecibels (monoBands.data(), monoBands.data(), (int) numAnalysisBands, floorDecibels);
    for (size_t band = 0; band < numAnalysisBands; ++band)
        monoDifference[band] = currentSpectrum[band] - monoBands[band];
}

//==============================================================================
void SpectralAnalysisModel::setTargetCurves (const BandVector& mean, const BandVector& tolerance)
{
    targetMeanAtResolution = mean;
    targetToleranceAtResolution = tolerance;
    const auto r = resolution.load();
    MagnitudeFrequencySmootherModel::smooth (targetMeanAtResolution, r);
    MagnitudeFrequencySmootherModel::smooth (targetToleranceAtResolution, r);
    bandQuality.pushTargetCurves (targetMeanAtResolution, targetToleranceAtResolution);
}

void SpectralAnalysisModel::setRegionLimits (float lowerHz, float upperHz) noexcept
{
    bandQuality.setRegionBands (nearestBand (bandFrequencies.data(), numAnalysisBands, lowerHz),
                                nearestBand (bandFrequencies.data(), numAnalysisBands, upperHz));
    stereo.setLimits (lowerHz, upperHz);
}

juce::var SpectralAnalysisModel::getState() const
{
    // Saving runs on the host's thread while the audio thread analyses: the lock keeps the frame
    // analysis from changing what is being copied (a block arriving meanwhile is skipped).
    const juce::SpinLock::ScopedLockType lock (getLock());
    return juce::Array<juce::var> { longTermAverage.getState(), bandQuality.getState() };
}

void SpectralAnalysisModel::setState (const juce::var& state)
{
    const auto* parts = state.getArray();
    if (parts == nullptr || parts->size() != 2)
        return;

    // The frame analysis must never see a half-restored average or band quality.
    const juce::SpinLock::ScopedLockType lock (getLock());
    if (longTermAverage.setState ((*parts)[0]))
    {
        smoothedAverage = longTermAverage.getAverage();
        MagnitudeFrequencySmootherModel::smooth (smoothedAverage, resolution.load());
    }
    bandQuality.setState ((*parts)[1]);
}
