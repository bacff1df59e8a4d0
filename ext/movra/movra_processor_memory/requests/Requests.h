#pragma once

#include "../values/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace movra
{
/** A request id typed with its result R (void for a notification) and its argument A (NoValue for
    none). Products declare their requests as constant tables of these. */
template <typename R, typename A = NoValue>
struct RequestSpecConstants
{
    using Result = R;
    using Argument = A;

    std::string_view name;
};

/** Named synchronous calls between the processor side and the views.

    A name has at most one value handler, answering request(), and any number of listeners, told
    by notify() in registration order. Everything runs on the caller's thread, inside the call.
*/
class Requests
{
public:
    using Listener = std::function<void (const Value&)>;
    using Handler = std::function<Value (const Value&)>;

    virtual ~Requests() = default;

    virtual void notify (std::string_view name, const Value& argument) = 0;

    /** Raises std::bad_function_call ("bad function call") when the name has no handler. */
    virtual Value request (std::string_view name, const Value& argument) = 0;

    virtual void registerListener (std::string_view name, const std::string& ownerId,
                                   Listener listener) = 0;
    virtual void registerHandler (std::string_view name, Handler handler) = 0;
    virtual void unregisterHandler (std::string_view name) = 0;

    /** Removes the name's listener of that owner only when exactly one matches. */
    virtual void unregisterListener (std::string_view name, const std::string& ownerId) = 0;

    //==============================================================================
    /** Typed registration. With R void, F becomes a listener under the owner id; otherwise F
        becomes the name's value handler (the owner id is not used) and its result is returned in
        R's alternative. F takes nothing when A is NoValue, else the argument's A alternative (a
        value holding another alternative raises "bad variant access"). */
    template <typename R, typename A, typename F>
    void registerHandler (const RequestSpecConstants<R, A>& spec, const std::string& ownerId, F function)
    {
        if constexpr (std::is_void_v<R>)
        {
            registerListener (spec.name, ownerId,
                              [function = std::move (function)] (const Value& argument) mutable
                              { callTyped<A> (function, argument); });
        }
        else
        {
            registerHandler (spec.name,
                             [function = std::move (function)] (const Value& argument) mutable
                             { return makeValue<R> (callTyped<A> (function, argument)); });
        }
    }

    /** Typed notification of a request with result void. */
    template <typename A>
    void notify (const RequestSpecConstants<void, A>& spec,
                 typename RequestSpecConstants<void, A>::Argument argument)
    {
        notify (spec.name, makeValue (std::move (argument)));
    }

    void notify (const RequestSpecConstants<void, NoValue>& spec)
    {
        notify (spec.name, Value());
    }

    /** Typed request: the result's R alternative ("bad variant access" for another one). */
    template <typename R, typename A>
    R request (const RequestSpecConstants<R, A>& spec,
               typename RequestSpecConstants<R, A>::Argument argument)
    {
        return getValueAs<R> (request (spec.name, makeValue (std::move (argument))));
    }

    template <typename R>
    R request (const RequestSpecConstants<R, NoValue>& spec)
    {
        return getValueAs<R> (request (spec.name, Value()));
    }

    /** The string form of notify: the text travels as the string alternative. */
    template <typename R, typename A>
    void sendString (const RequestSpecConstants<R, A>& spec, std::string text)
    {
        notify (spec.name, makeValue (std::move (text)));
    }

private:
    template <typename A, typename F>
    static decltype (auto) callTyped (F& function, const Value& argument)
    {
        if constexpr (std::is_same_v<A, NoValue>)
            return function();
        else
            return function (getValueAs<A> (argument));
    }
};
} // namespace movra
