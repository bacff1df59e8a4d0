/*
 * Serves reads from a one-frame buffer, reloaded whenever the position leaves the frame it holds.
 * Frame starts are indexed lazily from their headers, so a seek forward walks the headers in
 * between while a seek back looks its frame up. Positions from framesEnd on bypass the buffer and
 * go straight to the source.
 */
#include "Mp3FrameCheckingStream.h"

#include "Mp3FrameTable.h"

#include <algorithm>
#include <cstring>

namespace zuvo
{
namespace
{
/** More than the longest frame any header describes (layer II at 384 kbit/s and 8 kHz). */
constexpr int maximumFrameBytes = 8192;
} // namespace

// source is declared before totalLength, so it already owns the stream when asked for its length;
// frames is empty by then.
Mp3FrameCheckingStream::Mp3FrameCheckingStream (std::unique_ptr<juce::InputStream> frames, juce::uint32 first, juce::int64 end)
    : source (std::move (frames)),
      firstHeader (first),
      framesEnd (end),
      totalLength (std::max (end, source->getTotalLength())),
      buffer ((size_t) maximumFrameBytes)
{
}

bool Mp3FrameCheckingStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
    return true;
}

bool Mp3FrameCheckingStream::loadFrameHolding (juce::int64 framePosition)
{
    if (bufferStart >= 0 && framePosition >= bufferStart && framePosition < bufferStart + bufferBytes)
        return true;

    // The frames up to the position, by the lengths their headers give.
    while (knownEnd <= framePosition)
    {
        juce::uint8 header[4];
        if (! source->setPosition (knownEnd) || source->read (header, 4) != 4)
            return false;
        const auto length = Mp3FrameTable::getFrameBytes (juce::ByteOrder::bigEndianInt (header));
        // A zero length would keep this loop from advancing, and one above maximumFrameBytes would
        // overrun the buffer.
        if (length <= 0 || length > maximumFrameBytes || knownEnd + length > framesEnd)
            return false;
        frameStarts.push_back (knownEnd);
        knownEnd += length;
    }

    // With starts 0, 417 and 835, position 500 finds 835, so the frame starts at 417 and has 418
    // bytes. The loop above leaves knownEnd past the position, which bounds the last frame.
    const auto next = std::upper_bound (frameStarts.begin(), frameStarts.end(), framePosition);
    const auto start = *(next - 1);
    const auto length = (int) ((next == frameStarts.end() ? knownEnd : *next) - start);

    // The bytes handed out are the bytes checked: the frame as it is now, whole.
    bufferStart = -1;
    if (! source->setPosition (start) || source->read (buffer, length) != length)
        return false;
    // The length must still match the index, as later starts were derived from it.
    if (Mp3FrameTable::getFrameBytes (juce::ByteOrder::bigEndianInt (buffer.get())) != length
        || ! Mp3FrameTable::isAcceptedFrame (firstHeader, buffer, length))
        return false;

    // Set only after the checks, so a failed load leaves no range that the early return could
    // match.
    bufferStart = start;
    bufferBytes = length;
    return true;
}

int Mp3FrameCheckingStream::read (void* destination, int numBytes)
{
    auto* out = static_cast<char*> (destination);
    int numRead = 0;

    while (numRead < numBytes && position < totalLength && ! changed)
    {
        const auto wanted = numBytes - numRead;

        if (position >= framesEnd)
        {
            // Past the frames: the padding the vetted stream adds.
            if (! source->setPosition (position))
                break;
            const auto got = source->read (out + numRead, wanted);
            if (got <= 0)
                break;
            position += got;
            numRead += got;
            continue;
        }

        if (! loadFrameHolding (position))
        {
            // Never cleared, so seeking back does not revive the stream; bytes already copied
            // still count.
            changed = true;
            break;
        }

        const auto offset = (int) (position - bufferStart);
        // With 17 bytes left in the frame and 100 wanted, this copies 17 and the next pass loads
        // the following frame.
        const auto count = std::min (wanted, bufferBytes - offset);
        std::memcpy (out + numRead, buffer + offset, (size_t) count);
        position += count;
        numRead += count;
    }

    return numRead;
}
} // namespace zuvo
