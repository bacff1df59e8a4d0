#include "UpdateNotifier.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
const juce::String productId { "20" };

/** What a check's thread needs to know of its notifier. */
struct CheckState
{
    /** Raised when the notifier goes: the transfer gives up and the result is dropped. */
    std::atomic<bool> abandoned { false };
    std::atomic<bool> finished { false };
};

/** The check threads the library started. A notifier never waits for its thread; the library
    does when it is unloaded, because the threads run its code and libcurl's. Every check is told
    to give up first, which the transfer notices within about a second. */
class CheckThreads
{
public:
    static CheckThreads& get()
    {
        // Made with the first check, so it goes before libcurl's global state, which is set up
        // when the library is loaded.
        static CheckThreads threads;
        return threads;
    }

    ~CheckThreads()
    {
        const std::lock_guard<std::mutex> hold (lock);
        for (auto& entry : entries)
            entry.state->abandoned = true;
        for (auto& entry : entries)
            entry.thread.join();
    }

    /** Runs the body on a new thread; false when no thread could be made. */
    template <typename Body>
    bool start (std::shared_ptr<CheckState> state, Body&& body)
    {
        const std::lock_guard<std::mutex> hold (lock);
        joinFinished();

        try
        {
            entries.push_back ({ state, std::thread (std::forward<Body> (body)) });
            return true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }

    int countRunning()
    {
        const std::lock_guard<std::mutex> hold (lock);
        joinFinished();
        return (int) entries.size();
    }

private:
    struct Entry
    {
        std::shared_ptr<CheckState> state;
        std::thread thread;
    };

    // A finished thread has only its return left to make: joining it takes no time.
    void joinFinished()
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (! it->state->finished.load())
            {
                ++it;
                continue;
            }
            it->thread.join();
            it = entries.erase (it);
        }
    }

    std::mutex lock;
    std::vector<Entry> entries;
};
} // namespace

struct UpdateNotifier::Check : public CheckState
{
    std::unique_ptr<zuvo::UpdateChecker> checker;
    juce::WeakReference<UpdateNotifier> notifier;
};

juce::String UpdateNotifier::getLocalVersion()
{
    return ARVO_PRODUCT_VERSION;
}

bool UpdateNotifier::isUpdate (const juce::String& version)
{
    return zuvo::UpdateChecker::acceptVersionReply (version.toStdString()).has_value()
           && zuvo::UpdateChecker::isNewerVersion (getLocalVersion().toStdString(), version.toStdString());
}

UpdateNotifier::UpdateNotifier() = default;

UpdateNotifier::~UpdateNotifier()
{
    // Closing the editor never waits for the update server: the check's thread owns what it
    // uses, gives up soon, and its result finds no notifier.
    if (check != nullptr)
        check->abandoned = true;

    masterReference.clear();
}

void UpdateNotifier::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void UpdateNotifier::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void UpdateNotifier::startCheck (std::unique_ptr<zuvo::UpdateChecker> checker)
{
    if (checker == nullptr || isChecking())
        return;

    check = std::make_shared<Check>();
    check->notifier = this;
    checker->setAbortFlag (&check->abandoned);
    check->checker = std::move (checker);

    const bool started = CheckThreads::get().start (check, [running = check]
    {
        std::string remote { "0" };

        try
        {
            running->checker->checkForUpdate (remote);
        }
        catch (...)
        {
            // A failed check is reported like an unreachable server.
            remote = "0";
        }

        // The connection goes here, on the thread that used it, not with a message.
        running->checker.reset();

        if (! running->abandoned.load())
        {
            juce::MessageManager::callAsync ([notifier = running->notifier, version = juce::String (remote)]
            {
                if (auto* owner = notifier.get())
                    owner->setLatestVersion (version);
            });
        }

        running->finished = true;
    });

    if (! started)
        check->finished = true;
}

void UpdateNotifier::startConfiguredCheck()
{
    startCheck (zuvo::createConfiguredUpdateChecker (productId.toStdString(), getLocalVersion().toStdString()));
}

bool UpdateNotifier::isChecking() const
{
    return check != nullptr && ! check->finished.load();
}

int UpdateNotifier::getNumberOfRunningChecks()
{
    return CheckThreads::get().countRunning();
}

void UpdateNotifier::setLatestVersion (const juce::String& version)
{
    latestVersion = version;

    // A copy: a listener may remove itself while it is told.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->latestVersionChanged (version);
}

void UpdateNotifier::openUpdateLink()
{
    if (! isUpdate (latestVersion))
        return;

    const auto link = zuvo::createUpdateDownloadLink (latestVersion.toStdString(),
                                                      zuvo::ServerAddresses::getOrCreateUpdateDeviceId().toStdString());
    juce::String error;
    zuvo::LinkOpener::openSecure (juce::String (link), error);
}
