#pragma once

#include <juce_core/juce_core.h>

#include "PluginState.pb.h"
#include "StateVersion.h"

#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace movra
{
class ParameterInstanceSet;

/** Builds, writes and reads the one message that holds everything an instance persists. */
struct PluginStateFormat
{
    using PluginState = detail::state::PluginState;
    using Tree = detail::state::Tree;

    /** A state with the product's name and version, every parameter value, the processor tree
        (always present, also when empty) and, when given, a copy of the view tree. */
    static std::unique_ptr<PluginState> build (const std::string& productName,
                                               const StateVersion& version,
                                               const ParameterInstanceSet& parameters,
                                               std::unique_ptr<Tree> processorTree,
                                               const Tree* viewTree);

    /** Serialises into the destination. On failure (the message would exceed maxBytes, the
        encoder reports an error or memory runs out) the destination is left empty, error says
        why, and the result is false: the host never gets bytes of undefined content. */
    static bool write (const PluginState& state, juce::MemoryBlock& destination, juce::String& error,
                       std::size_t maxBytes = static_cast<std::size_t> (std::numeric_limits<int>::max()));

    /** write's steps for any message that can size and encode itself. An exception raised while
        the message is encoded reads "Caught exception" followed by the exception's own text. */
    template <typename Message>
    static bool writeMessage (const Message& message, juce::MemoryBlock& destination, juce::String& error,
                              std::size_t maxBytes)
    {
        try
        {
            const auto size = message.ByteSizeLong();
            if (size > maxBytes)
            {
                destination.reset();
                error = "the state needs " + juce::String ((juce::uint64) size) + " bytes, more than the "
                        + juce::String ((juce::uint64) maxBytes) + " a state may have";
                return false;
            }

            destination.setSize (size, false);
            if (size > 0 && ! message.SerializeToArray (destination.getData(), static_cast<int> (size)))
            {
                destination.reset();
                error = "the state could not be encoded";
                return false;
            }
            return true;
        }
        catch (const std::exception& e)
        {
            destination.reset();
            error = juce::String ("Caught exception") + e.what();
        }
        catch (...)
        {
            destination.reset();
            error = "the state could not be written";
        }
        return false;
    }

    /** The state held by the bytes, or nothing when they cannot be a state of the named product:
        empty input, bytes that do not parse, and messages that do not carry the product's name
        (random bytes that happen to parse). A message lacking its version, parameters or trees is
        a state: the reader gives those parts their defaults. Never raises. */
    static std::unique_ptr<PluginState> read (const void* data, int size, std::string_view productName);

    /** The message's bytes with every map's entries in key order: equal for equal content, which
        the bytes a state is saved with are not (maps are written in no fixed order). */
    static std::string deterministicBytes (const google::protobuf::MessageLite& message);

    /** Whether two messages hold the same content, map order aside. */
    static bool holdSameContent (const google::protobuf::MessageLite& a, const google::protobuf::MessageLite& b)
    {
        return deterministicBytes (a) == deterministicBytes (b);
    }
};
} // namespace movra
