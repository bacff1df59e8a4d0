#include "MemoryResources.h"

#include <movra_threads/movra_threads.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace movra
{
namespace
{
// An entry's word: the alternative's index in the upper half, the value's bits in the lower.
constexpr std::uint64_t nodeMark = ~std::uint64_t { 0 };

bool fitsInWord (const Value& value) noexcept
{
    return value.index() <= 3; // nothing, float, int, bool
}

std::uint64_t toWord (const Value& value) noexcept
{
    std::uint32_t bits = 0;
    if (const auto* f = std::get_if<float> (&value))
        std::memcpy (&bits, f, sizeof (bits));
    else if (const auto* i = std::get_if<std::int32_t> (&value))
        bits = (std::uint32_t) *i;
    else if (const auto* b = std::get_if<bool> (&value))
        bits = *b ? 1u : 0u;
    return ((std::uint64_t) value.index() << 32) | bits;
}

Value fromWord (std::uint64_t word) noexcept
{
    const auto bits = (std::uint32_t) word;
    switch (word >> 32)
    {
        case 1: { float f; std::memcpy (&f, &bits, sizeof (f)); return f; }
        case 2: return (std::int32_t) bits;
        case 3: return bits != 0;
        default: return {};
    }
}

// The listener calls in progress on this thread, innermost first, each with its table. Only the
// thread itself reads it: a change of a table looks here for calls of its own that it would wait
// for.
struct ListenerCall
{
    explicit ListenerCall (const void* calledTable) noexcept;
    ~ListenerCall();

    ListenerCall (const ListenerCall&) = delete;
    ListenerCall& operator= (const ListenerCall&) = delete;

    const void* const table;
    const ListenerCall* const outer;
};

MOVRA_STATIC_THREAD_LOCAL const ListenerCall* innermostCall = nullptr;

ListenerCall::ListenerCall (const void* calledTable) noexcept
    : table (calledTable), outer (innermostCall)
{
    innermostCall = this;
}

ListenerCall::~ListenerCall()
{
    innermostCall = outer;
}
} // namespace

class MemoryResources::Reading
{
public:
    explicit Reading (MemoryResources& r)
    {
        // Counted in the epoch that is current once counted: a change that flips the epoch in
        // between sends this reader round once more, into the new one.
        for (;;)
        {
            const auto epoch = r.epoch.load();
            readers = &r.readersInEpoch[epoch];
            readers->fetch_add (1);
            if (r.epoch.load() == epoch)
                break;
            readers->fetch_sub (1);
        }
        directory = r.directory.load();
    }

    ~Reading() { readers->fetch_sub (1); }

    const Name* find (std::string_view name) const
    {
        const auto found = directory->find (name);
        return found != directory->end() ? &found->second : nullptr;
    }

private:
    std::atomic<int>* readers = nullptr;
    const Directory* directory = nullptr;
};

MemoryResources::MemoryResources()
{
    auto& entry = entries.emplace_back();
    entry.word.store (toWord (makeValue (ResourceSpecs::hoseTargetMean.defaultValue)));

    auto first = std::make_unique<Directory>();
    (*first)[std::string (ResourceSpecs::hoseTargetMean.name)].entry = &entry;
    directory.store (first.release());
}

MemoryResources::~MemoryResources()
{
    delete directory.load();
}

Value MemoryResources::Snapshot::value() const
{
    return node != nullptr ? *node : fromWord (word);
}

MemoryResources::Snapshot MemoryResources::read (Entry& entry, std::mutex& nodeLock)
{
    Snapshot snapshot;
    snapshot.word = entry.word.load();
    if (snapshot.word == nodeMark)
    {
        const std::lock_guard<std::mutex> scope (nodeLock);
        snapshot.node = entry.node;
    }
    return snapshot;
}

void MemoryResources::refuseChangeInsideListenerCall (const char* change) const
{
    for (const auto* call = innermostCall; call != nullptr; call = call->outer)
        if (call->table == this)
            throw std::logic_error (std::string ("MemoryResources: a listener cannot ") + change
                                    + " from inside a listener call of the same table");
}

Value MemoryResources::getResource (std::string_view name)
{
    Entry* entry = nullptr;
    {
        const Reading reading (*this);
        if (const auto* found = reading.find (name))
            entry = found->entry;
    }

    if (entry == nullptr)
        throw std::out_of_range ("invalid map<K, T> key");

    return read (*entry, nodeLock).value();
}

void MemoryResources::setResource (std::string_view name, Value value)
{
    Entry* entry = nullptr;
    {
        const Reading reading (*this);
        if (const auto* found = reading.find (name))
            entry = found->entry;
    }

    if (entry == nullptr)
    {
        refuseChangeInsideListenerCall ("set a new name");
        const std::lock_guard<std::mutex> change (changeLock);
        entry = &entryOfNewOrKnownName (name, &value);
    }

    // The listeners hear the value this call stored; a node stays alive with this call whatever
    // other setters store meanwhile, and the node it replaced is let go at the end, outside the lock.
    std::shared_ptr<const Value> node, replaced;
    if (fitsInWord (value))
    {
        entry->word.store (toWord (value));
    }
    else
    {
        node = std::make_shared<const Value> (std::move (value));
        const std::lock_guard<std::mutex> scope (nodeLock);
        replaced = std::exchange (entry->node, node);
        entry->word.store (nodeMark);
    }

    const Reading reading (*this);
    if (const auto* found = reading.find (name))
    {
        const Value& told = node != nullptr ? *node : value;

        const ListenerCall call (this);
        for (const auto& listener : found->listeners)
            listener.listener (told);
    }
}

MemoryResources::Entry& MemoryResources::entryOfNewOrKnownName (std::string_view name, const Value* first)
{
    const auto& current = *directory.load();
    if (const auto found = current.find (name); found != current.end())
        return *found->second.entry;

    // A new name is seen by readers with its first value already in place.
    auto& entry = entries.emplace_back();
    if (first != nullptr && fitsInWord (*first))
    {
        entry.word.store (toWord (*first));
    }
    else if (first != nullptr)
    {
        const std::lock_guard<std::mutex> scope (nodeLock);
        entry.node = std::make_shared<const Value> (*first);
        entry.word.store (nodeMark);
    }

    auto next = std::make_unique<Directory> (current);
    (*next)[std::string (name)].entry = &entry;
    publish (std::move (next));
    return entry;
}

void MemoryResources::publish (std::unique_ptr<Directory> next)
{
    const std::unique_ptr<const Directory> old (directory.exchange (next.release()));

    // Readers counted in the old epoch may still walk the old directory; those that come after
    // the flip are counted in the new one and take the new directory, so the old count only
    // falls. Readers only look names up and call short listeners, so this wait is short, and it
    // is this thread's, never a setter's.
    const auto oldEpoch = epoch.load();
    epoch.store (1 - oldEpoch);
    while (readersInEpoch[oldEpoch].load() != 0)
        std::this_thread::yield();
}

void MemoryResources::registerListener (std::string_view name, const std::string& ownerId,
                                        Callback listener)
{
    refuseChangeInsideListenerCall ("register a listener");
    const std::lock_guard<std::mutex> change (changeLock);
    auto& entry = entryOfNewOrKnownName (name);

    // Published before the value is read: a setter either stored before that read, or finds the
    // new listener in the directory. The published directory stays as it is while this thread
    // holds changeLock, so the listener lives in it for the calls below.
    auto next = std::make_unique<Directory> (*directory.load());
    auto& listeners = (*next)[std::string (name)].listeners;
    listeners.push_back ({ ownerId, std::move (listener) });
    const auto& added = listeners.back().listener;
    publish (std::move (next));

    try
    {
        // A setter that stored during the call may have told the listener first, its value then
        // overwritten by this older one: tell it again until the value stays as told.
        const ListenerCall call (this);
        for (auto told = read (entry, nodeLock);;)
        {
            added (told.value());
            auto now = read (entry, nodeLock);
            if (now.isSameStoreAs (told))
                break;
            told = std::move (now);
        }
    }
    catch (...)
    {
        // A listener that fails on the current value is not kept. Changes are made one at a
        // time, so it is still the last of its name.
        auto without = std::make_unique<Directory> (*directory.load());
        (*without)[std::string (name)].listeners.pop_back();
        publish (std::move (without));
        throw;
    }
}

void MemoryResources::unregisterListener (std::string_view name, const std::string& ownerId)
{
    refuseChangeInsideListenerCall ("unregister a listener");
    const std::lock_guard<std::mutex> change (changeLock);
    const auto& current = *directory.load();
    const auto found = current.find (name);
    if (found == current.end())
        return;

    // Only a single match is removed.
    const auto& list = found->second.listeners;
    int matches = 0;
    std::size_t match = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].ownerId == ownerId)
        {
            match = i;
            ++matches;
        }

    if (matches != 1)
        return;

    auto next = std::make_unique<Directory> (current);
    auto& nextList = (*next)[std::string (name)].listeners;
    nextList.erase (nextList.begin() + (std::ptrdiff_t) match);
    publish (std::move (next));
}
} // namespace movra
