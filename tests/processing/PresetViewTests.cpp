// The editor's preset strip on a real processor: the menu built from the preset list, the
// selection shown, and the road through the save, overwrite and error dialogs.
#include "ControllerTestSupport.h"
#include "editor/PluginEditor.h"

#include "../zuvo_utilities/TemporaryHome.h"

#include <map>

namespace
{
/** The text a dialog's body draws, read back from the glyphs of the layout its paint draws: each
    glyph is looked up by its run's font among the characters of the expected text and printable
    ASCII. Whitespace is left out on both sides: a layout places no glyph for spaces and line
    breaks between words. */
struct DrawnBody
{
    // Both texts are free of whitespace, so they can be compared directly.
    std::string drawn, expected;
};

std::string withoutWhitespace (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n").toStdString();
}

DrawnBody drawnBody (zuvo::ModalNotificationDialog& dialog, const juce::String& expected)
{
    const auto& layout = dialog.getMessageArea().getBody().layout;
    // The characters of the expected text come first. The rest of printable ASCII, '!' to '~', is
    // added so that a wrong text can be read in the failure message too.
    juce::String candidates = expected;
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        candidates += juce::String::charToString (c);

    juce::String drawn;
    for (const auto& line : layout)
        for (const auto* run : line.runs)
        {
            // Glyph numbers belong to one font, so the table is built anew for each run.
            std::map<int, juce::juce_wchar> characterOfGlyph;
            for (auto c : candidates)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                run->font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
                // Only a character that yields exactly one glyph can be traced back from it. If
                // two characters share a glyph, emplace keeps the first, which favours the
                // expected text.
                if (glyphs.size() == 1)
                    characterOfGlyph.emplace (glyphs[0], c);
            }
            for (const auto& glyph : run->glyphs)
            {
                const auto found = characterOfGlyph.find (glyph.glyphCode);
                // A glyph without a known character becomes its number in angle brackets, so it
                // shows up in the comparison instead of vanishing.
                drawn += found != characterOfGlyph.end() ? juce::String::charToString (found->second) : "<" + juce::String (glyph.glyphCode) + ">";
            }
        }

    return { withoutWhitespace (drawn), withoutWhitespace (expected) };
}

class PresetView : public ::testing::Test
{
protected:
    PresetView()
    {
        // Removed before the processor is built, so presets left by an earlier run cannot appear
        // in the first list.
        PresetController::getPresetFolder().deleteRecursively();
        processor = std::make_unique<PluginProcessor>();
        editor.reset (processor->createEditorIfNeeded());
    }

    ~PresetView() override
    {
        // The editor goes first because a JUCE editor refers to its processor and reports to it
        // while being destroyed. The folder is removed last, when neither of them is left to use
        // it.
        editor.reset();
        processor.reset();
        PresetController::getPresetFolder().deleteRecursively();
    }

    PresetContainer& strip()
    {
        // The host is given a wrapper, and the plug-in's own editor sits inside it. Casting to
        // references makes a wrong type throw instead of yielding a null pointer.
        return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()).getPresetContainer();
    }

    /** The menu as text: plain rows by name, sub-menu rows as folder(row, row). */
    std::string menuRows()
    {
        // Rows are joined by a space and sub-menu rows by a comma. A name with a space therefore
        // reads like two rows: "default new preset" stands for the rows "default" and "new
        // preset".
        juce::StringArray rows;
        for (const auto& item : strip().getDropdown().getMenu()->getItems())
        {
            if (auto* folder = dynamic_cast<PresetDropdown::ItemWithSubMenu*> (item.get()))
            {
                juce::StringArray inside;
                for (const auto& subItem : folder->getSubMenu()->getItems())
                    inside.add (subItem->getText());
                rows.add (folder->getText() + "(" + inside.joinIntoString (",") + ")");
            }
            else
            {
                rows.add (item->getText());
            }
        }
        return rows.joinIntoString (" ").toStdString();
    }

    // Goes through the save dialog as a user would. triggerClick only posts the click, so the loop
    // has to run before the name field is filled. submit is called directly, and the tests check
    // its outcome without pumping again.
    void typeAndSubmit (const juce::String& name)
    {
        strip().getSaveButton().triggerClick();
        pumpUntilIdle();
        auto& add = strip().getAddDialog();
        add.getNameField().setText (name, false);
        add.submit();
    }

    // Runs the message loop for a fixed 20 ms, during which posted clicks are delivered.
    static void pumpUntilIdle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (PresetView, TheMenuGroupsFollowingEntriesOfOneFolder)
{
    // Only neighbours with the same folder share a sub-menu, so A/x, B/y, A/z gives A twice and
    // the order of the list is kept. Only the first slash opens a sub-menu: in Mixing/Deep/Bright
    // the rest becomes the single row "Deep | Bright".
    const struct
    {
        std::vector<std::string> list;
        std::string rows;
    } cases[] = {
        { {}, "" },
        { { "default", "Mixing/Bright", "Mixing/Warm", "Live" }, "default Mixing(Bright,Warm) Live" },
        { { "A/x", "B/y", "A/z" }, "A(x) B(y) A(z)" },
        { { "Mixing/Deep/Bright" }, "Mixing(Deep | Bright)" },
        // A file named like the folder after it: the folder still gets its own row.
        { { "Mixing", "Mixing/Bright" }, "Mixing Mixing(Bright)" },
        { { "a", "", "b" }, "a  b" },
        // Any character of a file name stays in its row.
        { { "Live;Loud", "Mixing/Live;Loud" }, "Live;Loud Mixing(Live;Loud)" },
    };

    for (const auto& c : cases)
    {
        // The list is handed straight to the dropdown, so no files are needed. Each call must
        // replace the rows of the case before.
        strip().getDropdown().updatePresetList (c.list);
        EXPECT_EQ (menuRows(), c.rows) << c.rows;
    }
}

TEST_F (PresetView, ConnectingShowsTheSelectionTheListAndTheFolderInTheTooltips)
{
    // Nothing has been clicked or pumped yet: creating the editor is enough to fill the strip, and
    // "default" is listed although the folder was deleted beforehand.
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "default");
    EXPECT_EQ (menuRows(), "default");
    const auto folder = PresetController::getPresetFolder().getFullPathName();
    EXPECT_EQ (strip().getSaveButton().getTooltip(),
               "Save the current settings as a preset. Saved preset files can be found under\n" + folder);
    EXPECT_EQ (strip().getDropdown().getTooltip(), "Load a saved preset. Preset files can be found under\n" + folder);
}

TEST_F (PresetView, SavingANewNameSelectsItAndAChosenSubFolderPresetShowsItsOwnName)
{
    typeAndSubmit ("new preset");
    EXPECT_FALSE (strip().getAddDialog().isVisible());
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "new preset");
    EXPECT_EQ (menuRows(), "default new preset");

    const auto folder = PresetController::getPresetFolder();
    // The preset is placed in the sub-folder on disk, because the save dialog refuses a name with
    // a slash.
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("new preset").copyFileTo (folder.getChildFile ("Mixing/Warm")));
    processor->getProcessorMemory().requests.notify (PresetRequests::loadPresetList);

    // The folder's row is expected last. A plain row there makes the cast return null, and the
    // assertion then prints the menu.
    auto* row = dynamic_cast<PresetDropdown::ItemWithSubMenu*> (strip().getDropdown().getMenu()->getItems().back().get());
    ASSERT_NE (row, nullptr) << menuRows();
    row->getSubMenu()->getItems().front()->onClick();
    // The strip shows the bare name while the selection keeps the path, which tells presets of the
    // same name in different folders apart.
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Warm");
    EXPECT_EQ (processor->getProcessorMemory().requests.request (PresetRequests::getSelectedPreset), "Mixing/Warm");
}

// A preset copied by hand under a name with ";": listed as one row, chosen, applied; the save
// dialog knows it as an existing preset.
TEST_F (PresetView, APresetFileWithASemicolonInItsNameIsListedChosenAndApplied)
{
    auto& mean = processor->getParameterInstances().hose_target_mean;
    mean.setValue (-20.0f);
    typeAndSubmit ("Loud");
    const auto folder = PresetController::getPresetFolder();
    // Renamed on disk because the dialog refuses a new name with a semicolon.
    ASSERT_TRUE (folder.getChildFile ("Loud").moveFileTo (folder.getChildFile ("Live;Loud")));
    // Moved away from the saved -20, so that finding -20 at the end proves the file was loaded.
    mean.setValue (-40.0f);

    // Opening the menu lists the folder anew.
    processor->getProcessorMemory().requests.notify (PresetRequests::loadPresetList);
    const auto& items = strip().getDropdown().getMenu()->getItems();
    const auto found = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item->getText() == "Live;Loud"; });
    ASSERT_NE (found, items.end()) << menuRows();
    // "default" and the renamed file make two rows; splitting the name at the semicolon would make
    // three.
    EXPECT_EQ (items.size(), 2u) << menuRows();
    (*found)->onClick();
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Live;Loud");
    EXPECT_EQ (processor->getProcessorMemory().requests.request (PresetRequests::getSelectedPreset), "Live;Loud");
    EXPECT_EQ (mean.get(), -20.0f);

    // An existing name leads to the overwrite question even with a semicolon in it, whereas a new
    // name of that kind gets the invalid name error.
    typeAndSubmit ("Live;Loud");
    EXPECT_TRUE (strip().getOverrideDialog().isVisible());
    EXPECT_EQ (strip().getOverrideDialog().getPresetName(), "Live;Loud");
}

TEST_F (PresetView, AnExistingNameAsksFirstAndARefusalLeadsBackToTheTypedName)
{
    typeAndSubmit ("default");
    auto& overwrite = strip().getOverrideDialog();
    ASSERT_TRUE (overwrite.isVisible());
    EXPECT_EQ (overwrite.getPresetName(), "default");
    EXPECT_EQ (overwrite.getNotification().message, "Preset 'default' already exists.\nDo you want to overwrite?");

    // Button 0 confirms the overwrite and button 1 cancels it. The refusal for "default" comes
    // only after the confirmation, so both dialogs take part.
    overwrite.getButtons()[0]->triggerClick();
    pumpUntilIdle();
    auto& error = strip().getErrorDialog();
    ASSERT_TRUE (error.isVisible());
    EXPECT_FALSE (overwrite.isVisible());
    EXPECT_EQ (error.getNotification().message, "You cannot overwrite the default preset!");

    error.getButtons()[0]->triggerClick();
    pumpUntilIdle();
    EXPECT_FALSE (error.isVisible());
    EXPECT_TRUE (strip().getAddDialog().isVisible());
    // The typed name has to survive the way through both dialogs, so the user can correct it.
    EXPECT_EQ (strip().getAddDialog().getNameField().getText(), "default");
}

TEST_F (PresetView, CancelReturnsToTheAddDialogAndATrailingAsteriskIsDropped)
{
    typeAndSubmit ("default");
    strip().getOverrideDialog().getButtons()[1]->triggerClick();
    pumpUntilIdle();
    EXPECT_FALSE (strip().getOverrideDialog().isVisible());
    EXPECT_TRUE (strip().getAddDialog().isVisible());

    // The asterisk is removed before the name is used, so this saves "Warm". The lone asterisk
    // below leaves nothing and is refused as an empty name.
    typeAndSubmit ("Warm*");
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Warm");

    typeAndSubmit ("*");
    EXPECT_TRUE (strip().getErrorDialog().isVisible());
    EXPECT_EQ (strip().getErrorDialog().getNotification().message, "The preset name cannot be empty!");
}

// What the dialogs draw, not only what they store: each showing lays the new text out.
TEST_F (PresetView, TheOverwriteDialogDrawsTheNameOfEachShowing)
{
    // Saves a second preset, so that there are two existing names with different texts to ask
    // about.
    typeAndSubmit ("Mix A");
    ASSERT_FALSE (strip().getOverrideDialog().isVisible());

    // The name changes at each showing and returns to the first one, so a layout kept from the
    // previous showing would draw the wrong name.
    for (const auto* name : { "default", "Mix A", "default" })
    {
        typeAndSubmit (name);
        auto& overwrite = strip().getOverrideDialog();
        ASSERT_TRUE (overwrite.isVisible()) << name;
        const auto body = drawnBody (overwrite, "Preset '" + juce::String (name) + "' already exists.\nDo you want to overwrite?");
        EXPECT_EQ (body.drawn, body.expected) << name;
        overwrite.getButtons()[1]->triggerClick();
        pumpUntilIdle();
    }
}

TEST_F (PresetView, TheErrorDialogDrawsTheTextOfEachRefusedSave)
{
    const auto folder = PresetController::getPresetFolder();
    // A directory that already has the typed name: no preset file can take its place, and the name
    // is refused as invalid.
    ASSERT_TRUE (folder.getChildFile ("Taken").createDirectory());
    const auto invalid = juce::String (PresetController::invalidNameText);

    const struct
    {
        const char* typed;
        juce::String error;
        bool overwrite = false;    // an existing name: the refusal comes after "overwrite"
        bool unwritable = false;   // the folder refuses the write
    } cases[] = {
        { "default", "You cannot overwrite the default preset!", true },
        { "*", "The preset name cannot be empty!" },
        { "", "The preset name cannot be empty!" },
        { ".hidden", "You cannot save presets starting with period!" },
        { "a/b", invalid },
        { "semi;colon", invalid },
        { "tab\tname", invalid },
        { "Taken", invalid },
        { "Fine", "Preset could not be saved: " + folder.getChildFile ("Fine").getFullPathName() + "\nPlease check the permissions of the folder.",
          false, true },
    };

    for (const auto& c : cases)
    {
        if (c.unwritable)
        {
            ASSERT_TRUE (folder.setReadOnly (true));
            // Root may write to a read-only folder, so the save is made while this object is
            // alive. It ends with the block, before the folder is made writable again.
            const arvo::test::ScopedUnprivilegedFileAccess unprivileged;
            ASSERT_TRUE (unprivileged.available());
            typeAndSubmit (c.typed);
        }
        else
        {
            typeAndSubmit (c.typed);
        }
        if (c.overwrite)
        {
            ASSERT_TRUE (strip().getOverrideDialog().isVisible()) << c.typed;
            // This click is only posted; the overwrite and its refusal happen in the pumping
            // below.
            strip().getOverrideDialog().getButtons()[0]->triggerClick();
        }
        // Needed after the read-only case so that the fixture can delete the folder; for the other
        // cases it changes nothing.
        ASSERT_TRUE (folder.setReadOnly (false));
        pumpUntilIdle();

        auto& error = strip().getErrorDialog();
        ASSERT_TRUE (error.isVisible()) << c.typed;
        // Checks the stored message first and then the drawn one, so a failure shows whether the
        // text or its layout is wrong.
        EXPECT_EQ (error.getNotification().message, c.error.toStdString()) << c.typed;
        const auto body = drawnBody (error, c.error);
        EXPECT_EQ (body.drawn, body.expected) << c.typed;
        error.getButtons()[0]->triggerClick();
        pumpUntilIdle();
    }
}

TEST_F (PresetView, AnUnreadablePresetFileShowsTheLoadErrorInTheErrorDialog)
{
    const auto file = PresetController::getPresetFolder().getChildFile ("Empty");
    // An empty file is listed like any preset, since listing does not depend on its content; the
    // error appears only when it is chosen.
    ASSERT_TRUE (file.create());
    processor->getProcessorMemory().requests.notify (PresetRequests::loadPresetList);

    const auto& items = strip().getDropdown().getMenu()->getItems();
    const auto found = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item->getText() == "Empty"; });
    ASSERT_NE (found, items.end()) << menuRows();
    (*found)->onClick();
    pumpUntilIdle();

    auto& error = strip().getErrorDialog();
    ASSERT_TRUE (error.isVisible());
    const auto body = drawnBody (error, "Preset could not be loaded: " + file.getFullPathName() + "\nPlease check the permissions of the folder.");
    EXPECT_EQ (body.drawn, body.expected);
    // A failed load must leave the former selection on display.
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "default");
}
