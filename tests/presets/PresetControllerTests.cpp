/*
 * Runs the preset controller against real files in its preset folder. Tests go through the request
 * interface as a user interface would: they save, select and list by name, and PresetNotifications
 * records what is sent back. Files may be placed in the folder before build(), which creates the
 * processor, or afterwards, followed by rescan(). A parameter is often changed between saving and
 * selecting, so that its return to the saved value proves that the file was read. The later tests
 * cover the limits of the folder scan, failed reads and writes, and the selection stored within a
 * state.
 */
#include "ControllerTestSupport.h"

#include "../zuvo_utilities/TemporaryHome.h"
#include "presets/PresetFolderScan.h"

#include <movra_state/movra_state.h>

#include <fcntl.h>
#include <unistd.h>

using arvo::test::ProcessorFixture;

namespace
{
/** Every notification the preset controller sends, in order, as "name:argument". */
struct PresetNotifications
{
    explicit PresetNotifications (movra::Requests& r) : requests (r)
    {
        // The callbacks hold this object's address, so it must stay where it is until its
        // destructor has unregistered them. The names they capture refer to the static array and
        // remain valid.
        for (auto name : names)
            requests.registerListener (name, "PresetNotifications", [this, name] (const movra::Value& v)
                                       { log.push_back (std::string (name) + ":" + text (v)); });
    }

    ~PresetNotifications()
    {
        for (auto name : names)
            requests.unregisterListener (name, "PresetNotifications");
    }

    // Hands over what was recorded and leaves the log empty, so each call covers the time since
    // the one before.
    std::vector<std::string> take() { return std::exchange (log, {}); }

    /** A text as it is; the list of names joined with "|", which no test name holds. */
    static std::string text (const movra::Value& value)
    {
        // The list notification carries a vector of names, the other two a text. The names default
        // and Bright become "default|Bright"; a value of any third type makes std::get throw.
        if (const auto* names = std::get_if<std::vector<std::string>> (&value))
        {
            std::string joined;
            for (const auto& name : *names)
                joined += (joined.empty() ? "" : "|") + name;
            return joined;
        }
        return std::get<std::string> (value);
    }

    static constexpr std::string_view names[] { "update_preset_list", "update_selected_preset", "show_preset_error" };
    movra::Requests& requests;
    std::vector<std::string> log;
};

/** A processor over an empty preset folder (or one prepared by the test before it is built). */
class Presets : public ::testing::Test
{
protected:
    // Clears the folder here and not in build(), so that a test can put files into it before the
    // processor exists.
    Presets() { folder.deleteRecursively(); }
    ~Presets() override { folder.deleteRecursively(); }

    // The listener needs the processor's requests and so comes second; notifications sent while
    // the processor is constructed are not recorded.
    void build()
    {
        p = std::make_unique<ProcessorFixture>();
        notifications = std::make_unique<PresetNotifications> (p->memory().requests);
    }

    void TearDown() override
    {
        // The listener unregisters from requests that the processor owns, so it has to go first.
        notifications.reset();
        p.reset();
    }

    bool save (const std::string& name) { return p->memory().requests.request (PresetRequests::savePreset, name); }
    bool select (const std::string& name) { return p->memory().requests.request (PresetRequests::selectPreset, name); }
    std::string selected() { return p->memory().requests.request (PresetRequests::getSelectedPreset); }

    juce::StringArray list()
    {
        juce::StringArray names;
        for (const auto& name : p->memory().requests.request (PresetRequests::getPresetList))
            names.add (juce::String::fromUTF8 (name.c_str()));
        // The sort is case-sensitive, which puts capitals before small letters and "~" after both:
        // "Bright", "default", "~root". The order of the controller's own list is visible only in
        // its notification.
        names.sort (false);
        return names;
    }

    void rescan() { p->memory().requests.notify (PresetRequests::loadPresetList); }

    const juce::File folder = PresetController::getPresetFolder();
    std::unique_ptr<ProcessorFixture> p;
    std::unique_ptr<PresetNotifications> notifications;
};

std::string repeated (const char* utf8, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += utf8;
    return text;
}

/** What a path holds, to tell whether a save touched it: its kind and size and, for a folder, the
    names of the entries that a save would have added beside or inside it. */
std::string describe (const juce::File& file)
{
    std::string text = file.isDirectory() ? "folder" : file.existsAsFile() ? "file of " + std::to_string (file.getSize()) : "nothing";
    // Looks one level deep for hidden entries that begin with the file's name, as a temporary file
    // of a save would.
    for (const auto& child : file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "." + file.getFileName() + "*"))
        text += "; beside: " + child.getFileName().toStdString();
    for (const auto& child : file.findChildFiles (juce::File::findFilesAndDirectories, false, "*_temp*"))
        text += "; inside: " + child.getFileName().toStdString();
    return text;
}

juce::String loadError (const juce::File& file)
{
    return "show_preset_error:Preset could not be loaded: " + file.getFullPathName()
         + "\nPlease check the permissions of the folder.";
}
} // namespace

TEST_F (Presets, ANewInstanceListsOnlyDefaultAndTheFolderRequestNamesTheFolder)
{
    build();
    EXPECT_TRUE (folder.isDirectory());
    // The folder was deleted before build(), so both the folder and its default preset come from
    // starting the processor.
    EXPECT_EQ (list(), juce::StringArray ("default"));
    EXPECT_EQ (selected(), "default");
    EXPECT_EQ (p->memory().requests.request (PresetRequests::getPresetFolder), folder.getFullPathName().toStdString());
    EXPECT_TRUE (folder.getFullPathName().endsWith ("/korvane/arvoQuintel/Presets"));
}

TEST_F (Presets, SavingSendsTheListThenTheSelectionAndOverwritingKeepsTheEntry)
{
    build();
    p->link().setValue ("hose_target_mean", -20.0f);
    ASSERT_TRUE (save ("Bright"));
    // The list is sent before the selection, so a listener already knows the entry that the
    // selection names.
    EXPECT_EQ (notifications->take(), (std::vector<std::string> { "update_preset_list:default|Bright",
                                                                  "update_selected_preset:Bright" }));

    p->link().setValue ("hose_target_mean", -30.0f);
    ASSERT_TRUE (save ("Bright"));
    EXPECT_EQ (notifications->take(), (std::vector<std::string> { "update_preset_list:default|Bright",
                                                                  "update_selected_preset:Bright" }));

    // The overwritten file holds the new state and no temporary file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    // Without the flag hidden files count too. Two are default and Bright, so a hidden temporary
    // file would make it three.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    // Goes by way of the default preset and its -48, so the value afterwards must come from the
    // file. It is -30, from the second save, and no longer -20.
    ASSERT_TRUE (select ("default"));
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -48.0f);
    ASSERT_TRUE (select ("Bright"));
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -30.0f);
}

TEST_F (Presets, NamesThatAreNotOneVisibleFileNameAreRefusedWithTheirText)
{
    build();
    // Pairs each refused name with the text the user sees. The rules have an order: "../escape"
    // also holds a slash but is reported for its leading period. The name of 129 letters would fit
    // the file system and fails the limit of 128 characters.
    const struct
    {
        std::string name;
        const char* error;
    } cases[] = {
        { "default", "You cannot overwrite the default preset!" },
        { "", "The preset name cannot be empty!" },
        { ".hidden", "You cannot save presets starting with period!" },
        { "..", "You cannot save presets starting with period!" },
        { "../escape", "You cannot save presets starting with period!" },
        { "a/b", "The preset name contains invalid characters!" },
        { "a\\b", "The preset name contains invalid characters!" },
        { "semi;colon", "The preset name contains invalid characters!" },
        { "line\nbreak", "The preset name contains invalid characters!" },
        { "tab\tname", "The preset name contains invalid characters!" },
        { std::string (129, 'x'), "The preset name contains invalid characters!" },
        { "/etc/passwd", "The preset name contains invalid characters!" },
        { "~/escape", "The preset name contains invalid characters!" },
        { "C:\\escape", "The preset name contains invalid characters!" },
        { "not \xff UTF-8", "The preset name contains invalid characters!" },
        // The file system counts bytes, and a save writes a hidden temporary file of the name
        // and 14 bytes more first: 85 CJK characters are 255 bytes, 64 emoji 256.
        { repeated ("\u97f3", 85), "The preset name contains invalid characters!" },
        { repeated ("\U0001F3B5", 64), "The preset name contains invalid characters!" },
        { repeated ("\u97f3", 80) + "xy", "The preset name contains invalid characters!" },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (save (c.name)) << c.name;
        // A refusal sends exactly one error and neither a list nor a selection.
        EXPECT_EQ (notifications->take(), std::vector<std::string> { std::string ("show_preset_error:") + c.error }) << c.name;
    }

    EXPECT_EQ (list(), juce::StringArray ("default"));
    // A name such as "../escape" would have put its file here if it had been used as a path.
    EXPECT_EQ (folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing written beside the folder";

    EXPECT_TRUE (save ("Default")) << "only the exact text default is reserved";
    EXPECT_TRUE (save (std::string (128, 'x')));
    // 80 characters of three bytes and one letter are 241 bytes, and 14 more give 255, the most
    // that a file name may have here. The refused name in the table has one letter more and would
    // need 256.
    const auto longest = repeated ("\u97f3", 80) + "x";
    ASSERT_EQ (longest.size(), 241u);
    EXPECT_TRUE (save (longest)) << "241 bytes and the temporary file's 14 fit";
    EXPECT_TRUE (folder.getChildFile (juce::String::fromUTF8 (longest.c_str())).existsAsFile());
}

TEST_F (Presets, NamesThatLookLikeHomeFoldersAreFilesInsideTheFolder)
{
    build();
    const std::vector<std::string> names { "~", "~root", "~nobody", "~daemon", "~~" };
    for (const auto& name : names)
    {
        // Where JUCE's getChildFile would have put the file: a home folder, or a path in its parent.
        const auto elsewhere = folder.getChildFile (juce::String::fromUTF8 (name.c_str()));
        // Records the state of the other place before saving. It may exist already, as a home
        // folder does, so the test compares it with itself and not with nothing.
        const auto before = describe (elsewhere);

        p->link().setValue ("hose_target_mean", -21.0f);
        ASSERT_TRUE (save (name)) << name;
        EXPECT_EQ (notifications->take().back(), "update_selected_preset:" + name);
        // The path is joined as text, since getChildFile would treat the leading "~" as a home
        // folder.
        EXPECT_TRUE (juce::File (folder.getFullPathName() + "/" + juce::String::fromUTF8 (name.c_str())).existsAsFile()) << name;
        EXPECT_EQ (describe (elsewhere), before) << name << " changed " << elsewhere.getFullPathName();

        // Reads the folder anew, so the name is listed because its file was found and not because
        // the save had entered it.
        rescan();
        EXPECT_TRUE (list().contains (juce::String::fromUTF8 (name.c_str()))) << name;
        // Moves the value away from the saved -21, so that selecting has something to bring back.
        p->link().setValue ("hose_target_mean", -40.0f);
        ASSERT_TRUE (select (name)) << name;
        EXPECT_EQ (p->value<float> ("hose_target_mean"), -21.0f) << name;
    }
    // Five names and default make six. Hidden files are included, so a leftover temporary file
    // would show.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), (int) names.size() + 1) << "default and these, no temporary file";
}

TEST_F (Presets, FilesThatLookLikeHomeFoldersAreListedAndReadFromTheFolder)
{
    build();
    p->link().setValue ("hose_target_mean", -27.0f);
    ASSERT_TRUE (save ("Source"));
    // One valid preset serves as the source of the copies. They reach the folder without the
    // controller, which learns of them through the rescan.
    const auto source = folder.getChildFile ("Source");
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    for (const auto name : { "~root", "~nobody", "Mixing/~" })
        ASSERT_TRUE (source.copyFileTo (juce::File (folder.getFullPathName() + "/" + name))) << name;
    p->link().setValue ("hose_target_mean", -40.0f);

    rescan();
    EXPECT_EQ (list(), juce::StringArray ({ "Mixing/~", "Source", "default", "~nobody", "~root" }));
    for (const auto name : { "~root", "~nobody", "Mixing/~" })
    {
        // Puts the default value back before each name, so the -27 cannot be left over from the
        // preset selected before.
        ASSERT_TRUE (select ("default"));
        ASSERT_TRUE (select (name)) << name;
        EXPECT_EQ (p->value<float> ("hose_target_mean"), -27.0f) << name;
        EXPECT_EQ (notifications->take().back(), std::string ("update_selected_preset:") + name);
    }
}

TEST_F (Presets, TheScanListsSubFoldersAndSkipsHiddenFilesAndFolders)
{
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    ASSERT_TRUE (folder.getChildFile (".cache").createDirectory());
    // This file has an ordinary name inside a hidden folder: it may be left out only because its
    // folder is not entered.
    ASSERT_TRUE (folder.getChildFile (".cache/Inside").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile (".dotfile").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Mixing/.hidden").replaceWithText ("x"));
    build();
    p->link().setValue ("hose_target_mean", -25.0f);
    ASSERT_TRUE (save ("Bright"));
    // A real preset is copied into the sub-folder, so the entry can be loaded as well as listed.
    ASSERT_TRUE (folder.getChildFile ("Bright").copyFileTo (folder.getChildFile ("Mixing/Bright")));

    rescan();
    EXPECT_EQ (list(), juce::StringArray ({ "Bright", "Mixing/Bright", "default" }));

    ASSERT_TRUE (select ("default"));
    ASSERT_TRUE (select ("Mixing/Bright"));
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -25.0f);
    EXPECT_EQ (selected(), "Mixing/Bright");
}

// A file copied in by hand may carry a name whose bytes are not UTF-8 (Latin-1, from another
// system). It cannot be a preset of the list, but it must not take the scan down with it: a copy
// of such a name as UTF-8 without its length writes past its buffer (AddressSanitizer shows it).
TEST_F (Presets, FilesWhoseNamesAreNotUtf8AreLeftOutOfTheList)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    const auto base = folder.getFullPathName().toStdString();
    // Three ways not to be UTF-8: a lead byte without the bytes that must follow, a continuation
    // byte alone, and an overlong form of the zero character. The first literal is split because
    // the hex escape would otherwise take the "b" as one more digit.
    const std::vector<std::string> strays { base + "/Live\xe0" "b", base + "/Mixing/\x80", base + "/Overlong \xc0\x80" };
    for (const auto& path : strays)
    {
        // Uses the system call because the raw bytes must reach the file system as they are,
        // without passing through a JUCE string.
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0) << path;
        ::close (fd);
    }
    build();
    ASSERT_TRUE (save ("Bright"));
    rescan();
    // The strays are missing, and the valid entries beside them are still found.
    EXPECT_EQ (list().joinIntoString ("|"), "Bright|default");

    // JUCE's own listing, which the fixture's clean-up uses, must not meet them either.
    for (const auto& path : strays)
        EXPECT_EQ (::unlink (path.c_str()), 0) << path;
}

TEST_F (Presets, PresetsRemovedOutsideVanishAndANewPresetOverwritesNoEntry)
{
    build();
    ASSERT_TRUE (save ("A"));
    ASSERT_TRUE (save ("B"));
    ASSERT_TRUE (save ("C"));
    // Removes files behind the controller's back; its list still names them until the rescan.
    ASSERT_TRUE (folder.getChildFile ("A").deleteFile());
    ASSERT_TRUE (folder.getChildFile ("B").deleteFile());

    rescan();
    EXPECT_EQ (list(), juce::StringArray ({ "C", "default" }));
    // Added after two entries have gone, D must get a place of its own and not take that of C,
    // which is still listed.
    ASSERT_TRUE (save ("D"));
    EXPECT_EQ (list(), juce::StringArray ({ "C", "D", "default" }));
    EXPECT_FALSE (select ("A"));
}

TEST_F (Presets, ASymbolicLinkCycleEndsTheScanWithEveryPresetOnce)
{
    ASSERT_TRUE (folder.getChildFile ("Loop").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Loop/Piano").replaceWithText ("x"));
    // The link inside Loop points back to the preset folder, so a scan that simply followed it
    // would go through Loop/Back/Loop/Back without end.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Loop/Back"), true));
    build();
    const auto names = list();
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("Loop/Piano")), 1);
    EXPECT_TRUE (names.contains ("default"));
}

namespace
{
/** A folder of the test's own outside the preset folder, removed with the test. */
struct ScratchFolder
{
    // The member below has been initialised by now with a name that did not exist, so the deletion
    // in the destructor removes nothing that was there before.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("arvo-preset-tree", {}, false);
};

// Counts the slashes: "Top" is at level 0 and "Mixing/Bright" at level 1.
int folderLevels (const juce::String& name)
{
    return name.retainCharacters ("/").length();
}
} // namespace

// The scan enters at most so many folder levels and looks at most at so many entries, nearer
// levels first: a deep chain of folders, each with a file, and a wide folder.
TEST (PresetFolderScan, EntersAtMostTheDepthAndLooksAtMostAtTheEntriesItIsGiven)
{
    const ScratchFolder scratch;
    auto level = scratch.folder;
    // Builds D1/D2 and so on down to D6, with a file f in each; create() also makes the folders
    // above the file.
    for (int depth = 1; depth <= 6; ++depth)
    {
        level = level.getChildFile ("D" + juce::String (depth));
        ASSERT_TRUE (level.getChildFile ("f").create());
    }
    ASSERT_TRUE (scratch.folder.getChildFile ("Top").create());

    auto deep = PresetFolderScan::scan (scratch.folder, 3, 1000);
    // The names are sorted because the order of entries within a folder depends on the file
    // system.
    std::sort (deep.names.begin(), deep.names.end());
    EXPECT_EQ (deep.names, (std::vector<juce::String> { "D1/D2/D3/f", "D1/D2/f", "D1/f", "Top" }));
    // D4 is seen as an entry of D3 but not entered, so something was left out and the result says
    // so.
    EXPECT_TRUE (deep.cut);
    EXPECT_EQ (deep.entriesSeen, 2 + 2 + 2 + 2) << "the root and three levels, each a file and a folder";

    const auto whole = PresetFolderScan::scan (scratch.folder, 6, 1000);
    // Six files named f and Top make seven. Depth 6 reaches the last folder, which has no further
    // one, so nothing is cut.
    EXPECT_EQ (whole.names.size(), 7u);
    EXPECT_FALSE (whole.cut);

    const auto wide = scratch.folder.getChildFile ("D1/Wide");
    // With these the tree holds 114 entries, well over the 40 allowed below, and the depth no
    // longer decides where the scan stops.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (wide.getChildFile ("w" + juce::String (i)).create());
    const auto bounded = PresetFolderScan::scan (scratch.folder, 6, 40);
    EXPECT_EQ (bounded.entriesSeen, 40);
    EXPECT_TRUE (bounded.cut);
    // The root's two entries and D1's three (f, D2, Wide) come first.
    EXPECT_NE (std::find (bounded.names.begin(), bounded.names.end(), "Top"), bounded.names.end());
    EXPECT_NE (std::find (bounded.names.begin(), bounded.names.end(), "D1/f"), bounded.names.end());
    // Folders count as entries but give no name, so there can be fewer names than entries.
    EXPECT_LE (bounded.names.size(), 40u);
}

// A link in the preset folder to a tree larger than the scan's bound (as a link to /usr): the
// list stays within the bound and the user's own presets near the top are in it.
TEST_F (Presets, ALinkToALargeTreeIsFollowedWithinTheScansBound)
{
    const ScratchFolder scratch;
    const auto huge = scratch.folder.getChildFile ("Huge");
    ASSERT_TRUE (huge.createDirectory());
    // One folder alone exceeds the default bound by 100 entries, so the scan has to stop on their
    // number.
    for (int i = 0; i < PresetFolderScan::defaultMaxEntries + 100; ++i)
        ASSERT_TRUE (huge.getChildFile (juce::String (i)).create());
    auto level = scratch.folder;
    // The second branch goes four folders deeper than the default depth, to test that bound in the
    // same scan.
    for (int depth = 0; depth < PresetFolderScan::defaultMaxDepth + 4; ++depth)
    {
        level = level.getChildFile ("Deep");
        ASSERT_TRUE (level.getChildFile ("p").create());
    }
    ASSERT_TRUE (folder.createDirectory());
    // The preset folder holds just a link; both large branches are reached through it.
    ASSERT_TRUE (scratch.folder.createSymbolicLink (folder.getChildFile ("Elsewhere"), true));
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    build();
    p->link().setValue ("hose_target_mean", -25.0f);
    ASSERT_TRUE (save ("Bright"));
    ASSERT_TRUE (folder.getChildFile ("Bright").copyFileTo (folder.getChildFile ("Mixing/Bright")));
    rescan();

    const auto names = list();
    EXPECT_TRUE (names.contains ("default"));
    EXPECT_TRUE (names.contains ("Mixing/Bright"));
    EXPECT_LE (names.size(), PresetFolderScan::defaultMaxEntries);
    EXPECT_GT (names.size(), 100) << "the linked tree is followed";
    // The link counts as a folder level too, as its name is part of the path of what lies behind
    // it.
    for (const auto& name : names)
        EXPECT_LE (folderLevels (name), PresetFolderScan::defaultMaxDepth) << name;

    p->link().setValue ("hose_target_mean", -40.0f);
    ASSERT_TRUE (select ("Mixing/Bright"));
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -25.0f);
}

TEST_F (Presets, EmptyCorruptAndUnreadableFilesAreRefusedAndChangeNothing)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Empty").create());
    // The fixed seed gives the same noise in every run.
    juce::Random random (17);
    juce::MemoryBlock noise (512);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    ASSERT_TRUE (folder.getChildFile ("Noise").replaceWithData (noise.getData(), noise.getSize()));
    ASSERT_TRUE (folder.getChildFile ("Text").replaceWithText ("not a preset"));
    // The files are already in place, so the first scan lists them and selecting reaches the point
    // where the content is read.
    build();
    p->link().setValue ("hose_target_mean", -33.0f);
    notifications->take();

    // The same file is tried twice: the second attempt must give the same single error, so the
    // first has left nothing behind that changes the outcome.
    for (const auto name : { "Empty", "Empty" })
    {
        EXPECT_FALSE (select (name));
        EXPECT_EQ (notifications->take(), (std::vector<std::string> { loadError (folder.getChildFile (name)).toStdString() }));
    }

    // These files can be read but their content is no preset, which has a text of its own. The
    // empty file above gets the one for a failed read.
    for (const auto name : { "Noise", "Text" })
    {
        EXPECT_FALSE (select (name)) << name;
        const auto sent = notifications->take();
        ASSERT_EQ (sent.size(), 1u) << name;
        EXPECT_EQ (sent[0], ("show_preset_error:Preset could not be loaded: " + folder.getChildFile (name).getFullPathName()
                             + "\nThe file is not a preset of this plug-in.").toStdString());
    }

    // Neither the selection nor the parameter may move after four failed attempts.
    EXPECT_EQ (selected(), "default");
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -33.0f);
}

// A folder of the name (with a preset inside) stands where the file would go: the name cannot be
// a preset's, as any other name that cannot be a file. A folder the user may not write to gets
// the permissions text.
TEST_F (Presets, ANameOfAFolderIsInvalidAndAFailedWriteReportsTheSaveError)
{
    build();
    ASSERT_TRUE (folder.getChildFile ("Taken").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Taken/Inside").replaceWithText ("x"));
    // Makes the file inside the folder a listed entry, "Taken/Inside", while "Taken" itself is not
    // one.
    rescan();
    notifications->take();

    EXPECT_FALSE (save ("Taken"));
    EXPECT_EQ (notifications->take(), std::vector<std::string> { "show_preset_error:The preset name contains invalid characters!" });
    EXPECT_TRUE (folder.getChildFile ("Taken").isDirectory());
    EXPECT_EQ (list(), juce::StringArray ({ "Taken/Inside", "default" }));
    EXPECT_EQ (selected(), "default");
    // Default is the one file. The count includes hidden files, so a temporary file from the
    // failed save would show.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    notifications->take();
    ASSERT_TRUE (folder.setReadOnly (true));
    {
        // Permission bits do not hold back a process with root's rights, so the write is tried
        // under this guard. Where the guard is not available the test fails, since the refusal
        // would prove nothing.
        const arvo::test::ScopedUnprivilegedFileAccess unprivileged;
        ASSERT_TRUE (unprivileged.available());
        EXPECT_FALSE (save ("Fine"));
    }
    // Made writable again at once, because the fixture has to delete the folder afterwards.
    ASSERT_TRUE (folder.setReadOnly (false));
    EXPECT_EQ (notifications->take(),
               (std::vector<std::string> { ("show_preset_error:Preset could not be saved: " + folder.getChildFile ("Fine").getFullPathName()
                                            + "\nPlease check the permissions of the folder.").toStdString() }));
    // The name of the failed save must not have entered the list.
    EXPECT_EQ (list(), juce::StringArray ({ "Taken/Inside", "default" }));
}

TEST_F (Presets, AChoiceOfTheUserAlwaysAppliesThePreset)
{
    build();
    p->link().setValue ("hose_target_mean", -20.0f);
    ASSERT_TRUE (save ("Bright"));
    notifications->take();

    // Bright is already selected after the save and only the parameter has moved. Selecting it
    // again must load the file and may not stop because the selection is unchanged.
    p->link().setValue ("hose_target_mean", -10.0f);
    ASSERT_TRUE (select ("Bright"));
    EXPECT_EQ (p->value<float> ("hose_target_mean"), -20.0f);
    EXPECT_EQ (notifications->take(), std::vector<std::string> { "update_selected_preset:Bright" });
}

// A preset file is a state like the host's and carries the selection of the moment it was saved;
// applying the preset ignores it: the preset chosen is the selection.
TEST_F (Presets, APresetsOwnSelectionIsIgnoredAndARestoredSelectionWithoutEntryReadsAsDefault)
{
    build();
    ASSERT_EQ (selected(), "default");
    ASSERT_TRUE (save ("Bright"));
    ASSERT_EQ (list(), juce::StringArray ({ "Bright", "default" }));

    juce::MemoryBlock file;
    ASSERT_TRUE (folder.getChildFile ("Bright").loadFileAsData (file));
    // The file is read with the same format as a plug-in state; the result is null if it cannot be
    // understood.
    auto state = movra::PluginStateFormat::read (file.getData(), (int) file.getSize(), PluginProcessor::productName);
    ASSERT_NE (state, nullptr);
    // The selection is kept as an index in the controller's own node of the processor state, and
    // not as a name.
    const auto carried = movra::StateTree (*state->mutable_processor_state())
                             .getOrCreateChild (std::string (PresetController::controllerName))
                             .readAttribute (PresetController::selectedPresetIndexId.toString());
    // A missing attribute would read as void and also convert to 0, so the type is checked before
    // the number.
    ASSERT_TRUE (carried.isInt()) << "the preset carries the selection";
    EXPECT_EQ ((int) carried, 0) << "saved while default was selected";

    // Leaves Bright and returns to it. If the 0 carried in the file were applied, the selection
    // would end at default.
    ASSERT_TRUE (select ("default"));
    ASSERT_TRUE (select ("Bright"));
    EXPECT_EQ (selected(), "Bright");
    EXPECT_EQ (notifications->take().back(), "update_selected_preset:Bright");

    juce::NamedValueSet attributes;
    // There are two entries, so 40 points at none. Restoring it is no error and falls back to
    // default.
    attributes.set (PresetController::selectedPresetIndexId, 40);
    p->main().getPresetController().restoreStateAttributes (attributes);
    EXPECT_EQ (selected(), "default");

    // A value of the wrong type ends in the same fallback and must not throw.
    attributes.set (PresetController::selectedPresetIndexId, "not a number");
    p->main().getPresetController().restoreStateAttributes (attributes);
    EXPECT_EQ (selected(), "default");
}
