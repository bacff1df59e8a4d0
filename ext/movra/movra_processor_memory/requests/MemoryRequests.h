#pragma once

#include "Requests.h"

#include <juce_core/juce_core.h>

#include <map>

namespace movra
{
/** The processor's request table. It has no lock: every caller is on the message thread. A
    listener or handler must not change the entries of its own name while it is being called. */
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

    JUCE_DECLARE_NON_COPYABLE (MemoryRequests)
};
} // namespace movra
