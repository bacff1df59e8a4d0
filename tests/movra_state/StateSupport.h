#pragma once

#include <movra_state/movra_state.h>

#include <google/protobuf/io/coded_stream.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace movra::test
{
template <typename Tuple, typename Fn>
void forEachInstance (const Tuple& tuple, Fn&& fn)
{
    std::apply ([&fn] (auto&... instances) { (fn (instances), ...); }, tuple);
}

/** A value of the parameter other than its default, inside its range and on its grid. */
template <typename Instance>
typename Instance::ValueType otherValue (const Instance&)
{
    using T = typename Instance::ValueType;
    const auto& spec = Instance::spec();
    if constexpr (std::is_same_v<T, bool>)
        return ! spec.defaultValue;
    else
        return spec.defaultValue == spec.maxValue ? spec.minValue : spec.maxValue;
}

/** Moves every parameter of the set away from its default. */
inline void changeEveryParameter (ParameterInstanceSet& set)
{
    forEachInstance (set.allParameters, [] (auto& instance) { instance.setValue (otherValue (instance)); });
}

inline std::string serialise (const google::protobuf::MessageLite& message)
{
    std::string bytes;
    message.SerializeToString (&bytes);
    return bytes;
}
/** A field as the wire holds it: its number and its wire type (0 varint, 2 length-delimited,
    5 four bytes). */
struct WireField
{
    int number = 0;
    int wireType = 0;
    bool operator== (const WireField& other) const { return number == other.number && wireType == other.wireType; }
};

/** The top-level fields of an encoded message, in the order they are written; a field that cannot
    be read ends the list with number 0. */
inline std::vector<WireField> wireFields (const std::string& bytes)
{
    google::protobuf::io::CodedInputStream in (reinterpret_cast<const std::uint8_t*> (bytes.data()), (int) bytes.size());
    std::vector<WireField> fields;
    while (const auto tag = in.ReadTag())
    {
        const WireField field { (int) (tag >> 3), (int) (tag & 7) };
        std::uint64_t varint = 0;
        std::uint32_t length = 0;
        const bool skipped = field.wireType == 0   ? in.ReadVarint64 (&varint)
                             : field.wireType == 1 ? in.Skip (8)
                             : field.wireType == 2 ? in.ReadVarint32 (&length) && in.Skip ((int) length)
                             : field.wireType == 5 ? in.Skip (4)
                                                   : false;
        fields.push_back (skipped ? field : WireField {});
        if (! skipped)
            break;
    }
    return fields;
}
} // namespace movra::test
