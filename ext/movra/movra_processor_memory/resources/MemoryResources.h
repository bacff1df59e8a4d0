#pragma once

#include "Resources.h"

#include <juce_core/juce_core.h>

#include <map>

namespace movra
{
/** The processor's resource table.

    setResource may run on any thread, the audio thread included (the automatic corridor mean is
    published after every analysis frame), so the table is guarded by a spin lock, and storing a
    float into an existing entry neither allocates nor waits on the system. Listeners run under
    that lock: they must be short, must not block or allocate on the audio thread, and must not
    call back into the resources (the lock is not recursive).
*/
class MemoryResources : public Resources::Manager
{
public:
    /** Starts with every product resource at its default. */
    MemoryResources();
    ~MemoryResources() override = default;

    using Manager::getResource;
    using Manager::registerListener;
    using Manager::setResource;

    Value getResource (std::string_view name) override;
    void registerListener (std::string_view name, const std::string& ownerId,
                           Callback listener) override;
    void unregisterListener (std::string_view name, const std::string& ownerId) override;
    void setResource (std::string_view name, Value value) override;

private:
    struct ListenerEntry
    {
        std::string ownerId;
        Callback listener;
    };

    juce::SpinLock lock;
    std::map<std::string, Value, std::less<>> values;
    std::multimap<std::string, ListenerEntry, std::less<>> listeners;

    JUCE_DECLARE_NON_COPYABLE (MemoryResources)
};
} // namespace movra
