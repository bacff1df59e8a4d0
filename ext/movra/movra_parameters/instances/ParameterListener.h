#pragma once

#include "../specs/ParameterValue.h"

#include <cstdint>
#include <string_view>

namespace movra
{
/** Everything that wants to hear about a parameter. Calls arrive synchronously on the thread that
    set the value or announced the gesture; a listener that needs another thread hands the call on
    itself, and never waits inside a call (a removal on the message thread may be waiting for it).
    A listener does not unregister itself when destroyed: its owner removes it first. */
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;

    virtual void parameterGestureStarted (std::string_view id) {}
    virtual void parameterGestureEnded (std::string_view id) {}
    virtual void parameterValueChanged (std::string_view id, const ParameterValue& value) = 0;
};

/** What a gesture announcement says: a drag or edit of the parameter begins or ends. */
enum class ParameterGesture : std::uint32_t
{
    started = 0,
    ended = 1
};
} // namespace movra
