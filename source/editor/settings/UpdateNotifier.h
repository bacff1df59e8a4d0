#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_server/zuvo_server.h>
#include <zuvo_widgets/zuvo_widgets.h>

/** Knows the latest version of the product that the update server named, tells the settings page
    and the settings button about it, and opens the download page. The editor owns it.
    Message thread, except for the check itself, which runs on a thread of its own. That thread
    owns everything it uses, so the notifier never waits for it: a notifier that goes while its
    check runs returns at once, and the check's result is dropped. */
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
    /** Does not wait for a running check: it is told to give up and tells nobody. */
    ~UpdateNotifier();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Starts the check on a background thread (a check already running is left to finish and this
        call ignored); the result reaches the listeners on the message thread. */
    void startCheck (std::unique_ptr<zuvo::UpdateChecker> checker);
    /** The check against the configured update server. */
    void startConfiguredCheck();
    bool isChecking() const;

    /** Check threads of this library that have not ended yet, their notifiers gone or not. */
    static int getNumberOfRunningChecks();

    /** Records the version a check named and tells the listeners. */
    void setLatestVersion (const juce::String& latestVersion);
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    /** Opens the download page of the latest version in the browser, through the library's link
        rule, when that version is an update; otherwise, or when the browser fails, nothing. */
    void openUpdateLink();

private:
    struct Check;

    std::vector<Listener*> listeners;
    juce::String latestVersion;
    std::shared_ptr<Check> check;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateNotifier)
    JUCE_DECLARE_NON_COPYABLE (UpdateNotifier)
};
