/*
 * Loads a VST3 bundle, chooses its channel layout and pushes audio through it block by block, so
 * that a console program can act as its host. The Xlib preparation stands apart from the rest and
 * has to run before JUCE opens the display. A caller then loads the instance, sets the main layout
 * and calls prepareToPlay itself, since the block loop here goes straight to the processing
 * callback. That loop overwrites its buffer, so the caller keeps a copy of the input for the
 * bitwise comparison.
 */
#include "PluginHostSupport.h"
#include "RealtimeProgramme.h"

#include <dlfcn.h>

namespace arvo::host
{
namespace
{
    int tolerantXErrorHandler (void*, void*) { return 0; }
} // namespace

void prepareXlibForConsoleProgram()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return;

    // JUCE loads Xlib at run time; load the same library here to switch on thread support and
    // keep Xlib from ending the process on harmless errors (BadAtom and friends).
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
    {
        using InitThreads = int (*)();
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        // Threading has to be switched on before other Xlib calls, hence ahead of the error
        // handler. The library handle is left open, so both settings are still in force when JUCE
        // loads Xlib.
        if (auto initThreads = reinterpret_cast<InitThreads> (dlsym (x11, "XInitThreads")))
            initThreads();
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (&tolerantXErrorHandler);
    }
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, double sampleRate,
                                                     int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundlePath;
        return {};
    }

    return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}

juce::AudioChannelSet channelSetForCount (int numChannels)
{
    switch (numChannels)
    {
        case 1: return juce::AudioChannelSet::mono();
        case 2: return juce::AudioChannelSet::stereo();
        case 6: return juce::AudioChannelSet::create5point1();
        default: return juce::AudioChannelSet::disabled();
    }
}

bool setMainLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set)
{
    // Starting from the current layout leaves buses beyond the first on each side as they are.
    auto layout = plugin.getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;
    layout.inputBuses.getReference (0) = set;
    layout.outputBuses.getReference (0) = set;
    return plugin.setBusesLayout (layout);
}

juce::AudioBuffer<float> makeTestProgramme (int numChannels, double sampleRate, double seconds, juce::int64 seed)
{
    const auto numSamples = (int) std::lround (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // One generator runs on across the channels, so their noise differs while the tone is the same
    // in each; equal arguments give equal audio.
    juce::Random random (seed);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        arvo::PinkNoise filter;
        auto* data = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            // Random values from 0 up to 1 are spread over -1 to 1 before filtering.
            const float pink = filter.next (random.nextFloat() * 2.0f - 1.0f) * 0.05f;
            const float tone = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate);
            data[i] = pink + tone;
        }
    }
    return buffer;
}

void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize, bool bypassed)
{
    // The block must hold the plug-in's wider side even when the buffer has fewer channels. The
    // extra channels go in silent and are not copied back.
    const int numChannels = juce::jmax (buffer.getNumChannels(),
                                        juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block (numChannels, juce::jmax (1, blockSize));
    juce::MidiBuffer midi;

    // A size of zero or less makes one call with no samples and leaves the buffer as it was.
    if (blockSize <= 0)
    {
        juce::AudioBuffer<float> empty (numChannels, 0);
        bypassed ? plugin.processBlockBypassed (empty, midi) : plugin.processBlock (empty, midi);
        return;
    }

    int position = 0;
    // With 1000 samples and a block size of 512 the lengths are 512 and 488. An empty buffer still
    // gets one call, of length 0.
    do
    {
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - position);
        block.setSize (numChannels, length, false, false, true);
        block.clear();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, buffer, channel, position, length);

        if (bypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, position, block, channel, 0, length);
        position += length;
    } while (position < buffer.getNumSamples());
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shapes must match first, because the loop takes its counts from a alone.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace arvo::host
