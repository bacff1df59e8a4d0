#include "VettedAudioStream.h"

#include <cstring>

namespace zuvo
{
VettedAudioStream::VettedAudioStream (std::unique_ptr<juce::InputStream> file, juce::MemoryBlock cleanHeader,
                                      juce::int64 start, juce::int64 bytes)
    : source (std::move (file)), header (std::move (cleanHeader)), audioStart (start), audioBytes (std::max<juce::int64> (0, bytes))
{
}

juce::int64 VettedAudioStream::getTotalLength() { return (juce::int64) header.getSize() + audioBytes; }

bool VettedAudioStream::isExhausted() { return position >= getTotalLength(); }

bool VettedAudioStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
    return true;
}

int VettedAudioStream::read (void* destination, int numBytes)
{
    const auto headerBytes = (juce::int64) header.getSize();
    auto wanted = (int) std::min<juce::int64> (std::max (0, numBytes), getTotalLength() - position);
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

    if (wanted > 0)
    {
        const auto filePosition = audioStart + (position - headerBytes);
        if (source->getPosition() != filePosition && ! source->setPosition (filePosition))
            return numRead;

        // A file that shrank since the scan gives what it still holds.
        const auto fromFile = std::max (0, source->read (out + numRead, wanted));
        position += fromFile;
        numRead += fromFile;
    }

    return numRead;
}
} // namespace zuvo
