#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace arvo::host
{
/** Makes Xlib usable from a console program under a bare X server: thread support on and a
    tolerant error handler, before JUCE opens the display. Does nothing without a display. */
void prepareXlibForConsoleProgram();

/** Loads the first plug-in of a VST3 bundle; on failure returns nothing and fills error. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath,
                                                     double sampleRate, int blockSize,
                                                     juce::String& error);

/** The JUCE channel set for a channel count the plug-in supports (1, 2 or 6), or a disabled set. */
juce::AudioChannelSet channelSetForCount (int numChannels);

/** Sets the main buses to the given set on both sides; false when the plug-in refuses. */
bool setMainLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set);

/** A few seconds of pink noise plus a 1 kHz tone. */
juce::AudioBuffer<float> makeTestProgramme (int numChannels, double sampleRate, double seconds, juce::int64 seed = 1);

/** Streams the buffer through the plug-in in blocks of the given size (the last one shorter),
    replacing the buffer with what comes out. bypassed uses the bypassed callback. */
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize,
                      bool bypassed = false);

/** True when both buffers have the same shape and identical bits. */
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace arvo::host
