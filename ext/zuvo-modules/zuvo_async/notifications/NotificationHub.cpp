/*
 * Queues notifications from any thread and turns them into dialogs on the message thread.
 * enqueueFor adds an entry and triggers showNextNotification, which lets takeNextDue pick an entry
 * under the lock and hands it to present, where the factory for its type id builds one dialog per
 * matching host. The lock guards the queue; hosts, factories, shown dialogs and the current entry
 * belong to the message thread. Closing a dialog through dismissAll (true) or registering the
 * first host moves the queue on.
 */
#include "NotificationHub.h"

#include "../invoker/AsyncInvoker.h"

#include <algorithm>

namespace zuvo
{
namespace
{
LibrarySingleton<NotificationHub> notificationHubSingleton;
} // namespace

NotificationHub* NotificationHub::getInstance()
{
    return notificationHubSingleton.getOrCreate();
}

void NotificationHub::createInstance()
{
    getInstance();
}

void NotificationHub::showNextOnInstance()
{
    if (auto* hub = getInstance())
        hub->showNextNotification();
}

NotificationHub::NotificationHub()
{
    // Created here, once: enqueueFor on other threads only copies it.
    juce::WeakReference<NotificationHub> anchor (this);
    juce::ignoreUnused (anchor);
}

NotificationHub::~NotificationHub()
{
    notificationHubSingleton.clearIfCurrent (this);
    masterReference.clear();
}

void NotificationHub::enqueueFor (Notification&& notification, juce::Component* target)
{
    {
        const juce::ScopedLock sl (lock);
        queue.push_back ({ std::move (notification), target });
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        showNextNotification();
    else
        AsyncInvoker::callAsync (this, [this] { showNextNotification(); });
}

int NotificationHub::getNumQueued() const
{
    const juce::ScopedLock sl (lock);
    return (int) queue.size();
}

bool NotificationHub::isDue (const Notification& notification) const
{
    if (! notification.expiry.empty())
    {
        // Text that does not read as a date and time gives 0 and so counts as expired.
        const auto expiry = juce::Time::fromISO8601 (juce::String (notification.expiry));

        // An expiry equal to the current millisecond still counts as due.
        if (expiry.toMilliseconds() < juce::Time::currentTimeMillis())
            return false;
    }

    // Without a preferences manager the key cannot be checked, and the notification is treated as
    // due.
    if (notification.showMode == 2)
        if (auto* preferences = PreferencesManager::getInstance())
            if (preferences->hasValue (juce::String (notification.preferenceKey)))
                return false;

    // The set is filled by present, not on queueing. If two entries with the same type id and mode
    // 0 wait, the first is shown and the second is then erased by the next takeNextDue.
    if (notification.showMode == 0)
        return shownTypeIds.count (notification.typeId) == 0;

    return true;
}

bool NotificationHub::takeNextDue (Entry& taken)
{
    if (hosts.isEmpty() || queue.empty())
        return false;

    // Every entry that expired or was suppressed while it waited goes first, so that a stale
    // newest entry neither hides a due older one nor makes a drop-when-busy one look crowded.
    queue.erase (std::remove_if (queue.begin(), queue.end(),
                                 [this] (const Entry& entry) { return ! isDue (entry.notification); }),
                 queue.end());

    if (queue.empty())
        return false;

    const bool dialogOnScreen = isShowingDialog();

    // The newest entry's mode decides, but the entry taken may be another one: with A then B
    // waiting, both mode 1, and no dialog on screen, B selects the default branch and A is taken
    // from the front.
    switch (queue.back().notification.queueMode)
    {
        case 2:
            // A copy of the interrupted notification returns to the front, ahead of those still
            // waiting their turn; the newest entry stays at the back for the move below.
            if (dialogOnScreen && hasCurrent)
                queue.push_front (current);

            taken = std::move (queue.back());
            queue.pop_back();
            return true;

        case 0:
            // The size includes this entry, so more than 1 means that another one is already
            // waiting.
            if (dialogOnScreen || queue.size() > 1)
            {
                queue.pop_back();
                return false;
            }

            taken = std::move (queue.back());
            queue.pop_back();
            return true;

        default:
            if (dialogOnScreen)
                return false;

            taken = std::move (queue.front());
            queue.pop_front();
            return true;
    }
}

void NotificationHub::showNextNotification()
{
    Entry taken;
    bool hasTaken = false;

    {
        // The lock ends before present, so threads that enqueue do not wait while factories build
        // dialogs.
        const juce::ScopedLock sl (lock);
        hasTaken = takeNextDue (taken);
    }

    if (hasTaken)
        present (std::move (taken));
}

void NotificationHub::present (Entry&& entry)
{
    // Has to come before current is set, because dismissAll resets hasCurrent. Passing false keeps
    // it from taking another entry from the queue in the middle of this one.
    dismissAll (false);

    current = std::move (entry);
    hasCurrent = true;
    shownTypeIds.insert (current.notification.typeId);

    const auto factory = dialogFactories.find (current.notification.typeId);

    for (int i = hosts.size(); --i >= 0;)
    {
        auto* host = hosts.getUnchecked (i);

        if (current.target != nullptr && current.target != host)
            continue;

        if (factory == dialogFactories.end() || ! factory->second)
            continue;

        auto dialog = factory->second (current.notification, *host);

        if (dialog == nullptr)
            continue;

        dialog->setBounds (host->getLocalBounds());
        host->addAndMakeVisible (*dialog);
        dialog->toFront (false);

        // Reached only with a real dialog, since operator[] inserts the key: an entry made for a
        // host without a dialog would make isShowingDialog report true and hold back waiting
        // notifications.
        auto& slot = shownDialogs[host];

        if (slot != nullptr)
            host->removeChildComponent (slot.get());

        slot = std::move (dialog);
    }
}

void NotificationHub::dismissAll (bool showNext)
{
    for (auto& [host, dialog] : shownDialogs)
        if (dialog != nullptr)
            host->removeChildComponent (dialog.get());

    shownDialogs.clear();
    hasCurrent = false;

    if (showNext)
        showNextNotification();
}

void NotificationHub::registerHost (juce::Component* host)
{
    if (host == nullptr || hosts.contains (host))
        return;

    hosts.add (host);

    // Notifications raised while no host was registered appear when the first one registers.
    if (hosts.size() == 1)
        showNextNotification();
}

// Hosts are kept as raw pointers here and as keys of shownDialogs, so a host must unregister
// before it is destroyed.
void NotificationHub::unregisterHost (juce::Component* host)
{
    hosts.removeFirstMatchingValue (host);

    const auto shown = shownDialogs.find (host);

    if (shown != shownDialogs.end())
    {
        if (host != nullptr && shown->second != nullptr)
            host->removeChildComponent (shown->second.get());

        shownDialogs.erase (shown);
    }
}

void NotificationHub::registerDialogFactory (const std::string& typeId, DialogFactory factory)
{
    dialogFactories.emplace (typeId, std::move (factory));
}
} // namespace zuvo
