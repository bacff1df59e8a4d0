#pragma once

#include <juce_dsp/juce_dsp.h>

// The analysis entry points the processing model drives. The measurement itself is not wired in
// yet: this model accepts prepared specs and blocks and measures nothing.

namespace zuvo::dsp
{
struct ProcessSpec
{
    double sampleRate = 0.0;
    uint32_t maximumBlockSize = 0;
    uint32_t numChannels = 0;
    juce::NamedValueSet namedValues;

    int getFftSize() const { return (int) namedValues.getWithDefault ("ProcessSpecIds_fftSize_SpecId", 0); }
};

template <typename SampleType>
struct ProcessContextReadOnly
{
    bool isBypassed = false;
    juce::dsp::AudioBlock<const SampleType> block;
};
} // namespace zuvo::dsp

class SpectralAnalysisModel
{
public:
    void prepare (const zuvo::dsp::ProcessSpec& spec) { preparedSpec = spec; }
    void process (const zuvo::dsp::ProcessContextReadOnly<float>&) noexcept {}
    void resetAnalysis() noexcept {}

    const zuvo::dsp::ProcessSpec& getPreparedSpec() const noexcept { return preparedSpec; }

private:
    zuvo::dsp::ProcessSpec preparedSpec;
};
