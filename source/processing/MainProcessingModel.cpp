/*
 * Sizes the spectral analysis for the host's format and feeds it audio by channel pointer, copying
 * no samples here. Preparation fills the spec, hands it on and, for six inputs, records where each
 * named channel sits in the bus. Processing reads that map for every six-channel block, so
 * preparation with the current layout has to come first; other channel counts bypass the map.
 */
#include "MainProcessingModel.h"

#include <algorithm>
#include <cmath>

void MainProcessingModel::prepare (const movra::ProcessSpec& spec)
{
    processSpec.sampleRate = spec.sampleRate;
    processSpec.maximumBlockSize = (uint32_t) (spec.maximumBlockSize & 0xffffffff);
    processSpec.numChannels = (uint32_t) spec.inputChannels.getNumChannels();
    processSpec.setFftSize (SpectralAnalysisModel::fftSizeForSampleRate (spec.sampleRate));

    spectralAnalysisModel.prepare (processSpec);

    if (spec.inputChannels.getNumChannels() == 6)
        updateSurroundChannelMap (spec.inputChannels);
}

void MainProcessingModel::updateSurroundChannelMap (const movra::AudioBusChannelSet& inputChannels)
{
    // Must keep the order of SurroundSlot, because one loop index picks both the name and the
    // slot.
    static constexpr std::string_view names[numSurroundSlots] = { "Left", "Centre", "Right",
                                                                  "Left Surround", "Right Surround", "LFE" };
    for (size_t slot = 0; slot < numSurroundSlots; ++slot)
    {
        const auto index = inputChannels.indexOf (names[slot]);
        surroundChannelMap[slot] = index.has_value() ? (int64_t) *index : -1;
    }
}

void MainProcessingModel::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();

    if (numChannels == 6)
    {
        // With a bus ordered L, R, C, LFE, Ls, Rs the centre slot holds 2, so analysis channel 0
        // points at bus channel 2 and analysis channel 1 at bus channel 0.
        static constexpr SurroundSlot analysisOrder[6] = { centre, left, right, leftSurround, rightSurround, lfe };
        float* channels[6];
        for (size_t i = 0; i < 6; ++i)
        {
            // The accepted 5.1 layout always holds all six names; an unfilled map falls back to
            // channel 0 rather than reading outside the block.
            const auto mapped = surroundChannelMap[(size_t) analysisOrder[i]];
            const auto index = (mapped >= 0 && (size_t) mapped < numChannels) ? (size_t) mapped : 0;
            channels[i] = block.getChannelPointer (index);
        }
        const zuvo::dsp::ChannelBlock reordered (channels, 6, 0, block.getNumSamples());
        spectralAnalysisModel.process (zuvo::dsp::ProcessContextReadOnly<float> (reordered));
        return;
    }

    // Bus order unchanged; the block's channels are addressed from its start sample.
    float* channels[SpectralAnalysisModel::maxChannels];
    // Channels beyond maxChannels are dropped, which keeps the pointer array in bounds.
    const auto count = std::min<size_t> (numChannels, SpectralAnalysisModel::maxChannels);
    for (size_t i = 0; i < count; ++i)
        channels[i] = block.getChannelPointer (i);
    const zuvo::dsp::ChannelBlock inBusOrder (channels, (uint32_t) count, 0, block.getNumSamples());
    spectralAnalysisModel.process (zuvo::dsp::ProcessContextReadOnly<float> (inBusOrder));
}
