// The parameter set's part of the plug-in state. Fields are found by name through the message's
// descriptor: the field names are the parameter ids, so nothing here repeats the catalogue.
#include <movra_parameters/movra_parameters.h>

#include "Parameters.pb.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace movra
{
namespace
{
using google::protobuf::FieldDescriptor;
using google::protobuf::Reflection;

template <typename T>
constexpr FieldDescriptor::CppType cppTypeOf()
{
    if constexpr (std::is_same_v<T, float>)
        return FieldDescriptor::CPPTYPE_FLOAT;
    else if constexpr (std::is_same_v<T, int>)
        return FieldDescriptor::CPPTYPE_INT32;
    else
        return FieldDescriptor::CPPTYPE_BOOL;
}

template <typename Instance>
const FieldDescriptor& fieldOf (const Instance&)
{
    using T = typename Instance::ValueType;
    const auto& spec = Instance::spec();
    const auto* field = detail::state::Parameters::descriptor()->FindFieldByName (std::string (spec.id));
    if (field == nullptr || field->cpp_type() != cppTypeOf<T>() || ! field->has_presence())
        throw std::logic_error ("the state schema has no field of the right type for " + std::string (spec.id));
    return *field;
}

template <typename T>
void writeField (detail::state::Parameters& message, const Reflection& reflection, const FieldDescriptor& field, T value)
{
    if constexpr (std::is_same_v<T, float>)
        reflection.SetFloat (&message, &field, value);
    else if constexpr (std::is_same_v<T, int>)
        reflection.SetInt32 (&message, &field, value);
    else
        reflection.SetBool (&message, &field, value);
}

template <typename T>
T readField (const detail::state::Parameters& message, const Reflection& reflection, const FieldDescriptor& field)
{
    if constexpr (std::is_same_v<T, float>)
        return reflection.GetFloat (message, &field);
    else if constexpr (std::is_same_v<T, int>)
        return reflection.GetInt32 (message, &field);
    else
        return reflection.GetBool (message, &field);
}
} // namespace

std::unique_ptr<detail::state::Parameters> ParameterInstanceSet::createStateParameters() const
{
    auto message = std::make_unique<detail::state::Parameters>();
    const auto& reflection = *message->GetReflection();
    std::apply ([&] (auto&... instances) { (writeField (*message, reflection, fieldOf (instances), instances.get()), ...); },
                allParameters);
    return message;
}

void ParameterInstanceSet::applyStateParameters (const detail::state::Parameters& message)
{
    const auto& reflection = *message.GetReflection();
    std::exception_ptr firstFailure;

    const auto apply = [&] (auto& instance) {
        using T = typename std::decay_t<decltype (instance)>::ValueType;
        try
        {
            const auto& field = fieldOf (instance);
            instance.setValue (reflection.HasField (message, &field) ? readField<T> (message, reflection, field)
                                                                     : instance.spec().defaultValue);
        }
        catch (...)
        {
            if (firstFailure == nullptr)
                firstFailure = std::current_exception();
        }
    };
    std::apply ([&] (auto&... instances) { (apply (instances), ...); }, allParameters);

    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);
}
} // namespace movra
