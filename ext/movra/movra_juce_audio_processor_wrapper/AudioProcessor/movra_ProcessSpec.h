#pragma once

namespace movra
{
/** What the processor was last prepared with; handed to every view link. */
struct ProcessSpec
{
    double sampleRate = 0.0;
    int64_t maximumBlockSize = 0;
    DynamicAudioBusChannelSet inputChannels;
    DynamicAudioBusChannelSet outputChannels;
    bool isNonRealtime = false;
};
} // namespace movra
