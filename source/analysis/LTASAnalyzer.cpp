#include "LTASAnalyzer.h"

LTASAnalyzer::LTASProcessor::LTASProcessor()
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
