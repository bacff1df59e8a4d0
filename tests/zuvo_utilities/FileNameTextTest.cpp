#include <gtest/gtest.h>

#include <cstring>

#include <zuvo_utilities/zuvo_utilities.h>

namespace
{
juce::String bytes (const char* text) { return juce::String::fromUTF8 (text, (int) std::strlen (text)); }
} // namespace

// A path's parts come from its bytes; the name as text is UTF-8 even where the bytes are Latin-1.
TEST (FileNameText, PartsOfAPathWhateverItsEncoding)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        { "/a/b.wav", "b.wav", ".wav" },
        { "/a.b/file", "file", "" },
        { "noext", "noext", "" },
        { "/a/caf\xc3\xa9.flac", "caf\xc3\xa9.flac", ".flac" },      // UTF-8 as it is
        { "/a/voil\xe0 un caf\xe9.wav", "voil\xc3\xa0 un caf\xc3\xa9.wav", ".wav" }, // Latin-1
        { "/a/\xe0.\xe9", "\xc3\xa0.\xc3\xa9", ".\xe9" },            // the extension keeps its bytes
    };

    for (const auto& c : cases)
    {
        const auto path = bytes (c.path);
        EXPECT_EQ (zuvo::FileNameText::fileNameOf (path).toStdString(), c.name) << c.path;
        EXPECT_EQ (zuvo::FileNameText::extensionOf (path).toStdString(), c.extension) << c.path;
    }
}

// Only the shortest form of each character is UTF-8: an overlong zero passes JUCE's own check,
// yet its decoder ends the text there while its copies keep every byte.
TEST (FileNameText, StrictUtf8)
{
    struct Case
    {
        std::string_view bytes;
        bool utf8;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        { "plain", true },
        { "caf\xc3\xa9", true },
        { "\xe2\x82\xac and \xf0\x9f\x8e\xb5", true },   // three and four bytes
        { "\xf4\x8f\xbf\xbf", true },                    // U+10FFFF
        { "voil\xe0", false },                           // Latin-1, cut short
        { "\xe0" "b", false },                           // no continuation
        { "\x80", false },                               // a continuation alone
        { "\xc0\x80", false },                           // overlong zero
        { "\xe0\x80\xaf", false },                       // overlong slash
        { "\xed\xa0\x80", false },                       // a surrogate
        { "\xf4\x90\x80\x80", false },                   // above U+10FFFF
        { "a\0b"sv, false },                             // a zero
    };
    for (const auto& c : cases)
        EXPECT_EQ (zuvo::FileNameText::isStrictUtf8 (c.bytes), c.utf8) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());

    // An overlong name reads as Latin-1, so the text holds no overlong form.
    EXPECT_EQ (zuvo::FileNameText::fileNameOf (juce::String::fromUTF8 ("/a/x\xc0\x80", 6)).toStdString(), "x\xc3\x80\xc2\x80");
}
