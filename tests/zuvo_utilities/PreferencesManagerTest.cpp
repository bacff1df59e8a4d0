/*
 * Runs zuvo::PreferencesManager against real files under a temporary home folder and checks what
 * reaches the disk, the memory and the listeners. The fixture points the manager at a
 * machine-defaults folder of its own and removes both folders after each test, so no value carries
 * over. Tests call initialise before they expect values to be kept, then write through the manager
 * and often read the file again through a separate PListFile, which tells saved values from
 * remembered ones. Announcements arrive later on the message thread, so the tests pump messages
 * before they look at what a RecordingListener collected.
 */
#include <zuvo_utilities/zuvo_utilities.h>

#include "TemporaryHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const juce::String applicationId { "com.korvane.arvoquintel" };

// Keeps each callback as one string, "key=value" or "key=value:message", in order of arrival, so a
// whole sequence can be compared at once. Both callbacks also check that they run on the message
// thread.
struct RecordingListener : public zuvo::PreferencesManager::Listener
{
    void preferenceChanged (const juce::String& key, const juce::String& value) override
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        changed.add (key + "=" + value);
    }

    void preferenceUpdateFailed (const juce::String& key, const juce::String& value, const juce::String& message) override
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        failed.add (key + "=" + value + ":" + message);
    }

    juce::StringArray changed, failed;
};

class PreferencesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = arvo::test::TemporaryHome::get().getFolder();
        ASSERT_TRUE (appDataFolder().isAChildOf (home)) << "the application-data folder must be under the temporary HOME";
        machineDefaultsFolder = home.getChildFile ("machine-defaults");
        // The setting is static and so outlives the test; TearDown sets it back to an empty File.
        zuvo::PreferencesManager::setMachineDefaultsFolder (machineDefaultsFolder);
    }

    void TearDown() override
    {
        // Write access comes back first, because the read-only test leaves the folder locked and
        // its files could not be deleted otherwise.
        appDataFolder().setReadOnly (false, true);
        appDataFolder().deleteRecursively();
        machineDefaultsFolder.deleteRecursively();
        zuvo::PreferencesManager::setMachineDefaultsFolder ({});
    }

    juce::File appDataFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (applicationId);
    }

    juce::File preferencesFile() const { return appDataFolder().getChildFile (applicationId + ".plist"); }

    // Takes only the inside of the dictionary and wraps it in a standard plist root. The file goes
    // to <machine defaults>/<application id>/defaults.plist, and its folder must be created first,
    // as TearDown removes the whole tree.
    void writeMachineDefaults (const juce::String& dictionaryContent)
    {
        const auto file = machineDefaultsFolder.getChildFile (applicationId).getChildFile ("defaults.plist");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictionaryContent + "</dict></plist>\n");
    }

    juce::File home, machineDefaultsFolder;
};

TEST_F (PreferencesManagerTest, FileHasThePropertyListShape)
{
    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    EXPECT_EQ (manager.getFile(), preferencesFile());
    manager.setValue ("ShowTooltips", "true");
    manager.setValue ("AnalyticsUserId", "a long identifier that makes this line wrap past sixty characters");
    manager.setValue ("ShowTooltips", "false");

    // ShowTooltips was written twice yet appears once, in its first place and with its last value,
    // so a rewrite keeps the order of the keys. Lines end in CRLF, the dictionary is the root with
    // no plist element around it, and the long value stays on one line.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
        "<dict>\r\n"
        "  <key>ShowTooltips</key>\r\n"
        "  <string>false</string>\r\n"
        "  <key>AnalyticsUserId</key>\r\n"
        "  <string>a long identifier that makes this line wrap past sixty characters</string>\r\n"
        "</dict>\r\n";

    EXPECT_EQ (preferencesFile().loadFileAsString(), expected);
}

TEST_F (PreferencesManagerTest, SecondManagerReadsWhatTheFirstWrote)
{
    zuvo::PreferencesManager first, second;
    first.initialise (applicationId);
    first.setValue ("UseOpenGL", "false");

    second.initialise (applicationId);
    EXPECT_EQ (second.getValue ("UseOpenGL", "true"), "false");
    second.setBool ("guidedTourTaken", true);

    // Initialising the first manager again reads the file anew. It finds the second manager's key
    // and still its own, so the second manager's write kept the entries it did not touch.
    first.initialise (applicationId);
    EXPECT_TRUE (first.getBool ("guidedTourTaken"));
    EXPECT_FALSE (first.getBool ("UseOpenGL"));
}

TEST_F (PreferencesManagerTest, NothingHappensBeforeInitialise)
{
    zuvo::PreferencesManager manager;
    RecordingListener listener;
    manager.addListener (&listener);

    // Before initialise even the caller's default is ignored and the result is empty.
    EXPECT_EQ (manager.getValue ("ShowTooltips", "default"), "");
    manager.setValue ("ShowTooltips", "true");
    arvo::test::pumpMessages (20);

    EXPECT_TRUE (listener.changed.isEmpty());
    EXPECT_FALSE (preferencesFile().exists());
    manager.removeListener (&listener);
}

TEST_F (PreferencesManagerTest, ListenersHearChangingWritesOnTheMessageThread)
{
    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    RecordingListener listener;
    manager.addListener (&listener);
    // Added twice on purpose: a listener held twice would record each change twice and break the
    // exact list below.
    manager.addListener (&listener);

    manager.setValue ("ShowTooltips", "true");
    EXPECT_TRUE (listener.changed.isEmpty()) << "told later, not inside setValue";

    manager.setValue ("ShowTooltips", "true");
    // Of the writes that repeat "true", the plain one stays silent and the one with the extra
    // argument 1 is announced although nothing changed. With the first write that makes two
    // ShowTooltips entries.
    manager.setValue ("ShowTooltips", "true", 1);
    // The write comes from another thread and is finished before any message is pumped, so its
    // announcement must still reach the message thread, after the earlier two.
    std::thread ([&] { manager.setValue ("UseOpenGL", "false"); }).join();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.changed.size() >= 3; }));
    // Pumping on after the third entry gives an unwanted fourth one time to show up.
    arvo::test::pumpMessages (20);
    EXPECT_EQ (listener.changed, juce::StringArray ({ "ShowTooltips=true", "ShowTooltips=true", "UseOpenGL=false" }));
    manager.removeListener (&listener);
}

TEST_F (PreferencesManagerTest, OnlyExactTrueIsTrue)
{
    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);

    for (auto [text, expected] : { std::pair { "true", true }, { "True", false }, { "TRUE", false }, { "1", false }, { "", false } })
    {
        manager.setValue ("ShowTooltips", text);
        EXPECT_EQ (manager.getBool ("ShowTooltips"), expected) << text;
    }
}

TEST_F (PreferencesManagerTest, ReadsAStandardPropertyListAndReplacesAnUnreadableOne)
{
    appDataFolder().createDirectory();
    // Here the dictionary sits inside a plist element, unlike in the files the manager writes
    // itself; both shapes must load.
    preferencesFile().replaceWithText ("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>ShowTooltips</key><string>true</string></dict></plist>");

    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    EXPECT_TRUE (manager.getBool ("ShowTooltips"));

    // Three ways to be unreadable: no XML, XML with the wrong root, and an empty file. The value
    // loaded just before must vanish from memory too, not only from the disk.
    for (const char* unreadable : { "not xml at all", "<array><string>x</string></array>", "" })
    {
        preferencesFile().replaceWithText (unreadable);
        manager.initialise (applicationId);
        EXPECT_FALSE (manager.hasValue ("ShowTooltips")) << unreadable;

        zuvo::PreferencesManager::PListFile reloaded (preferencesFile().getFullPathName());
        EXPECT_TRUE (reloaded.load()) << "an empty dictionary is saved at once";
    }
}

TEST_F (PreferencesManagerTest, TypedWriteReplacesOnlyItsOwnValue)
{
    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    manager.setValue ("a", "x");
    manager.setValue ("b", "7");
    // The typed write changes the element's tag from string to integer as well as its text. "b"
    // holds a digit but was written as text, so it must stay a string.
    manager.setInt ("a", 5);

    zuvo::PreferencesManager::PListFile file (preferencesFile().getFullPathName());
    ASSERT_TRUE (file.load());
    EXPECT_EQ (file.getInt ("a"), 5);
    EXPECT_EQ (file.getValueElement ("a")->getTagName(), "integer");
    EXPECT_EQ (file.getValue ("b"), "7");
    EXPECT_EQ (file.getValueElement ("b")->getTagName(), "string");

    EXPECT_TRUE (file.setBool ("b", true));
    EXPECT_TRUE (file.getBool ("b"));
    EXPECT_EQ (file.getValueElement ("b")->getTagName(), "bool");
}

TEST_F (PreferencesManagerTest, MissingValuesComeFromTheMachineDefaultsButNeverConsent)
{
    // Covers what may be imported: string and integer elements arrive as text, the bool element
    // for guidedTourTaken does not, and neither analytics key does, although both are plain
    // strings.
    writeMachineDefaults ("<key>UseOpenGL</key><string>false</string>"
                          "<key>ShowTooltips</key><integer>7</integer>"
                          "<key>guidedTourTaken</key><bool>true</bool>"
                          "<key>AnalyticsConsentGiven</key><string>true</string>"
                          "<key>AnalyticsUserId</key><string>machine-wide</string>");

    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    RecordingListener listener;
    manager.addListener (&listener);
    // This write is announced in the usual way; pumping and clearing drop it, so whatever the
    // listener holds later could only come from an import.
    manager.setValue ("normalizeReferenceTrackTargets", "true");
    arvo::test::pumpMessages (20);
    listener.changed.clear();

    EXPECT_EQ (manager.getValue ("UseOpenGL", "true"), "false");
    EXPECT_EQ (manager.getValue ("ShowTooltips"), "7");
    EXPECT_EQ (manager.getValue ("guidedTourTaken", "unset"), "unset");
    EXPECT_FALSE (manager.hasValue ("AnalyticsConsentGiven"));
    EXPECT_EQ (manager.getValue ("AnalyticsUserId"), "");
    EXPECT_EQ (manager.getValue ("normalizeReferenceTrackTargets"), "true") << "the user's own value wins";

    zuvo::PreferencesManager::PListFile file (preferencesFile().getFullPathName());
    ASSERT_TRUE (file.load());
    // The import is saved, so the value is now in the user's own file, while the consent key must
    // not have been written there.
    EXPECT_EQ (file.getValue ("UseOpenGL"), "false") << "copied into the user's file";
    EXPECT_EQ (file.getValueElement ("AnalyticsConsentGiven"), nullptr);

    arvo::test::pumpMessages (20);
    EXPECT_TRUE (listener.changed.isEmpty()) << "an import is announced to nobody";
    manager.removeListener (&listener);
}

TEST_F (PreferencesManagerTest, ReadOnlyFolderReportsEveryFailedWriteAndKeepsTheValue)
{
    zuvo::PreferencesManager manager;
    manager.initialise (applicationId);
    manager.setValue ("ShowTooltips", "false");
    // Lets the announcement of the first, successful write pass before the listener is added, so
    // changed can be expected to stay empty.
    arvo::test::pumpMessages (20);
    RecordingListener listener;
    manager.addListener (&listener);

    ASSERT_TRUE (appDataFolder().setReadOnly (true, true));

    {
        // A privileged user such as root may write despite read-only permissions, and then no
        // write would fail. The block limits the reduced rights to the three writes.
        arvo::test::ScopedUnprivilegedFileAccess unprivileged;

        if (! unprivileged.available())
            GTEST_SKIP() << "file permissions cannot be made to bind this process";

        manager.setValue ("ShowTooltips", "true");
        manager.setValue ("UseOpenGL", "false");
        // The failed value is kept in memory, so this repeat changes nothing and is not reported
        // again: three writes give two failures.
        manager.setValue ("UseOpenGL", "false");
    }

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.failed.size() >= 2; }));
    arvo::test::pumpMessages (20);

    const juce::String message = "Failed to write / update value: Could not write to PList";
    EXPECT_EQ (listener.failed, juce::StringArray (juce::String ("ShowTooltips=true:") + message, juce::String ("UseOpenGL=false:") + message));
    EXPECT_TRUE (listener.changed.isEmpty());
    EXPECT_TRUE (manager.getBool ("ShowTooltips"));
    EXPECT_EQ (manager.getValue ("UseOpenGL"), "false");

    // A separate PListFile shows the disk alone: it still holds "false" from before the folder was
    // locked, while the manager answers "true".
    zuvo::PreferencesManager::PListFile onDisk (preferencesFile().getFullPathName());
    ASSERT_TRUE (onDisk.load());
    EXPECT_EQ (onDisk.getValue ("ShowTooltips"), "false");
    manager.removeListener (&listener);
}

TEST_F (PreferencesManagerTest, SharedInstanceIsCreatedOnce)
{
    auto* instance = zuvo::PreferencesManager::getInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (zuvo::PreferencesManager::getInstance(), instance);
}
} // namespace
