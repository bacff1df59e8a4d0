#pragma once

#include "../containers/ChannelBlock.h"
#include "../processing/ProcessSpec.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zuvo::dsp
{
/** The RMS of every channel of each block and their mean, told to listeners after every block.
    prepare allocates; process allocates nothing and calls the listeners on the processing
    thread, from the last registered to the first. */
class ChannelRmsMeter
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void rmsMeasured (const ChannelRmsMeter& meter) = 0;
    };

    explicit ChannelRmsMeter (std::uint32_t numChannels = 0) : levels (numChannels, 0.0f) {}

    void prepare (const ProcessSpec& spec);
    void reset() noexcept;
    void process (const ChannelBlock& block) noexcept;

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    const std::vector<float>& getLevels() const noexcept { return levels; }
    float getMeanLevel() const noexcept { return meanLevel; }

private:
    std::vector<float> levels;
    float meanLevel = 0.0f;
    juce::Array<Listener*> listeners;
};
} // namespace zuvo::dsp
