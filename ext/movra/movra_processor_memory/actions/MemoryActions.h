#pragma once

#include "Actions.h"

#include <juce_core/juce_core.h>

#include <map>

namespace movra
{
/** The processor's action table.

    issueAction posts a message holding a weak reference to this table: a delivery that arrives
    after the table is gone does nothing. Deliveries run on the message thread under the read
    lock, so a handler may register further handlers (JUCE's lock lets the one reading thread
    write), but must not remove entries of the name being delivered. Registration and removal
    take the write lock and may come from any thread.
*/
class MemoryActions : public Actions
{
public:
    MemoryActions();
    ~MemoryActions() override;

    void issueAction (std::string_view name, Arguments arguments) override;
    void registerActionHandler (std::string_view name, const std::string& ownerId,
                                Handler handler) override;
    void unregisterActionHandler (std::string_view name, const std::string& ownerId) override;

private:
    struct HandlerEntry
    {
        std::string ownerId;
        Handler handler;
    };

    /** Message thread: the posted half of issueAction. */
    void deliver (const std::string& name, const Arguments& arguments);

    juce::ReadWriteLock lock;
    std::multimap<std::string, HandlerEntry, std::less<>> handlers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MemoryActions)
    JUCE_DECLARE_NON_COPYABLE (MemoryActions)
};
} // namespace movra
