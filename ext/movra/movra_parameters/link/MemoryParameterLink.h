#pragma once

#include "../instances/LockFreeListenerList.h"
#include "../instances/ParameterInstanceSet.h"
#include "ParameterLink.h"

#include <map>
#include <memory>

namespace movra
{
/** The link that works directly on the processor's parameter set: it listens to all eighteen
    instances and passes each event on, inside the instance's notification and on the same thread,
    to the listeners registered with it for that id (newest first). Built and destroyed on the
    message thread; listeners are added and removed there too. */
class MemoryParameterLink : public ParameterLink, public ParameterListener
{
public:
    /** The set must outlive the link. */
    explicit MemoryParameterLink (ParameterInstanceSet& set);

    /** Unregisters from every instance; the link's own listeners are not told. */
    ~MemoryParameterLink() override;

    /** Any thread. A value of another type than the parameter's is ignored. The id-based
        operations raise std::out_of_range ("invalid map<K, T> key") for an id outside the catalogue. */
    void setValue (std::string_view id, ParameterValue value) override;
    ParameterValue getValue (std::string_view id) override;
    void notifyGesture (std::string_view id, ParameterGesture gesture) override;
    /** Null for an id outside the catalogue. */
    ParameterInstanceBase* getParameter (std::string_view id) override;
    Iterator begin() override;
    Iterator end() override;

    /** Message thread. Ids are handled in order; an unknown id raises std::out_of_range
        ("invalid map<K, T> key") and leaves the ids before it handled. */
    void addListener (ParameterIdSpan ids, ParameterListener* listener) override;
    void removeListener (ParameterIdSpan ids, ParameterListener* listener) override;

    // Called by the instances, on the thread that set the value or announced the gesture.
    void parameterGestureStarted (std::string_view id) override;
    void parameterGestureEnded (std::string_view id) override;
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override;

protected:
    /** For links that must be completely built before any instance may call them (instances call
        from any thread): builds the lists but does not listen yet; the derived class calls
        startListening at the end of its constructor and stopListening first in its destructor. */
    struct DeferListening
    {
    };
    MemoryParameterLink (ParameterInstanceSet& set, DeferListening);

    /** Message thread. Idempotent. stopListening returns only when no instance can call any more. */
    void startListening();
    void stopListening();

    ParameterInstanceBase& instanceFor (std::string_view id) const;
    LockFreeListenerList& listenersFor (std::string_view id) const;

    ParameterInstanceSet* instances;
    std::map<std::string_view, std::unique_ptr<LockFreeListenerList>> listenersById;

private:
    void createListenerLists();

    bool listening = false;
};
} // namespace movra
