/*
 * Turns each write into an append on the caller's string, and an allocation or length failure into
 * a false return instead of an exception.
 */
#include "StdStringOutputStream.h"

#include <new>
#include <stdexcept>

namespace movra
{
StdStringOutputStream::StdStringOutputStream (std::string& targetString)
    : target (targetString)
{
    target.clear();
}

bool StdStringOutputStream::setPosition (juce::int64)
{
    return false;
}

juce::int64 StdStringOutputStream::getPosition()
{
    return position;
}

bool StdStringOutputStream::write (const void* data, size_t numBytes)
{
    try
    {
        target.append (static_cast<const char*> (data), numBytes);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }

    // Reached only after the append succeeded, so writes of 3 and 5 bytes give 8 and a failed one
    // adds nothing.
    position += (juce::int64) numBytes;
    return true;
}
} // namespace movra
