#include "PluginStateFormat.h"

#include <movra_parameters/movra_parameters.h>

#include "Parameters.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>


namespace movra
{
std::unique_ptr<PluginStateFormat::PluginState> PluginStateFormat::build (const std::string& productName,
                                                                          const StateVersion& version,
                                                                          const ParameterInstanceSet& parameters,
                                                                          std::unique_ptr<Tree> processorTree,
                                                                          const Tree* viewTree)
{
    auto state = std::make_unique<PluginState>();
    state->set_product_name (productName);
    version.toMessage (*state->mutable_product_version());
    state->set_allocated_parameters (parameters.createStateParameters().release());
    state->set_allocated_processor_state (processorTree != nullptr ? processorTree.release() : new Tree());
    if (viewTree != nullptr)
        *state->mutable_main_view_state() = *viewTree;
    return state;
}

bool PluginStateFormat::write (const PluginState& state, juce::MemoryBlock& destination, juce::String& error,
                               std::size_t maxBytes)
{
    return writeMessage (state, destination, error, maxBytes);
}

std::unique_ptr<PluginStateFormat::PluginState> PluginStateFormat::read (const void* data, int size,
                                                                         std::string_view productName)
{
    // Protobuf reads zero bytes as a valid empty message; taken as a state it would reset every
    // parameter, so an empty chunk is no state at all.
    if (data == nullptr || size <= 0)
        return nullptr;

    try
    {
        auto state = std::make_unique<PluginState>();
        if (! state->ParseFromArray (data, size))
            return nullptr;

        // Random bytes often parse as a message; every state this product writes carries its
        // name, so a message without it is not ours. Anything else may be missing: the reader
        // gives each absent part its default.
        if (state->product_name() != productName)
            return nullptr;
        return state;
    }
    catch (...)
    {
        return nullptr;
    }
}

std::string PluginStateFormat::deterministicBytes (const google::protobuf::MessageLite& message)
{
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream stream (&bytes);
        google::protobuf::io::CodedOutputStream coded (&stream);
        coded.SetSerializationDeterministic (true);
        message.SerializeToCodedStream (&coded);
    }
    return bytes;
}
} // namespace movra
