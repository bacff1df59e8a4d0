#pragma once

#include <ostream>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** Writes a var for diagnostics: an array as "[ " followed by each element and a blank, then
    "]", nested arrays by the same rule; anything else as its text (strings without quotes). */
std::ostream& printVar (std::ostream& stream, const juce::var& value);
} // namespace zuvo
