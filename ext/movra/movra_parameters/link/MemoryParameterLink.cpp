/*
 * Connects code that knows parameters by id with the instances of a set. Calls going in look up
 * the instance and forward to it; events coming out arrive because the link is itself a listener
 * of each instance, and are passed to the list kept for that id. The lists are created before
 * listening starts and the map of lists is not changed afterwards, so callbacks can search it from
 * any thread.
 */
#include "MemoryParameterLink.h"

#include <stdexcept>

namespace movra
{
namespace
{
// The ordered map's message for an access by a key it does not hold.
[[noreturn]] void throwUnknownId()
{
    throw std::out_of_range ("invalid map<K, T> key");
}
} // namespace

// The lists must come first: an instance may call back as soon as it is registered, and an event
// without a list would throw inside that callback.
MemoryParameterLink::MemoryParameterLink (ParameterInstanceSet& set) : instances (&set)
{
    createListenerLists();
    startListening();
}

MemoryParameterLink::MemoryParameterLink (ParameterInstanceSet& set, DeferListening) : instances (&set)
{
    createListenerLists();
}

// Does nothing if a derived class has already stopped listening in its own destructor.
MemoryParameterLink::~MemoryParameterLink()
{
    stopListening();
}

void MemoryParameterLink::startListening()
{
    if (listening)
        return;

    // Set before the loop, so that if a registration throws in a derived constructor, this class's
    // destructor still removes those already made.
    listening = true;
    for (const auto& [id, instance] : instances->instancesById)
        instance->addListener (this);
}

void MemoryParameterLink::stopListening()
{
    if (! listening)
        return;

    listening = false;
    for (const auto& [id, instance] : instances->instancesById)
        instance->removeListener (this);
}

// The keys are views of the static specs' ids, so the map need not own their text.
void MemoryParameterLink::createListenerLists()
{
    // One list per id of the catalogue, read from the specs rather than from the set.
    for (const auto id : ParameterInstanceSet::catalogueIds())
        listenersById.emplace (id, std::make_unique<LockFreeListenerList>());
}

ParameterInstanceBase& MemoryParameterLink::instanceFor (std::string_view id) const
{
    const auto it = instances->instancesById.find (id);
    if (it == instances->instancesById.end())
        throwUnknownId();
    return *it->second;
}

LockFreeListenerList& MemoryParameterLink::listenersFor (std::string_view id) const
{
    const auto it = listenersById.find (id);
    if (it == listenersById.end())
        throwUnknownId();
    return *it->second;
}

void MemoryParameterLink::setValue (std::string_view id, ParameterValue value)
{
    instanceFor (id).setValue (value);
}

ParameterValue MemoryParameterLink::getValue (std::string_view id)
{
    return instanceFor (id).getValue();
}

void MemoryParameterLink::notifyGesture (std::string_view id, ParameterGesture gesture)
{
    instanceFor (id).notifyGesture (gesture);
}

// Compares ids one by one and reports an unknown one as null, where instanceFor throws;
// getConversionModel relies on that null.
ParameterInstanceBase* MemoryParameterLink::getParameter (std::string_view id)
{
    for (const auto& [key, instance] : instances->instancesById)
        if (instance->getId() == id)
            return instance;
    return nullptr;
}

ParameterLink::Iterator MemoryParameterLink::begin()
{
    return instances->instancesById.begin();
}

ParameterLink::Iterator MemoryParameterLink::end()
{
    return instances->instancesById.end();
}

// The listener enters one list per id, so removal must name the same ids again; a list left out
// keeps calling it.
void MemoryParameterLink::addListener (ParameterIdSpan ids, ParameterListener* listener)
{
    for (const auto id : ids)
        listenersFor (id).add (listener);
}

void MemoryParameterLink::removeListener (ParameterIdSpan ids, ParameterListener* listener)
{
    for (const auto id : ids)
        listenersFor (id).remove (listener);
}

void MemoryParameterLink::parameterGestureStarted (std::string_view id)
{
    listenersFor (id).forEach ([id] (ParameterListener* listener) { listener->parameterGestureStarted (id); });
}

void MemoryParameterLink::parameterGestureEnded (std::string_view id)
{
    listenersFor (id).forEach ([id] (ParameterListener* listener) { listener->parameterGestureEnded (id); });
}

// The value is captured by reference, which holds because the listeners are called before this
// returns; one that needs the value later must copy it.
void MemoryParameterLink::parameterValueChanged (std::string_view id, const ParameterValue& value)
{
    listenersFor (id).forEach ([id, &value] (ParameterListener* listener) { listener->parameterValueChanged (id, value); });
}
} // namespace movra
