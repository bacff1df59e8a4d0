#pragma once

#include "../containers/AlignedBuffer.h"
#include "../containers/ChannelBlock.h"
#include "../containers/SampleBlock.h"
#include "../processing/ProcessSpec.h"

#include <functional>
#include <vector>

namespace zuvo::dsp
{
/** The RMS and the absolute peak of every channel of each block it is given, linear, with no
    smoothing or hold: both are instantaneous for the block.

    prepare allocates (owner's preparing thread, under the owner's lock); process, measure and
    notify run on the processing thread and allocate nothing. Listeners and the completion
    callback run on the processing thread and must not block. */
class LevelMeter
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void levelsMeasured (LevelMeter& meter) = 0;
    };

    /** Sizes for the process spec's channel count, or for its real channel count when the process spec describes
        channels packed four to a vector ("zuvo_dsp_SIMDProcessSpecIds_scalarNumChannels"); all
        levels become 0. */
    void prepare (const ProcessSpec& spec);

    /** Every RMS and peak value becomes 0. */
    void reset() noexcept;

    /** Measures the block and tells everyone, unless the context is bypassed or the block has no
        samples (then the previous levels stay and nobody is told). */
    void process (const ProcessContextReadOnly<float>& context) noexcept;

    /** RMS (square root of the mean square, summed in float in sample order) and absolute peak
        of every channel, up to the prepared channel count. */
    void measure (const ChannelBlock& block) noexcept;

    /** The packed form of measure: a block of groups of four channels per register; lanes beyond
        the real channel count are dropped. Measures only; notify is separate. */
    void processPacked (const PackedBlock& block) noexcept;

    /** Listeners from the last to the first, then the completion callback. */
    void notify();

    /** Message thread, while no block is measured. Duplicates are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    const std::vector<float>& getRms() const noexcept { return rms; }
    const std::vector<float>& getPeak() const noexcept { return peak; }
    std::size_t getNumChannels() const noexcept { return numChannels; }
    std::size_t getPackedChannels() const noexcept { return packedChannels; }
    const AlignedBuffer& getPackedBuffer (int index) const noexcept { return index == 0 ? packedBuffer1 : packedBuffer2; }

    /** Called after every measured block, after the listeners. */
    std::function<void()> onLevelsMeasured;

private:
    juce::Array<Listener*> listeners;
    std::vector<float> rms;
    std::vector<float> peak;
    AlignedBuffer packedBuffer1;
    AlignedBuffer packedBuffer2;
    std::size_t packedChannels = 0;
    std::size_t numChannels = 0;
};
} // namespace zuvo::dsp
