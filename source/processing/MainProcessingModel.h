#pragma once

#include <array>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include "analysis/SpectralAnalysisModel.h"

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

    const zuvo::dsp::ProcessSpec& getProcessSpec() const noexcept { return processSpec; }
    const std::array<int64_t, numSurroundSlots>& getSurroundChannelMap() const noexcept { return surroundChannelMap; }
    SpectralAnalysisModel& getSpectralAnalysisModel() noexcept { return spectralAnalysisModel; }

private:
    zuvo::dsp::ProcessSpec processSpec;
    std::array<int64_t, numSurroundSlots> surroundChannelMap {};
    SpectralAnalysisModel spectralAnalysisModel;
};
