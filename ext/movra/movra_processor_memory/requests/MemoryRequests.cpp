/*
 * Dispatches named calls synchronously on the caller's thread: notify walks the listeners of a
 * name in registration order, while request runs its one handler and returns the result. A single
 * recursive mutex guards both tables and stays held during these calls, so a callback can re-enter
 * the table, but other threads wait until it returns.
 */
#include "MemoryRequests.h"

namespace movra
{
namespace
{
    /** std::bad_function_call with the text callers report; libstdc++'s own says
        "bad_function_call". */
    struct BadFunctionCall : std::bad_function_call
    {
        const char* what() const noexcept override { return "bad function call"; }
    };
} // namespace

void MemoryRequests::notify (std::string_view name, const Value& argument)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    // A listener may register entries of other names; checking the name at every step keeps
    // them out of this notification.
    for (auto it = listeners.lower_bound (name); it != listeners.end() && it->first == name; ++it)
        it->second.listener (argument);
}

Value MemoryRequests::request (std::string_view name, const Value& argument)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    const auto found = handlers.find (name);

    // registerHandler also stores an empty function, so an entry that exists but cannot be called
    // is treated like an unknown name.
    if (found == handlers.end() || ! found->second)
        throw BadFunctionCall();

    return found->second (argument);
}

void MemoryRequests::registerListener (std::string_view name, const std::string& ownerId,
                                       Listener listener)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    // A repeated owner id is not refused: registering twice under one name gives two entries, and
    // notify calls both.
    listeners.emplace (std::string (name), ListenerEntry { ownerId, std::move (listener) });
}

void MemoryRequests::registerHandler (std::string_view name, Handler handler)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    const auto found = handlers.find (name);

    // Registering a known name replaces its handler, so the latest one answers.
    if (found != handlers.end())
        found->second = std::move (handler);
    else
        handlers.emplace (std::string (name), std::move (handler));
}

void MemoryRequests::unregisterHandler (std::string_view name)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    if (const auto found = handlers.find (name); found != handlers.end())
        handlers.erase (found);
}

void MemoryRequests::unregisterListener (std::string_view name, const std::string& ownerId)
{
    const std::lock_guard<std::recursive_mutex> scope (lock);
    eraseSingleOwnedEntry (listeners, name, ownerId);
}
} // namespace movra
