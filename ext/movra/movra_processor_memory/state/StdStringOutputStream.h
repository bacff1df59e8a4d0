#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace movra
{
/** An output stream that appends everything written to a standard string.

    Lets juce::var::writeToStream serialise straight into the byte strings of the state messages.
    The stream cannot seek: it only ever appends.
*/
class StdStringOutputStream : public juce::OutputStream
{
public:
    /** Empties the target; the stream writes into it until destroyed. */
    explicit StdStringOutputStream (std::string& targetString);
    ~StdStringOutputStream() override = default;

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;

    /** Appends the bytes; returns false, leaving the position, when the string cannot grow. */
    bool write (const void* data, size_t numBytes) override;

private:
    std::string& target;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (StdStringOutputStream)
};
} // namespace movra
