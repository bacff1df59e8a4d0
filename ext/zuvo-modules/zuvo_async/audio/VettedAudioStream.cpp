#include "VettedAudioStream.h"

#include <algorithm>
#include <cstring>

namespace zuvo
{
VettedAudioStream::VettedAudioStream (std::unique_ptr<juce::InputStream> file, juce::MemoryBlock cleanHeader, std::vector<Span> fileSpans,
                                      juce::int64 minimumLength)
    : source (std::move (file)), header (std::move (cleanHeader)), spans (std::move (fileSpans))
{
    // An empty span holds no position: the search for a position's span skips nothing.
    spans.erase (std::remove_if (spans.begin(), spans.end(), [] (const Span& span) { return span.bytes <= 0; }), spans.end());
    spannedEnd = (juce::int64) header.getSize();
    spanStarts.reserve (spans.size());
    for (const auto& span : spans)
    {
        spanStarts.push_back (spannedEnd);
        spannedEnd += span.bytes;
    }
    totalLength = std::max (spannedEnd, minimumLength);
}

bool VettedAudioStream::isExhausted() { return position >= totalLength; }

bool VettedAudioStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
    return true;
}

int VettedAudioStream::read (void* destination, int numBytes)
{
    const auto headerBytes = (juce::int64) header.getSize();
    auto wanted = (int) std::min<juce::int64> (std::max (0, numBytes), totalLength - position);
    auto* out = static_cast<char*> (destination);
    int numRead = 0;

    if (position < headerBytes && wanted > 0)
    {
        const auto fromHeader = (int) std::min<juce::int64> (wanted, headerBytes - position);
        std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) fromHeader);
        position += fromHeader;
        numRead += fromHeader;
        wanted -= fromHeader;
    }

    while (wanted > 0 && position < spannedEnd)
    {
        // The span holding the position: the last one starting at or before it.
        const auto index = (size_t) (std::upper_bound (spanStarts.begin(), spanStarts.end(), position) - spanStarts.begin()) - 1;
        const auto offset = position - spanStarts[index];
        const auto fromSpan = (int) std::min<juce::int64> (wanted, spans[index].bytes - offset);
        const auto filePosition = spans[index].start + offset;
        if (source->getPosition() != filePosition && ! source->setPosition (filePosition))
            return numRead;

        // A file that shrank since the scan gives what it still holds.
        const auto fromFile = std::max (0, source->read (out + numRead, fromSpan));
        position += fromFile;
        numRead += fromFile;
        wanted -= fromFile;
        if (fromFile < fromSpan)
            return numRead;
    }

    if (wanted > 0)
    {
        // Past the file's spans: the zeros up to the minimum length.
        std::memset (out + numRead, 0, (size_t) wanted);
        position += wanted;
        numRead += wanted;
    }

    return numRead;
}
} // namespace zuvo
