/*
 * Scales the sum and the difference of two channels separately and turns the results back into
 * left and right. Audio passes through two mono work buffers sized by prepare, so prepare has to
 * run before processing has an effect. The processor entry points wrap JUCE blocks in channel
 * views and hand them to the same core, which checks the channel count before touching samples.
 */
#include "MidSideGain.h"

#include <algorithm>

namespace zuvo::dsp
{
MidSideGain::MidSideGain()
{
    for (auto* gain : { &midGain, &sideGain })
    {
        gain->setRampDurationSeconds (defaultRampSeconds);
        // A juce::dsp::Gain starts at 0, so without this the output would be silent until a gain
        // was set.
        gain->setGainLinear (1.0f);
    }
}

void MidSideGain::prepare (const ProcessSpec& newSpec)
{
    spec = newSpec;
    const juce::dsp::ProcessSpec gainSpec { spec.sampleRate, std::max<std::uint32_t> (1, spec.maximumBlockSize), 1 };
    midGain.prepare (gainSpec); // the current value jumps to the target
    sideGain.prepare (gainSpec);

    const auto samples = static_cast<int> (spec.maximumBlockSize);
    for (auto* buffer : { &midBuffer, &sideBuffer })
        if (buffer->getNumChannels() != 1 || buffer->getNumSamples() != samples)
            buffer->setSize (1, samples);
}

// Both gain targets return to 1, so levels set earlier are lost and have to be set again
// afterwards.
void MidSideGain::reset()
{
    midBuffer.clear();
    sideBuffer.clear();
    for (auto* gain : { &midGain, &sideGain })
    {
        gain->setGainLinear (1.0f);
        gain->setRampDurationSeconds (defaultRampSeconds);
    }
}

void MidSideGain::process (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    // A refused block does not advance the gain ramps either.
    if (input.numChannels == 2 && output.numChannels == 2)
        processUnguarded (input, output);
}

void MidSideGain::processUnguarded (const ChannelBlock& input, const ChannelBlock& output) noexcept
{
    const auto capacity = static_cast<std::uint64_t> (midBuffer.getNumSamples());
    // With a capacity of 0 the loop below would add 0 to done and not end.
    if (capacity == 0)
        return;

    // Blocks longer than prepared go through in pieces that fit the work buffers.
    for (std::uint64_t done = 0; done < input.numSamples; done += capacity)
    {
        // A capacity of 512 splits 1200 samples into pieces of 512, 512 and 176.
        const auto n = static_cast<int> (std::min (capacity, input.numSamples - done));
        float* mid = midBuffer.getWritePointer (0);
        float* side = sideBuffer.getWritePointer (0);
        // Both sums are complete before the output is written, which lets input and output be the
        // same memory.
        juce::FloatVectorOperations::add (mid, input.getChannelPointer (0) + done, input.getChannelPointer (1) + done, n);
        juce::FloatVectorOperations::subtract (side, input.getChannelPointer (0) + done, input.getChannelPointer (1) + done, n);

        juce::dsp::AudioBlock<float> midBlock (midBuffer.getArrayOfWritePointers(), 1, static_cast<std::size_t> (n));
        juce::dsp::AudioBlock<float> sideBlock (sideBuffer.getArrayOfWritePointers(), 1, static_cast<std::size_t> (n));
        midGain.process (juce::dsp::ProcessContextReplacing<float> (midBlock));
        sideGain.process (juce::dsp::ProcessContextReplacing<float> (sideBlock));

        // A shorter output limits the writes, while the gains still advance over the whole input
        // piece.
        const auto m = done < output.numSamples ? std::min<std::uint64_t> (static_cast<std::uint64_t> (n), output.numSamples - done) : 0;
        float* left = output.getChannelPointer (0) + done;
        float* right = output.getChannelPointer (1) + done;
        for (std::uint64_t i = 0; i < m; ++i)
        {
            // Left 0.8 and right 0.2 give mid 1.0 and side 0.6; at unity gains this decodes to 0.8
            // and 0.2, and with a side gain of 0 both become 0.5.
            left[i] = (mid[i] + side[i]) * 0.5f;
            right[i] = (mid[i] - side[i]) * 0.5f;
        }
    }
}

namespace
{
    /** A view of (at most) the first two channels of a JUCE block; the channel count stays the
        block's, so process can refuse blocks that are not stereo. */
    template <typename Sample>
    ChannelBlock stereoView (const juce::dsp::AudioBlock<Sample>& block, float* (&pointers)[2]) noexcept
    {
        for (std::size_t c = 0; c < std::min<std::size_t> (2, block.getNumChannels()); ++c)
            pointers[c] = const_cast<float*> (block.getChannelPointer (c)); // an input view is only read
        // A six-channel block has two pointers filled but reports six channels, so process returns
        // before it asks for a channel pointer.
        return { pointers, static_cast<std::uint32_t> (block.getNumChannels()), 0, block.getNumSamples() };
    }
} // namespace

void MidSideGainProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    float* pointers[2] {};
    const auto view = stereoView (context.getOutputBlock(), pointers);
    if (! context.isBypassed)
        core.process (view, view);
}

void MidSideGainProcessor::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    float* inputPointers[2] {};
    float* outputPointers[2] {};
    const auto input = stereoView (context.getInputBlock(), inputPointers);
    const auto output = stereoView (context.getOutputBlock(), outputPointers);
    if (! context.isBypassed)
        core.process (input, output);
}
} // namespace zuvo::dsp
