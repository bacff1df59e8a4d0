#pragma once

#include "Resources.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace movra
{
/** The processor's resource table.

    setResource may run on any thread, the audio thread included (the automatic corridor mean is
    published after every analysis frame). A setter of a number, a flag or nothing into an entry
    that exists takes no lock, allocates nothing and never waits:

    - Such a value is one atomic word of its entry. Other values (texts, vectors) are shared
      immutable nodes, swapped under a lock that only their setters and readers take, and a
      number stored over one leaves the node for the next of them to let go.
    - The names with their entries and listeners form a directory that is never changed once
      published. Registering, unregistering and the first set of a new name (on any thread but
      the audio thread, one at a time) build a new directory, publish it, wait until no setter
      reads the old one and free it, all on their own thread.

    Listeners are called on the setter's thread, in registration order, after the value is
    stored; they must be short and must not block or allocate on the audio thread. Setters on two
    threads at once may tell the listeners in either order.

    A new listener is published first and then told the value read after publishing, so a set
    racing the registration reaches it either way; when the value changed during that call it is
    told again, so it ends with the latest value of a setter that raced it. It may hear one value
    twice. A listener that raises on that first call is removed again, and the error reaches the
    caller of registerListener (a setter that raced it may meet the same error).

    A listener must not change the table it listens to: from inside a listener call of this table
    (a set's or a registration's), registerListener, unregisterListener and the first set of a new
    name raise std::logic_error on the calling thread and change nothing. Each of them would wait
    for that very call to end. Setting a name the table holds, and reading, are allowed there.
*/
class MemoryResources : public Resources::Manager
{
public:
    /** Starts with every product resource at its default. */
    MemoryResources();
    ~MemoryResources() override;

    using Manager::getResource;
    using Manager::registerListener;
    using Manager::setResource;

    Value getResource (std::string_view name) override;
    void registerListener (std::string_view name, const std::string& ownerId,
                           Callback listener) override;
    void unregisterListener (std::string_view name, const std::string& ownerId) override;
    void setResource (std::string_view name, Value value) override;

private:
    /** One name's value. Entries live as long as the table. */
    struct Entry
    {
        std::atomic<std::uint64_t> word { 0 }; // a value in place, or the mark of the node
        std::shared_ptr<const Value> node;     // under nodeLock
    };

    struct ListenerEntry
    {
        std::string ownerId;
        Callback listener;
    };

    struct Name
    {
        Entry* entry = nullptr;
        std::vector<ListenerEntry> listeners;
    };

    using Directory = std::map<std::string, Name, std::less<>>;

    /** A setter's or reader's look at the published directory, while it lives. */
    class Reading;

    /** Under changeLock: the name's entry, made (holding first, when given) and published when
        the name is new. */
    Entry& entryOfNewOrKnownName (std::string_view name, const Value* first = nullptr);

    /** Under changeLock: publishes the next directory and frees the old one once no one reads it. */
    void publish (std::unique_ptr<Directory> next);

    /** An entry's value as one read found it: the word, and the node when the word marks one. */
    struct Snapshot
    {
        std::uint64_t word = 0;
        std::shared_ptr<const Value> node;

        Value value() const;
        bool isSameStoreAs (const Snapshot& other) const noexcept { return word == other.word && node == other.node; }
    };

    static Snapshot read (Entry& entry, std::mutex& nodeLock);

    /** Raises std::logic_error when this thread is inside a listener call of this table. */
    void refuseChangeInsideListenerCall (const char* change) const;

    std::mutex changeLock; // directory changes, one at a time
    std::deque<Entry> entries;
    std::atomic<const Directory*> directory;
    std::atomic<int> epoch { 0 };
    std::atomic<int> readersInEpoch[2] { { 0 }, { 0 } };

    std::mutex nodeLock; // the entries' nodes

    JUCE_DECLARE_NON_COPYABLE (MemoryResources)
};
} // namespace movra
