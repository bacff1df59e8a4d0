#include "LTASAnalyzer.h"

// Built inside the reader's callback, which closing waits for: a measured plan would hold it
// (and FFTW's process-wide planner) for up to a second at the highest rates.
LTASAnalyzer::LTASProcessor::LTASProcessor() : SpectralAnalysisModel (zuvo::dsp::RealFFT::Planning::estimated)
{
    stft.onFrameWindowed = nullptr; // no level metering
    stft.setMeasureFrames (false);
    projectSumOfTwo = false;         // no mono difference
    longTermAverage.setSpeed (analyzerSpeeds.at (AnalyzerSpeed::slow));
}

LTASAnalyzer::LTASProcessor::LTASProcessor (juce::String trackName, float sampleRate, int numChannels)
    : LTASProcessor()
{
    name = std::move (trackName);

    zuvo::dsp::ProcessSpec spec ((double) sampleRate, maximumBlockSize, (uint32_t) std::max (0, numChannels));
    spec.setFftSize (fftSizeForSampleRate ((double) sampleRate));
    prepare (spec);
}

LTASAnalyzer::LTASProcessor::~LTASProcessor() = default;

void LTASAnalyzer::LTASProcessor::analyseFrame() noexcept
{
    averageActiveChannels();
    longTermAverage.addFrame (currentSpectrum);
}
