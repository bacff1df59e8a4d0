/*
 * Brings parameter reports from the changing thread to listeners on the message thread. Reports
 * made on the message thread go straight to the base class; others go through report into the
 * queue, which calls back handleEvent or handleOverflow. Values then end in deliverValue, gestures
 * in the base class. The threads share the entries, of which only the pending mark changes after
 * construction, so lookups need no lock.
 */
#include "MemoryMessageThreadParameterLink.h"

namespace movra
{
MemoryMessageThreadParameterLink::MemoryMessageThreadParameterLink (ParameterInstanceSet& set,
                                                                    MemoryViewParameterHelpers& parameterRegistry)
    : MemoryParameterLink (set, DeferListening {}),
      registry (&parameterRegistry)
{
    // Every parameter has a registry index; one that has none still gets a number of its own
    // above them, so no report is ever lost for want of a key.
    auto spareIndex = std::max (registry->lastIndex, 0) + 1;

    for (const auto id : ParameterInstanceSet::catalogueIds())
    {
        auto entry = std::make_unique<Entry>();
        entry->id = id;
        const auto registered = registry->getIndexOfId (id);
        // With lastIndex 17 the spare numbers are 18, 19 and so on; with an empty registry
        // lastIndex is -1 and they start at 1.
        entry->index = registered >= 0 ? registered : spareIndex++;
        entryOfId[id] = entry.get();
        entryOfIndex[entry->index] = entry.get();
        entries.push_back (std::move (entry));
    }

    // Listening starts once the maps are complete, because from here on another thread may call
    // report, which reads them.
    startListening();
    registry->addListener (this);
}

MemoryMessageThreadParameterLink::~MemoryMessageThreadParameterLink()
{
    stopListening();
    // Takes the lock that a restore notification holds while it calls, so one in progress on
    // another thread ends first and none reaches the queue afterwards.
    registry->removeListener (this);
}

MemoryMessageThreadParameterLink::Entry* MemoryMessageThreadParameterLink::findEntry (std::string_view id) const
{
    const auto found = entryOfId.find (id);
    return found != entryOfId.end() ? found->second : nullptr;
}

void MemoryMessageThreadParameterLink::parameterValueChanged (std::string_view id, const ParameterValue& value)
{
    if (CoalescedMessageThreadCall::isMessageThread())
        MemoryParameterLink::parameterValueChanged (id, value);
    else
        report (id, MemoryParameterChangeMessage::Type::valueChanged);
}

void MemoryMessageThreadParameterLink::parameterGestureStarted (std::string_view id)
{
    if (CoalescedMessageThreadCall::isMessageThread())
        MemoryParameterLink::parameterGestureStarted (id);
    else
        report (id, MemoryParameterChangeMessage::Type::gestureStarted);
}

void MemoryMessageThreadParameterLink::parameterGestureEnded (std::string_view id)
{
    if (CoalescedMessageThreadCall::isMessageThread())
        MemoryParameterLink::parameterGestureEnded (id);
    else
        report (id, MemoryParameterChangeMessage::Type::gestureEnded);
}

void MemoryMessageThreadParameterLink::report (std::string_view id, MemoryParameterChangeMessage::Type type)
{
    auto* entry = findEntry (id);

    if (entry == nullptr)
        return;

    if (type == MemoryParameterChangeMessage::Type::valueChanged)
    {
        // One waiting message per parameter is enough: its delivery reads the latest value. When
        // the push is refused the mark stays, and the queue's overflow report delivers it.
        if (! entry->valuePending.exchange (true))
            queue.push ({ entry->index, type });
        return;
    }

    // Gestures are not merged and have no pending mark, so handleOverflow cannot recover one whose
    // push is refused; only the count tells of it.
    if (! queue.push ({ entry->index, type }))
        ++droppedGestures;
}

void MemoryMessageThreadParameterLink::handleEvent (const MemoryParameterChangeMessage& message)
{
    const auto found = entryOfIndex.find (message.index);

    // Entry indices are 0 or above, so the -100 of an empty message ends here.
    if (found == entryOfIndex.end())
        return;

    auto& entry = *found->second;

    switch (message.type)
    {
        case MemoryParameterChangeMessage::Type::valueChanged:
            deliverValue (entry);
            break;
        case MemoryParameterChangeMessage::Type::gestureStarted:
            MemoryParameterLink::parameterGestureStarted (entry.id);
            break;
        case MemoryParameterChangeMessage::Type::gestureEnded:
            MemoryParameterLink::parameterGestureEnded (entry.id);
            break;
        default:
            break;
    }
}

// Recovered values go out in catalogue order, not in the order of the changes. A value message
// still queued for the same parameter delivers again later, as handleEvent does not look at the
// mark.
void MemoryMessageThreadParameterLink::handleOverflow()
{
    for (auto& entry : entries)
        if (entry->valuePending.load())
            deliverValue (*entry);
}

void MemoryMessageThreadParameterLink::deliverValue (Entry& entry)
{
    // Clear the mark before reading, so a change that lands after the read is reported again.
    entry.valuePending.store (false);

    const auto id = entry.id;
    // The value is read afresh for each listener, so a change on another thread midway can give
    // later listeners a newer one; the mark it raises brings another round for all.
    listenersFor (id).forEach ([this, id] (ParameterListener* listener)
                               { listener->parameterValueChanged (id, getValue (id)); });
}

void MemoryMessageThreadParameterLink::parameterRestoreStarted()
{
    queue.setDeliveryEnabled (false);
}

void MemoryMessageThreadParameterLink::parameterRestoreEnded()
{
    queue.setDeliveryEnabled (true);
}
} // namespace movra
