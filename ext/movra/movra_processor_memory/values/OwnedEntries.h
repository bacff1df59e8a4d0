#pragma once

namespace movra
{
/** Removes the entry of `name` registered by `ownerId` from a multimap whose values carry an
    `ownerId`, but only when exactly one matches: an owner that registered a name twice cannot
    tell its entries apart, so neither is removed. The caller holds the registry's lock. */
template <typename MultiMap>
void eraseSingleOwnedEntry (MultiMap& entries, std::string_view name, const std::string& ownerId)
{
    const auto [first, last] = entries.equal_range (name);
    auto match = last;
    int matches = 0;

    for (auto it = first; it != last; ++it)
    {
        if (it->second.ownerId == ownerId)
        {
            match = it;
            ++matches;
        }
    }

    if (matches == 1)
        entries.erase (match);
}
} // namespace movra
