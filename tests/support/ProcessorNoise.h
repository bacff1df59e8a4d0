#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace arvo::test
{
/** Uniform noise in [-peak, peak] in every channel of the buffer. */
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float peak)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, peak * (random.nextFloat() * 2.0f - 1.0f));
}

/** That many seconds of stereo uniform noise of the given peak through the processor, at 48 kHz in
    blocks of 512, as fast as the processor takes them. */
inline void playNoise (juce::AudioProcessor& processor, double seconds, float peak, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil (seconds * 48000.0 / 512.0);
    for (int b = 0; b < blocks; ++b)
    {
        fillWithNoise (buffer, random, peak);
        processor.processBlock (buffer, midi);
    }
}
} // namespace arvo::test
