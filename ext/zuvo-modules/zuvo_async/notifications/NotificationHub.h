#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

namespace juce
{
class Component;
}

namespace zuvo
{
/** One user-facing notification: an error or information message shown as a dialog. */
struct Notification
{
    struct Button
    {
        /** 0 closes the dialog only; the dialog performs the others. */
        std::int64_t action = 0;
        std::string text;
        std::string argument;
    };

    std::string title = "title";
    std::string header = "header";
    std::string message = "body";
    std::vector<Button> buttons;
    /** Selects the dialog factory; key of the shown-once set. */
    std::string typeId;
    /** Carried with the notification; the hub does not read it. */
    std::string extraText;
    /** ISO 8601 date and time after which the notification is no longer shown; empty: never. */
    std::string expiry;
    /** 0 once per type id and process, 1 always, 2 until the preference key has a value. */
    int showMode = 1;
    /** 0 dropped when busy, 1 waits its turn, 2 interrupts the notification on screen. */
    int queueMode = 1;
    std::string preferenceKey;
    /** Carried to the dialog. */
    std::function<void (int)> completionCallback;
};

/** The process-wide queue of notifications. Any thread may enqueue; presentation happens on the
    message thread, on registered host components, through the dialog factory registered for the
    notification's type id. With no host registered, notifications wait in the queue. */
class NotificationHub : public juce::DeletedAtShutdown
{
public:
    using DialogFactory = std::function<std::unique_ptr<juce::Component> (const Notification&, juce::Component& host)>;

    /** The system's error notifications carry this type id. */
    static constexpr const char* errorTypeId = "e617f224-b906-403c-b752-cf92e6db5f2b";

    /** Any thread. The shared hub, created on first use; null while it is being created. */
    static NotificationHub* getInstance();
    static void createInstance();

    /** For tests; the system uses getInstance. */
    NotificationHub();
    ~NotificationHub() override;

    /** Any thread. Queues the notification for the target host (null: every host) and schedules
        its presentation on the message thread. */
    void enqueueFor (Notification&& notification, juce::Component* target);

    /** Message thread. Takes the next due notification and presents it. */
    void showNextNotification();
    /** Message thread. Removes every shown dialog; optionally shows the next notification. */
    void dismissAll (bool showNext);

    /** Message thread. */
    void registerHost (juce::Component* host);
    void unregisterHost (juce::Component* host);
    /** Message thread. A type id keeps its first factory. */
    void registerDialogFactory (const std::string& typeId, DialogFactory factory);

    /** A dialog's close action: shows the next notification of the shared hub. */
    static void showNextOnInstance();

    /** Message thread. Whether a dialog is on screen, and the notification it shows. */
    bool isShowingDialog() const noexcept { return ! shownDialogs.empty(); }
    const Notification* getCurrentNotification() const noexcept { return hasCurrent ? &current.notification : nullptr; }
    /** Any thread. */
    int getNumQueued() const;

private:
    struct Entry
    {
        Notification notification;
        juce::Component* target = nullptr;
    };

    /** Under the lock. */
    bool takeNextDue (Entry& taken);
    bool isDue (const Notification& notification) const;
    void present (Entry&& entry);

    juce::CriticalSection lock;
    std::deque<Entry> queue;
    std::map<juce::Component*, std::unique_ptr<juce::Component>> shownDialogs;
    Entry current;
    bool hasCurrent = false;
    std::map<std::string, DialogFactory> dialogFactories;
    juce::Array<juce::Component*> hosts;
    std::set<std::string> shownTypeIds;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NotificationHub)
    JUCE_DECLARE_NON_COPYABLE (NotificationHub)
};
} // namespace zuvo
