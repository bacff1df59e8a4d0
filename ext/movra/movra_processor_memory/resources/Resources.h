#pragma once

#include "../values/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace movra
{
/** A resource id typed with its value type and the value it holds from the start. */
template <typename T>
struct ResourceSpecConstants
{
    using Type = T;

    std::string_view name;
    T defaultValue;
};

/** The product's resources. */
struct ResourceSpecs
{
    /** The level of the tolerance corridor's mean, in dB. */
    static constexpr ResourceSpecConstants<float> hoseTargetMean { "hose_target_mean", -48.0f };
};

namespace Resources
{
    /** The read side of the resources: current values and listeners. Listeners are told of every
        change on the setter's thread and, when they register, at once with the current value
        (a value may reach a listener twice). */
    class Listener
    {
    public:
        using Callback = std::function<void (const Value&)>;

        virtual ~Listener() = default;

        /** A copy of the current value; an unknown name raises std::out_of_range
            ("invalid map<K, T> key"). */
        virtual Value getResource (std::string_view name) = 0;

        virtual void registerListener (std::string_view name, const std::string& ownerId,
                                       Callback listener) = 0;

        /** Removes the name's listener of that owner only when exactly one matches. */
        virtual void unregisterListener (std::string_view name, const std::string& ownerId) = 0;

        /** Typed registration: F receives the value's T alternative; any other alternative raises
            "bad variant access" to whoever registered or set it. */
        template <typename T, typename F>
        void registerListener (const ResourceSpecConstants<T>& spec, const std::string& ownerId,
                               F function)
        {
            registerListener (spec.name, ownerId,
                              [function = std::move (function)] (const Value& value) mutable
                              { function (getValueAs<T> (value)); });
        }

        template <typename T>
        T getResource (const ResourceSpecConstants<T>& spec)
        {
            return getValueAs<T> (getResource (spec.name));
        }
    };

    /** The owning side: adds setting a value. */
    class Manager : public Listener
    {
    public:
        using Listener::getResource;
        using Listener::registerListener;

        /** Stores the value (creating the entry when needed) and tells every listener of the name,
            in registration order. */
        virtual void setResource (std::string_view name, Value value) = 0;

        template <typename T>
        void setResource (const ResourceSpecConstants<T>& spec, T value)
        {
            setResource (spec.name, makeValue (std::move (value)));
        }
    };
} // namespace Resources
} // namespace movra
