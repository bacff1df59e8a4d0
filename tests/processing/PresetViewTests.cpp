// The editor's preset strip on a real processor: the menu built from the preset list, the
// selection shown, and the road through the save, overwrite and error dialogs.
#include "ControllerTestSupport.h"
#include "editor/PluginEditor.h"

namespace
{
class PresetView : public ::testing::Test
{
protected:
    PresetView()
    {
        PresetController::getPresetFolder().deleteRecursively();
        processor = std::make_unique<PluginProcessor>();
        editor.reset (processor->createEditorIfNeeded());
    }

    ~PresetView() override
    {
        editor.reset();
        processor.reset();
        PresetController::getPresetFolder().deleteRecursively();
    }

    PresetContainer& strip()
    {
        return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()).getPresetContainer();
    }

    /** The menu as text: plain rows by name, sub-menu rows as folder(row, row). */
    std::string menuRows()
    {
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

    void typeAndSubmit (const juce::String& name)
    {
        strip().getSaveButton().triggerClick();
        pumpUntilIdle();
        auto& add = strip().getAddDialog();
        add.getNameField().setText (name, false);
        add.submit();
    }

    static void pumpUntilIdle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (PresetView, TheMenuGroupsFollowingEntriesOfOneFolder)
{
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
        strip().getDropdown().updatePresetList (c.list);
        EXPECT_EQ (menuRows(), c.rows) << c.rows;
    }
}

TEST_F (PresetView, ConnectingShowsTheSelectionTheListAndTheFolderInTheTooltips)
{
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
    ASSERT_TRUE (folder.getChildFile ("Mixing").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("new preset").copyFileTo (folder.getChildFile ("Mixing/Warm")));
    processor->getProcessorMemory().requests.notify (PresetRequests::loadPresetList);

    auto* row = dynamic_cast<PresetDropdown::ItemWithSubMenu*> (strip().getDropdown().getMenu()->getItems().back().get());
    ASSERT_NE (row, nullptr) << menuRows();
    row->getSubMenu()->getItems().front()->onClick();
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
    ASSERT_TRUE (folder.getChildFile ("Loud").moveFileTo (folder.getChildFile ("Live;Loud")));
    mean.setValue (-40.0f);

    // Opening the menu lists the folder anew.
    processor->getProcessorMemory().requests.notify (PresetRequests::loadPresetList);
    const auto& items = strip().getDropdown().getMenu()->getItems();
    const auto found = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item->getText() == "Live;Loud"; });
    ASSERT_NE (found, items.end()) << menuRows();
    EXPECT_EQ (items.size(), 2u) << menuRows();
    (*found)->onClick();
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Live;Loud");
    EXPECT_EQ (processor->getProcessorMemory().requests.request (PresetRequests::getSelectedPreset), "Live;Loud");
    EXPECT_EQ (mean.get(), -20.0f);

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
    EXPECT_EQ (strip().getAddDialog().getNameField().getText(), "default");
}

TEST_F (PresetView, CancelReturnsToTheAddDialogAndATrailingAsteriskIsDropped)
{
    typeAndSubmit ("default");
    strip().getOverrideDialog().getButtons()[1]->triggerClick();
    pumpUntilIdle();
    EXPECT_FALSE (strip().getOverrideDialog().isVisible());
    EXPECT_TRUE (strip().getAddDialog().isVisible());

    typeAndSubmit ("Warm*");
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Warm");

    typeAndSubmit ("*");
    EXPECT_TRUE (strip().getErrorDialog().isVisible());
    EXPECT_EQ (strip().getErrorDialog().getNotification().message, "The preset name cannot be empty!");
}
