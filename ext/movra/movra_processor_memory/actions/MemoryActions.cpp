#include "MemoryActions.h"

#include "../logging/Log.h"

#include <juce_events/juce_events.h>

namespace movra
{
MemoryActions::MemoryActions()
{
    // Create the weak-reference master now: creating it lazily inside issueAction would race
    // when two threads issue their first actions at the same time.
    [[maybe_unused]] const juce::WeakReference<MemoryActions> master { this };
}

MemoryActions::~MemoryActions()
{
    {
        const juce::ScopedWriteLock scope (lock);
        handlers.clear();
    }

    // Deliveries still queued on the message loop find the table gone and do nothing.
    masterReference.clear();
}

void MemoryActions::issueAction (std::string_view name, Arguments arguments)
{
    juce::WeakReference<MemoryActions> weakThis { this };

    juce::MessageManager::callAsync ([weakThis, name = std::string (name),
                                      arguments = std::move (arguments)]
                                     {
                                         if (auto* actions = weakThis.get())
                                             actions->deliver (name, arguments);
                                     });
}

void MemoryActions::deliver (const std::string& name, const Arguments& arguments)
{
    const juce::ScopedReadLock scope (lock);

    // The end of the name's range is found anew each step: a handler may add entries of other
    // names, and one that lands right after this range must not be run for this action.
    for (auto it = handlers.lower_bound (name); it != handlers.end() && it->first == name; ++it)
    {
        // This runs inside the host's message loop: a handler's error must end here.
        try
        {
            it->second.handler (arguments);
        }
        catch (const std::exception& e)
        {
            log ("Action " + juce::String (name) + " failed: " + e.what());
        }
        catch (...)
        {
            log ("Action " + juce::String (name) + " failed");
        }
    }
}

void MemoryActions::registerActionHandler (std::string_view name, const std::string& ownerId,
                                           Handler handler)
{
    const juce::ScopedWriteLock scope (lock);
    handlers.emplace (std::string (name), HandlerEntry { ownerId, std::move (handler) });
}

void MemoryActions::unregisterActionHandler (std::string_view name, const std::string& ownerId)
{
    const juce::ScopedWriteLock scope (lock);
    eraseSingleOwnedEntry (handlers, name, ownerId);
}
} // namespace movra
