#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** What a format reader of a RIFF, RF64 or AIFF file is given in place of the file: a clean
    header of our own (AudioFileChunkTable::createCleanHeader) followed by the file's audio data
    and nothing else, so no metadata chunk of the file ever reaches the reader's parser. */
class VettedAudioStream : public juce::InputStream
{
public:
    /** The audio data is the file's bytes from audioStart on, audioBytes of them. */
    VettedAudioStream (std::unique_ptr<juce::InputStream> file, juce::MemoryBlock header, juce::int64 audioStart,
                       juce::int64 audioBytes);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int numBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    const juce::MemoryBlock header;
    const juce::int64 audioStart, audioBytes;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (VettedAudioStream)
};
} // namespace zuvo
