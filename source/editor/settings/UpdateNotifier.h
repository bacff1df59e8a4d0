#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_server/zuvo_server.h>
#include <zuvo_widgets/zuvo_widgets.h>

/** Knows the latest version of the product that the update server named, tells the settings page
    and the settings button about it, and opens the download page. The editor owns it.
    Message thread, except for the check itself, which runs on a thread of the notifier's own. */
class UpdateNotifier
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** Message thread. The version the last check named ("0" when it failed). */
        virtual void latestVersionChanged (const juce::String& latestVersion) = 0;
    };

    /** The version this build carries. */
    static juce::String getLocalVersion();

    /** Only a version strictly above the local one is an update: an equal or older one, and the
        "0" of a failed check, are not. */
    static bool isUpdate (const juce::String& latestVersion);

    UpdateNotifier();
    /** Waits for a running check (at most the checker's time-out). */
    ~UpdateNotifier();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Starts the check on a background thread (a check already running is left to finish and this
        call ignored); the result reaches the listeners on the message thread. */
    void startCheck (std::unique_ptr<zuvo::UpdateChecker> checker);
    /** The check against the configured update server. */
    void startConfiguredCheck();
    bool isChecking() const;

    /** Records the version a check named and tells the listeners. */
    void setLatestVersion (const juce::String& latestVersion);
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    /** Opens the download page of the latest version in the browser, through the library's link
        rule, when that version is an update; otherwise, or when the browser fails, nothing. */
    void openUpdateLink();

private:
    class CheckThread;

    std::vector<Listener*> listeners;
    juce::String latestVersion;
    std::unique_ptr<CheckThread> checkThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateNotifier)
    JUCE_DECLARE_NON_COPYABLE (UpdateNotifier)
};
