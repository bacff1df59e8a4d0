#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace movra
{
/** Writes one line of the framework's diagnostics, prefixed with "MOVRA - arvoQuintel: ".

    Lines go to the installed sink only; without one they are dropped, because a plug-in has no
    console of its own and must not litter the host's. Any thread may log, but not the audio
    thread: building the line allocates.
*/
void log (const juce::String& message);

/** Receives the complete, prefixed lines of movra::log. */
using LogSink = std::function<void (const juce::String& line)>;

/** Installs the sink that receives every logged line (an empty one drops them again) and returns
    the previous sink. Safe to call while other threads log. */
LogSink setLogSink (LogSink sink);
} // namespace movra
