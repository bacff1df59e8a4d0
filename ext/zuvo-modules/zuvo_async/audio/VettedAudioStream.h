#pragma once

#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** What a format reader is given in place of a file whose bytes our own parser has vetted: a
    header of our own, then the spans of the file that our parser accepted, back to back, and
    nothing else of the file. For a RIFF, RF64 or AIFF file that is a clean header
    (AudioFileChunkTable::createCleanHeader) and the audio data, so no metadata chunk reaches the
    reader's parser; for an MPEG audio file it is the frames Mp3FrameTable accepted, without tags
    or junk between them. */
class VettedAudioStream : public juce::InputStream
{
public:
    /** bytes of the file from start on. */
    struct Span
    {
        juce::int64 start = 0, bytes = 0;
    };

    /** The header, then the file's spans in order, then zeros up to minimumLength (for a decoder
        that reads a fixed amount at the start, whatever the stream holds). */
    VettedAudioStream (std::unique_ptr<juce::InputStream> file, juce::MemoryBlock header, std::vector<Span> spans,
                       juce::int64 minimumLength = 0);

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override;
    int read (void* destination, int numBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    const juce::MemoryBlock header;
    std::vector<Span> spans;
    /** Where each span starts in this stream. */
    std::vector<juce::int64> spanStarts;
    juce::int64 spannedEnd = 0, totalLength = 0;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (VettedAudioStream)
};
} // namespace zuvo
