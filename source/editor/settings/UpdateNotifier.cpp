#include "UpdateNotifier.h"

namespace
{
const juce::String productId { "20" };
} // namespace

class UpdateNotifier::CheckThread : public juce::Thread
{
public:
    CheckThread (UpdateNotifier& owner, std::unique_ptr<zuvo::UpdateChecker> checkerToRun)
        : juce::Thread ("update check"), notifier (&owner), checker (std::move (checkerToRun))
    {
    }

    void run() override
    {
        std::string remote { "0" };

        try
        {
            checker->checkForUpdate (remote);
        }
        catch (...)
        {
            // A failed check is reported like an unreachable server.
            remote = "0";
        }

        juce::MessageManager::callAsync ([weak = notifier, version = juce::String (remote)]
        {
            if (auto* owner = weak.get())
                owner->setLatestVersion (version);
        });
    }

private:
    juce::WeakReference<UpdateNotifier> notifier;
    std::unique_ptr<zuvo::UpdateChecker> checker;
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
    if (checkThread != nullptr)
        checkThread->stopThread (-1);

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

    if (checkThread != nullptr)
        checkThread->stopThread (-1);

    checkThread = std::make_unique<CheckThread> (*this, std::move (checker));
    checkThread->startThread();
}

void UpdateNotifier::startConfiguredCheck()
{
    startCheck (zuvo::createConfiguredUpdateChecker (productId.toStdString(), getLocalVersion().toStdString()));
}

bool UpdateNotifier::isChecking() const
{
    return checkThread != nullptr && checkThread->isThreadRunning();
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
