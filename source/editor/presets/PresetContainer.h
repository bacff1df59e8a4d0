#pragma once

#include "PresetDialogs.h"

/** One row of the preset menu: a text, and when the mouse is over it, a highlight. */
class PresetItem : public zuvo::ContextMenu::Item
{
public:
    PresetItem (zuvo::ContextMenu& menu, const juce::String& text, bool withTooltip);

    void paint (juce::Graphics&) override;

    const juce::String& getTooltip() const noexcept { return tooltip; }

protected:
    juce::Rectangle<float> getTextBox() const;
    juce::Font lookUpFont() const;

    juce::String tooltip;
};

/** The preset strip's dropdown: the selected preset's name, and a menu of every preset with one
    sub-menu row per first-level sub-folder. */
class PresetDropdown : public zuvo::ViewComponentOfType<zuvo::DropdownMenu>,
                       public juce::SettableTooltipClient
{
public:
    class PresetMainMenu;
    class ItemWithSubMenu;

    PresetDropdown (movra::ViewLinkBase& parent, const juce::String& viewName, juce::Component& topLevel);

    /** Rebuilds the menu from the list of names (sub-folders joined with "/"). */
    void updatePresetList (const std::vector<std::string>& names);

    /** Shows the name without its folders. */
    void setSelectedPreset (const juce::String& name);

    /** Asks the processor to select the preset; its answer comes as a notification. */
    void choosePreset (const juce::String& name);

    const juce::String& getDisplayedText() const noexcept { return displayedText; }

    int getMenuHeight() const override;
    void drawText (juce::Graphics&, juce::Rectangle<float> textArea) override;
    void drawArrow (juce::Graphics&, juce::Rectangle<float> textArea) override;
    void globalMouseUp (const juce::MouseEvent&) override;

private:
    juce::String displayedText;
};

class PresetDropdown::PresetMainMenu : public zuvo::ContextMenu
{
public:
    explicit PresetMainMenu (juce::Component& topLevel);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    zuvo::MenuOutline outline { 1, {}, 1.0f, 2.5f };
};

class PresetDropdown::ItemWithSubMenu : public PresetItem
{
public:
    ItemWithSubMenu (zuvo::ContextMenu& menu, const juce::String& folder);

    int getSubMenuWidth() const override;
    void paint (juce::Graphics&) override;
};

/** The editor's preset strip: the dropdown, the "save" button and the three preset dialogs,
    which live on the editor's top-level component so that they cover the whole editor. */
class PresetContainer : public zuvo::ViewComponentOfType<juce::Component>
{
public:
    PresetContainer (movra::ViewLinkBase& parent, juce::Component& topLevelView);
    ~PresetContainer() override;

    void connectedToNewProcessor (movra::LinkToProcessor& link) override;
    void resized() override;

    PresetDropdown& getDropdown() noexcept { return *presetDropdown; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    AddPresetDialog& getAddDialog() noexcept { return *addPresetDialog; }
    OverridePresetDialog& getOverrideDialog() noexcept { return *overridePresetDialog; }
    PresetErrorDialog& getErrorDialog() noexcept { return *presetErrorDialog; }

private:
    void createAndAssignSaveButton();

    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<PresetDropdown> presetDropdown;
    juce::Component& topLevelView;
    std::unique_ptr<OverridePresetDialog> overridePresetDialog;
    std::unique_ptr<AddPresetDialog> addPresetDialog;
    std::unique_ptr<PresetErrorDialog> presetErrorDialog;
};
