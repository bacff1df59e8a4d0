/*
 * Checks a JUCE output stream that appends to a caller's std::string: what goes in through write
 * must show up in the string and in the position, and a var written this way must come back
 * unchanged through a JUCE input stream.
 */
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

using namespace movra;

TEST (StdStringOutputStream, AppendsAndCannotSeek)
{
    std::string target = "old contents";
    StdStringOutputStream stream (target);
    EXPECT_TRUE (target.empty());

    EXPECT_TRUE (stream.write ("abc", 3));
    EXPECT_FALSE (stream.setPosition (0));
    EXPECT_TRUE (stream.write ("de", 2));

    EXPECT_EQ (target, "abcde");
    EXPECT_EQ (stream.getPosition(), 5);
}

TEST (StdStringOutputStream, CarriesJuceVarsThroughStandardStrings)
{
    juce::Array<juce::var> list { 1, 2.5, "text", true };
    const juce::var original (list);

    std::string bytes;
    {
        StdStringOutputStream stream (bytes);
        original.writeToStream (stream);
        EXPECT_EQ (stream.getPosition(), (juce::int64) bytes.size());
    }

    // The last argument turns off the internal copy, so input reads straight from bytes.
    juce::MemoryInputStream input (bytes.data(), bytes.size(), false);
    const auto restored = juce::var::readFromStream (input);
    EXPECT_TRUE (restored.equalsWithSameType (original));
}
