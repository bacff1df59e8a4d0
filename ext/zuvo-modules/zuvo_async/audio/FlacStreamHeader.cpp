#include "FlacStreamHeader.h"

#include <cstring>

namespace zuvo
{
namespace
{
/** The stream header's body: block sizes and frame sizes (10 bytes), then 20 bits of rate, 3 of
    channels - 1, 5 of bits - 1 and 36 of total samples, then the MD5 signature. */
constexpr int streamInfoBytes = 34;
constexpr int samplesField = 13; // the byte holding the top 4 bits of the total
} // namespace

FlacStreamHeader FlacStreamHeader::read (juce::InputStream& stream)
{
    FlacStreamHeader header;
    if (! stream.setPosition (0))
        return header;

    // The reader skips an ID3v2 tag in front of the stream, as some taggers write one.
    juce::int64 start = 0;
    juce::uint8 tag[10];
    if (stream.read (tag, 10) == 10 && std::memcmp (tag, "ID3", 3) == 0 && ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) == 0)
        start = 10 + (((juce::int64) tag[6] << 21) | ((juce::int64) tag[7] << 14) | ((juce::int64) tag[8] << 7) | tag[9]);

    const auto total = start + 4 + 4 + streamInfoBytes;
    if (start > stream.getTotalLength() || total > stream.getTotalLength() || total > (1 << 24))
        return header;

    header.bytes.setSize ((size_t) total);
    auto* bytes = static_cast<juce::uint8*> (header.bytes.getData());
    if (! stream.setPosition (0) || stream.read (bytes, (int) total) != (int) total)
        return {};

    const auto* marker = bytes + start;
    const auto* info = marker + 8;
    if (std::memcmp (marker, "fLaC", 4) != 0 || (marker[4] & 0x7f) != 0 || juce::ByteOrder::bigEndian24Bit (marker + 5) != streamInfoBytes)
        return {};

    header.found = true;
    header.end = total;
    header.numChannels = ((info[12] >> 1) & 7) + 1;
    header.totalSamples = ((juce::uint64) (info[samplesField] & 15) << 32) | juce::ByteOrder::bigEndianInt (info + samplesField + 1);
    return header;
}

juce::MemoryBlock FlacStreamHeader::withLength (juce::uint64 numSamples) const
{
    jassert (found);
    auto result = bytes;
    numSamples = std::min<juce::uint64> (numSamples, (juce::uint64 { 1 } << 36) - 1);
    auto* info = static_cast<juce::uint8*> (result.getData()) + end - streamInfoBytes;
    info[samplesField] = (juce::uint8) ((info[samplesField] & 0xf0) | (juce::uint8) (numSamples >> 32));
    for (int i = 0; i < 4; ++i)
        info[samplesField + 1 + i] = (juce::uint8) (numSamples >> (24 - 8 * i));
    return result;
}
} // namespace zuvo
