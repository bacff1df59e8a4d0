#pragma once

#include <array>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include "SpectralAnalysisModel.h"

/** The thin layer between the processor wrapper and the spectral analysis: it sizes the analysis
    for the host's sample rate and puts 5.1 input into the analysis channel order. */
class MainProcessingModel
{
public:
    /** Positions in the surround map. */
    enum SurroundSlot { left = 0, centre, right, leftSurround, rightSurround, lfe, numSurroundSlots };

    MainProcessingModel() = default;
    virtual ~MainProcessingModel() = default;

    /** Preparation thread. */
    void prepare (const movra::ProcessSpec& spec);

    /** Audio thread: 5.1 is reordered to Centre, Left, Right, Left Surround, Right Surround, LFE;
        mono and stereo pass in bus order. Allocates nothing. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    void updateSurroundChannelMap (const movra::AudioBusChannelSet& inputChannels);

    /** Preparation thread: clears the short-term analysis state. */
    void resetAnalysis() noexcept { spectralAnalysisModel.resetAnalysis(); }

    /** 2 to the power of the rounded base-2 logarithm of a tenth of the sample rate, kept within
        the sizes of the rates anything is analysed at (1 kHz to 768 kHz: 128 to 65536 points), so
        no rate, however absurd, makes a transform larger than those. 0 for a rate that is not a
        positive number. */
    static int fftSizeForSampleRate (double sampleRate);

    static constexpr int smallestFftSize = 128;
    static constexpr int largestFftSize = 65536;

    const zuvo::dsp::ProcessSpec& getProcessSpec() const noexcept { return processSpec; }
    const std::array<int64_t, numSurroundSlots>& getSurroundChannelMap() const noexcept { return surroundChannelMap; }
    SpectralAnalysisModel& getSpectralAnalysisModel() noexcept { return spectralAnalysisModel; }

private:
    zuvo::dsp::ProcessSpec processSpec;
    std::array<int64_t, numSurroundSlots> surroundChannelMap {};
    SpectralAnalysisModel spectralAnalysisModel;
};
