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
