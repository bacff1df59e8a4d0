#pragma once

#include <string_view>
#include <vector>

namespace zuvo
{
/** A path is bytes, and a name written in an older encoding than UTF-8 (Latin-1, say) holds bytes
    that are not UTF-8. JUCE keeps such bytes in a string it is given with their length, and the
    file system then finds the file by them; but JUCE's substring and similar operations size
    their copies by the characters they decode and overrun them on such bytes. So these take a
    path's parts from its bytes, and text made from a name for showing or storing is always UTF-8. */
namespace FileNameText
{
/** Whether the bytes are UTF-8 in its one shortest form, with no zero, no surrogate and nothing
    above U+10FFFF. JUCE's own check passes overlong forms (0xc0 0x80 for a zero), which its
    decoder then takes for the end of the text while its copies keep every byte. */
inline bool isStrictUtf8 (std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = (juce::uint8) bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
        if (extra < 0 || lead > 0xf4 || i + (std::size_t) extra >= bytes.size())
            return false;
        juce::uint32 value = lead & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (juce::uint8) bytes[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3fu);
        }
        constexpr juce::uint32 smallest[] { 0, 0x80, 0x800, 0x10000 };
        if (value < smallest[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

/** The bytes as text: UTF-8 as it is; anything else read byte by byte as Latin-1. */
inline juce::String fromBytes (std::string_view bytes)
{
    if (isStrictUtf8 (bytes))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    std::vector<juce::juce_wchar> characters;
    characters.reserve (bytes.size() + 1);
    for (const auto byte : bytes)
        characters.push_back ((juce::juce_wchar) (juce::uint8) byte);
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

/** Every byte up to the terminating zero (getNumBytesAsUTF8 counts what it decodes). */
inline std::string_view bytesOf (const juce::String& path)
{
    return { path.toRawUTF8() };
}

/** The part of the path after its last separator (the whole path without one), as text. */
inline juce::String fileNameOf (const juce::String& path)
{
    const auto bytes = bytesOf (path);
    const auto separator = bytes.find_last_of ((char) juce::File::getSeparatorChar());
    return fromBytes (separator == std::string_view::npos ? bytes : bytes.substr (separator + 1));
}

/** The extension as juce::File gives it: the last dot and what follows, when that dot comes after
    the last separator; else empty. Its bytes are the path's own. */
inline juce::String extensionOf (const juce::String& path)
{
    const auto bytes = bytesOf (path);
    const auto dot = bytes.find_last_of ('.');
    const auto separator = bytes.find_last_of ((char) juce::File::getSeparatorChar());
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return {};
    return juce::String::fromUTF8 (bytes.data() + dot, (int) (bytes.size() - dot));
}
} // namespace FileNameText
} // namespace zuvo
