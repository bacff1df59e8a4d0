#include "MemoryMessageThreadResourceListener.h"

#include <vector>

namespace movra::Resources
{
MemoryMessageThreadResourceListener::MemoryMessageThreadResourceListener (Listener& resourcesManager)
    : manager (resourcesManager)
{
}

MemoryMessageThreadResourceListener::~MemoryMessageThreadResourceListener()
{
    for (auto& [key, registration] : registrations)
        manager.unregisterListener (registration->name, registration->ownerId);
}

Value MemoryMessageThreadResourceListener::getResource (std::string_view name)
{
    return manager.getResource (name);
}

void MemoryMessageThreadResourceListener::registerListener (std::string_view name,
                                                            const std::string& ownerId,
                                                            Callback callback)
{
    for (const auto& [key, registration] : registrations)
        if (registration->name == name && registration->ownerId == ownerId)
            return;

    auto registration = std::make_shared<Registration>();
    registration->name = std::string (name);
    registration->ownerId = ownerId;
    registration->callback = std::move (callback);

    if (nextOwnerKey == MemoryResourceListenerMessage::empty().ownerKey)
        nextOwnerKey = 0;
    registration->message = { keyOfText (name), nextOwnerKey++ };

    const auto key = keyOf (registration->message);
    registrations[key] = registration;

    // Runs on whatever thread sets the resource, under the processor's lock: a mark and at most
    // one push, nothing else. The function shares the registration so the mark stays valid for as
    // long as the processor holds the function.
    manager.registerListener (name, ownerId, [this, registration] (const Value&)
    {
        if (! registration->pending.exchange (true))
            queue.push (registration->message);
    });
}

void MemoryMessageThreadResourceListener::unregisterListener (std::string_view name,
                                                              const std::string& ownerId)
{
    manager.unregisterListener (name, ownerId);

    for (auto it = registrations.begin(); it != registrations.end();)
    {
        if (it->second->name == name && it->second->ownerId == ownerId)
            it = registrations.erase (it);
        else
            ++it;
    }
}

std::int32_t MemoryMessageThreadResourceListener::keyOfText (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size()).hashCode();
}

std::uint64_t MemoryMessageThreadResourceListener::keyOf (MemoryResourceListenerMessage message) noexcept
{
    return ((std::uint64_t) (std::uint32_t) message.ownerKey << 32) | (std::uint32_t) message.resourceKey;
}

void MemoryMessageThreadResourceListener::handleEvent (const MemoryResourceListenerMessage& message)
{
    // A registration removed after its message was pushed is gone: nothing is called.
    const auto found = registrations.find (keyOf (message));

    if (found != registrations.end())
        deliver (found->second);
}

void MemoryMessageThreadResourceListener::handleOverflow()
{
    // Marks whose message did not fit; keep a reference in case a callback unregisters.
    std::vector<std::shared_ptr<Registration>> waiting;

    for (const auto& [key, registration] : registrations)
        if (registration->pending.load())
            waiting.push_back (registration);

    for (auto& registration : waiting)
        if (registrations.count (keyOf (registration->message)) != 0)
            deliver (registration);
}

void MemoryMessageThreadResourceListener::deliver (std::shared_ptr<Registration> registration)
{
    // Clear the mark before reading, so a set that lands after the read pushes again. The
    // reference held here keeps the callback alive should it unregister itself.
    registration->pending.store (false);
    registration->callback (manager.getResource (registration->name));
}
} // namespace movra::Resources
