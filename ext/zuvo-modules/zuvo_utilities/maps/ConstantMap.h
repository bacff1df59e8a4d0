#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace zuvo
{
/** A fixed table of key/value pairs for small closed vocabularies, searched in table order.
    A missing key is a programming error and raises KeyNotFoundError ("Key not found"). */
template <typename Key, typename Value, std::size_t N>
struct ConstantMap
{
    struct KeyNotFoundError : public std::range_error
    {
        KeyNotFoundError() : std::range_error ("Key not found") {}
    };

    std::array<std::pair<Key, Value>, N> data;

    /** The value of the first pair whose key equals the given one. */
    constexpr const Value& at (const Key& key) const
    {
        for (const auto& entry : data)
            if (entry.first == key)
                return entry.second;

        throw KeyNotFoundError();
    }

    constexpr bool contains (const Key& key) const noexcept
    {
        for (const auto& entry : data)
            if (entry.first == key)
                return true;

        return false;
    }

    static constexpr std::size_t size() noexcept { return N; }
};
} // namespace zuvo
