/*
 * Carries a three-part version between the protobuf message and a plain value, copying part by
 * part. Equality needs all three parts to match, and no ordering is defined: 1.2.0 and 1.2.1 are
 * merely different.
 */
#pragma once

#include "PluginState.pb.h"

#include <cstdint>

namespace movra
{
/** The framework's form of the version a state was written by. */
struct StateVersion
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t fix = 0;

    static StateVersion fromMessage (const detail::state::Version& message)
    {
        return { message.major(), message.minor(), message.fix() };
    }

    // Writes zeros too, so no part of the message's earlier version remains.
    void toMessage (detail::state::Version& message) const
    {
        message.set_major (major);
        message.set_minor (minor);
        message.set_fix (fix);
    }

    bool operator== (const StateVersion& other) const { return major == other.major && minor == other.minor && fix == other.fix; }
    bool operator!= (const StateVersion& other) const { return ! operator== (other); }
};
} // namespace movra
