#pragma once

#include "Requests.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

namespace movra
{
/** The processor's request table.

    Callers are normally on the message thread, but a host may restore or save the state on its
    own thread while the message thread registers or removes the views' entries, so every
    operation runs under the table's lock. The lock is held while listeners and handlers run, so
    an entry removed on one thread is never called afterwards on another; it is re-entrant, so a
    listener or handler may call into the table on its own thread. It must not wait for another
    thread that uses the table, and must not change the entries of its own name while it is being
    called. Never called from the audio thread. */
class MemoryRequests : public Requests
{
public:
    MemoryRequests() = default;
    ~MemoryRequests() override = default;

    using Requests::notify;
    using Requests::registerHandler;
    using Requests::request;

    void notify (std::string_view name, const Value& argument) override;
    Value request (std::string_view name, const Value& argument) override;
    void registerListener (std::string_view name, const std::string& ownerId,
                           Listener listener) override;
    void registerHandler (std::string_view name, Handler handler) override;
    void unregisterHandler (std::string_view name) override;
    void unregisterListener (std::string_view name, const std::string& ownerId) override;

private:
    struct ListenerEntry
    {
        std::string ownerId;
        Listener listener;
    };

    // Keys are copied so a registrant's text need not outlive its entry; new entries of a name go
    // after the existing ones, which gives the notification order.
    std::multimap<std::string, ListenerEntry, std::less<>> listeners;
    std::map<std::string, Handler, std::less<>> handlers;
    std::recursive_mutex lock; // guards both maps

    JUCE_DECLARE_NON_COPYABLE (MemoryRequests)
};
} // namespace movra
