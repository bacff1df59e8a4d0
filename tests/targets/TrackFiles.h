#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace arvo::test
{
/** Generated reference-track files in a folder of their own, removed afterwards: a tone over
    broadband noise (a pure tone alone leaves most bands at the floor, and a frame whose mean band
    level is below -96 dB counts as silence), stereo 44.1 kHz, 24-bit WAV unless asked otherwise,
    optionally with a metadata title. */
struct TrackFiles
{
    static constexpr double rate = 44100.0;

    juce::TemporaryFile holder;
    juce::File folder = holder.getFile();

    TrackFiles() { folder.createDirectory(); }
    ~TrackFiles() { folder.deleteRecursively(); }

    /** The programme the files hold: the same seconds and frequency give the same samples. */
    static juce::AudioBuffer<float> programme (double seconds, double frequency = 440.0, int numChannels = 2)
    {
        const int length = (int) std::lround (seconds * rate);
        juce::AudioBuffer<float> audio (numChannels, length);
        juce::Random random (length + (int) frequency);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (c + 1) * i / rate)
                                           + 0.1f * (random.nextFloat() - 0.5f));
        return audio;
    }

    juce::File wav (const juce::String& name, double seconds, double frequency = 440.0, const juce::String& title = {},
                    const juce::String& titleKey = "INAM")
    {
        juce::StringPairArray metadata;
        if (title.isNotEmpty())
            metadata.set (titleKey, title);
        juce::WavAudioFormat format;
        return write (name, format, programme (seconds, frequency), 24, metadata);
    }

    /** The audio in the format and depth given. */
    juce::File write (const juce::String& name, juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, int bits,
                      const juce::StringPairArray& metadata = {}, int qualityOption = 0)
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(),
                                                                                 bits, metadata, qualityOption));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return file;
    }

    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};
} // namespace arvo::test
