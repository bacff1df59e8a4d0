#pragma once

#include "../movra_view/ViewTestSupport.h"
#include "../zuvo_utilities/TemporaryHome.h"

#include <editor/LookAndFeel_ArvoQuintel.h>
#include <editor/settings/EditorPages.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace settingstest
{
/** The editor's root with the product look-and-feel, as the pages find it. */
class TestEditor : public zuvo::TopLevelViewComponent
{
public:
    explicit TestEditor (movra::Endpoint& endpoint)
        : zuvo::TopLevelViewComponent (endpoint, std::make_unique<LookAndFeel_ArvoQuintel>())
    {
        setSize (700, 700);
    }

    using movra::TopLevelViewEndpoint::lockLinkToProcessor;
};

/** Counts the change messages the preferences manager delivers, per key. */
struct PreferenceLog : public zuvo::PreferencesManager::Listener
{
    PreferenceLog() { zuvo::PreferencesManager::getInstance()->addListener (this); }
    ~PreferenceLog() override { zuvo::PreferencesManager::getInstance()->removeListener (this); }

    void preferenceChanged (const juce::String& key, const juce::String& value) override
    {
        changes.push_back (key + "=" + value);
    }

    int count (const juce::String& key) const
    {
        int n = 0;
        for (const auto& change : changes)
            n += change.startsWith (key + "=") ? 1 : 0;
        return n;
    }

    std::vector<juce::String> changes;
};

/** Preferences in a temporary home, every product key cleared, and a browser stand-in that
    records what would be opened. */
class PreferencesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arvo::test::TemporaryHome::get();
        preferences = zuvo::PreferencesManager::getInstance();
        preferences->initialise ("arvoquintel-settings-tests");
        preferences->getFile().deleteFile();
        preferences->initialise ("arvoquintel-settings-tests");
        arvo::test::pumpMessages (10);

        zuvo::LinkOpener::setLauncher ([this] (const juce::URL& url)
        {
            launched.add (url.toString (true));
            return launcherSucceeds;
        });
    }

    void TearDown() override
    {
        zuvo::LinkOpener::setLauncher ({});
        arvo::test::pumpMessages (10);
    }

    /** Delivers the change messages posted so far. */
    static void deliver() { arvo::test::pumpMessages (30); }

    zuvo::PreferencesManager* preferences = nullptr;
    juce::StringArray launched;
    bool launcherSucceeds = true;
};
} // namespace settingstest
