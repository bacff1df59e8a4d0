#include "MemoryResources.h"

#include <stdexcept>

namespace movra
{
MemoryResources::MemoryResources()
{
    values.clear();
    values.try_emplace (std::string (ResourceSpecs::hoseTargetMean.name),
                        makeValue (ResourceSpecs::hoseTargetMean.defaultValue));
}

Value MemoryResources::getResource (std::string_view name)
{
    const juce::SpinLock::ScopedLockType scope (lock);
    const auto found = values.find (name);

    if (found == values.end())
        throw std::out_of_range ("invalid map<K, T> key");

    return found->second;
}

void MemoryResources::registerListener (std::string_view name, const std::string& ownerId,
                                        Callback listener)
{
    const juce::SpinLock::ScopedLockType scope (lock);
    auto found = values.find (name);

    if (found == values.end())
        found = values.emplace (std::string (name), Value()).first;

    // A listener that fails on the current value is not added.
    listener (found->second);
    listeners.emplace (std::string (name), ListenerEntry { ownerId, std::move (listener) });
}

void MemoryResources::unregisterListener (std::string_view name, const std::string& ownerId)
{
    const juce::SpinLock::ScopedLockType scope (lock);
    eraseSingleOwnedEntry (listeners, name, ownerId);
}

void MemoryResources::setResource (std::string_view name, Value value)
{
    const juce::SpinLock::ScopedLockType scope (lock);
    auto found = values.find (name);

    if (found != values.end())
        found->second = std::move (value); // same alternative: no allocation
    else
        found = values.emplace (std::string (name), std::move (value)).first;

    for (auto it = listeners.lower_bound (name); it != listeners.end() && it->first == name; ++it)
        it->second.listener (found->second);
}
} // namespace movra
