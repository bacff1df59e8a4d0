#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace arvo::test
{
/** Generated reference-track files in a folder of their own, removed afterwards: a tone over
    broadband noise (a pure tone alone leaves most bands at the floor, and a frame whose mean band
    level is below -96 dB counts as silence), stereo 44.1 kHz, 24-bit WAV, optionally with a
    metadata title. */
struct TrackFiles
{
    static constexpr double rate = 44100.0;

    juce::TemporaryFile holder;
    juce::File folder = holder.getFile();

    TrackFiles() { folder.createDirectory(); }
    ~TrackFiles() { folder.deleteRecursively(); }

    juce::File wav (const juce::String& name, double seconds, double frequency = 440.0, const juce::String& title = {})
    {
        const auto file = folder.getChildFile (name);
        const int length = (int) std::lround (seconds * rate);
        juce::AudioBuffer<float> audio (2, length);
        juce::Random random (length + (int) frequency);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (c + 1) * i / rate)
                                           + 0.1f * (random.nextFloat() - 0.5f));
        juce::StringPairArray metadata;
        if (title.isNotEmpty())
            metadata.set ("INAM", title);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, metadata, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }
};
} // namespace arvo::test
