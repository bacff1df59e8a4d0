/*
 * Turns what listeners hear into lines of text, so a test can compare content and order of the
 * events with one vector of strings. Several recorders can append to one log, which has to outlive
 * them. A plain counter serves where the number of calls is enough, and a tuple walk runs one
 * generic check over parameters of different types.
 */
#pragma once

#include <movra_parameters/movra_parameters.h>

#include <cstddef>
#include <functional>
#include <map>
#include <variant>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace movra::test
{
/** Calls fn (element, index) for every element of a tuple, in order. */
template <typename Tuple, typename Fn>
void forEachIndexed (const Tuple& tuple, Fn&& fn)
{
    // The comma fold runs from left to right, which keeps index in step with the elements.
    std::apply ([&fn] (auto&... elements) {
        std::size_t index = 0;
        (fn (elements, index++), ...);
    },
                tuple);
}

/** Writes every event it hears into a shared log as "<name>:<event>:<id>[=value]". */
class RecordingListener : public ParameterListener
{
public:
    RecordingListener (std::string nameToUse, std::vector<std::string>& logToUse) : name (std::move (nameToUse)), log (logToUse) {}

    void parameterGestureStarted (std::string_view id) override { log.push_back (name + ":started:" + std::string (id)); }
    void parameterGestureEnded (std::string_view id) override { log.push_back (name + ":ended:" + std::string (id)); }
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override
    {
        // Logged before onChange runs, so the line is there even if the hook throws.
        log.push_back (name + ":changed:" + std::string (id) + "=" + toText (value));
        if (onChange)
            onChange();
    }

    static std::string toText (const ParameterValue& value)
    {
        return std::visit ([] (auto v) {
            using V = decltype (v);
            // Flags get their own branch because std::to_string would print them as 1 or 0.
            if constexpr (std::is_same_v<V, bool>)
                return std::string (v ? "b:true" : "b:false");
            else if constexpr (std::is_same_v<V, int>)
                return "i:" + std::to_string (v);
            else
                return "f:" + std::to_string (v);
        },
                           value);
    }

    std::function<void()> onChange;

private:
    std::string name;
    std::vector<std::string>& log;
};

/** Hears values only; the gesture operations keep their empty defaults. */
struct ValueOnlyListener : ParameterListener
{
    void parameterValueChanged (std::string_view, const ParameterValue&) override { ++calls; }
    int calls = 0;
};
} // namespace movra::test
