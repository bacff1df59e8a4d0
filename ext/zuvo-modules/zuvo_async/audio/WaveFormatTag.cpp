#include "WaveFormatTag.h"

#include <cstring>

namespace zuvo
{
bool WaveFormatTag::isPcmOrFloat (const juce::MemoryBlock& formatChunk) noexcept
{
    constexpr int pcm = 1, floatingPoint = 3, extensible = 0xfffe;
    const auto* bytes = static_cast<const juce::uint8*> (formatChunk.getData());
    if (formatChunk.getSize() < 2)
        return false;

    const int tag = juce::ByteOrder::littleEndianShort (bytes);
    if (tag == pcm || tag == floatingPoint)
        return true;

    // The sub-format is a GUID at byte 24: the plain tag in its first two bytes, then one of two
    // fixed tails (the ordinary one and the ambisonic B-format one).
    if (tag != extensible || formatChunk.getSize() < 40)
        return false;

    static constexpr juce::uint8 plainTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    static constexpr juce::uint8 ambisonicTail[] = { 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
    const int subFormat = juce::ByteOrder::littleEndianShort (bytes + 24);
    const auto* tail = bytes + 26;
    return (subFormat == pcm || subFormat == floatingPoint)
        && (std::memcmp (tail, plainTail, sizeof (plainTail)) == 0 || std::memcmp (tail, ambisonicTail, sizeof (ambisonicTail)) == 0);
}
} // namespace zuvo
