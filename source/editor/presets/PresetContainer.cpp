/*
 * Lists the presets in a dropdown with one level of folder submenus, and opens the dialogs for
 * saving and for errors. A choice goes to the processor as a request, and the displayed name
 * changes when the processor reports its selection, not on the click. PresetContainer connects the
 * two sides: it fetches list, selection and folder on each new connection and registers handlers
 * for later updates. The menu rows are rebuilt with each list, so no pointer to a row may be kept
 * beyond that.
 */
#include "PresetContainer.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace
{
// Opaque white with each channel scaled by 5/7.
const juce::Colour rowTextColour (0xffb6b6b6);

// Font ids are known to zuvo::LookAndFeel only. Under another look-and-feel, such as JUCE's
// default before a component has a parent, the result is a default font rather than a failure.
juce::Font lookUpFontOf (const juce::Component& component, int fontId)
{
    if (auto* lookAndFeel = dynamic_cast<zuvo::LookAndFeel*> (&component.getLookAndFeel()))
        return lookAndFeel->lookUpById (fontId);
    return {};
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String (juce::CharPointer_UTF8 (text.c_str()));
}
} // namespace

//==============================================================================
PresetItem::PresetItem (zuvo::ContextMenu& menu, const juce::String& itemText, bool withTooltip)
    : zuvo::ContextMenu::Item (menu, itemText),
      tooltip (withTooltip ? itemText : juce::String())
{
}

juce::Font PresetItem::lookUpFont() const { return lookUpFontOf (*this, zuvo::LookAndFeel::smallTextFontId); }

juce::Rectangle<float> PresetItem::getTextBox() const
{
    // The width is cut to whole pixels and then centred: a row 190 wide gives a box of 161
    // starting at 14.5.
    const auto width = (float) (int) (0.85f * (float) getWidth());
    return { 0.5f * ((float) getWidth() - width), 0.0f, width, (float) getHeight() };
}

void PresetItem::paint (juce::Graphics& g)
{
    if (isMouseOver (true))
    {
        g.setColour (findColour (LookAndFeel_ArvoMeters::menuItemColourId));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.5f);
    }

    g.setColour (rowTextColour);
    g.setFont (lookUpFont());
    g.drawText (text, getTextBox(), juce::Justification::centredLeft, true);
}

//==============================================================================
PresetDropdown::ItemWithSubMenu::ItemWithSubMenu (zuvo::ContextMenu& menu, const juce::String& folder)
    : PresetItem (menu, folder, false)
{
    // Made in the constructor, because updatePresetList adds entries to the submenu right after it
    // creates the row.
    createAndAssignSubMenu (std::make_unique<zuvo::ContextMenu> (&menu));
}

int PresetDropdown::ItemWithSubMenu::getSubMenuWidth() const
{
    return juce::roundToInt (0.5f * (float) getWidth());
}

void PresetDropdown::ItemWithSubMenu::paint (juce::Graphics& g)
{
    PresetItem::paint (g);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // For a row of 200 by 40, side is 13 and the tip lies at (185, 20), with the other corners at
    // x = 172 and y = 13.5 and 26.5.
    const auto side = (float) juce::roundToInt (0.325f * h);
    const juce::Point<float> tip (0.925f * w, 0.5f * h);

    juce::Path triangle;
    triangle.addTriangle (tip.x - side, 0.5f * (h - side), tip.x, tip.y, tip.x - side, 0.5f * (h + side));
    // A submenu without rows does not count as open. The half turn goes round the middle of the
    // triangle's box, so the arrow flips to point left without moving.
    const bool open = subMenu != nullptr && subMenu->getNumRows() > 0 && subMenu->isVisible();
    if (open)
        triangle.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi,
                                                                  tip.x - 0.5f * side, tip.y));
    g.setColour (rowTextColour);
    g.fillPath (triangle.createPathWithRoundedCorners (0.25f * side));
}

//==============================================================================
PresetDropdown::PresetMainMenu::PresetMainMenu (juce::Component& topLevel)
{
    // The colours are copied from the top-level component once, at construction; paint then finds
    // them on the menu itself. An alpha of 0xf2 is 242 of 255, about 95 % opaque.
    setColour (outlineColourId, topLevel.findColour (outlineColourId));
    setColour (backgroundColourId, topLevel.findColour (LookAndFeel_ArvoMeters::menuBackgroundColourId).withAlpha ((juce::uint8) 0xf2));
}

void PresetDropdown::PresetMainMenu::resized()
{
    updateViewport();

    const auto rows = (int) items.size();
    if (rows > 0)
    {
        const auto& area = content.getLocalBounds().toFloat();
        // The extra half row is split into a quarter above and a quarter below. Four rows in a
        // height of 90 are 20 each, the first at 5 and the last ending at 85. getMenuHeight adds
        // the same half row, and the two must agree for rows to be as high as the closed dropdown.
        const auto rowShare = 1.0f / ((float) rows + 0.5f);
        for (int i = 0; i < rows; ++i)
            items[(std::size_t) i]->setBounds (juce::Rectangle<float> (0.0f, area.getHeight() * (0.25f + (float) i) * rowShare,
                                                                       area.getWidth(), area.getHeight() * rowShare)
                                                   .toNearestInt());
    }

    // Both paint methods draw from this path, so it has to follow the size.
    outline.update (getLocalBounds());
}

void PresetDropdown::PresetMainMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillPath (outline.path);
}

// Drawn after the rows, so a highlighted row cannot cover the outline.
void PresetDropdown::PresetMainMenu::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (outlineColourId));
    g.strokePath (outline.path, juce::PathStrokeType (outline.lineThickness));
}

void PresetDropdown::PresetMainMenu::mouseUp (const juce::MouseEvent& event)
{
    // A folder row stands for no preset and has no click callback, so a click on it is not passed
    // on to the base class.
    if (dynamic_cast<ItemWithSubMenu*> (event.eventComponent) != nullptr)
        return;

    zuvo::ContextMenu::mouseUp (event);
}

void PresetDropdown::PresetMainMenu::mouseEnter (const juce::MouseEvent& event)
{
    // Each folder row is told, not just the one entered: that one gets true and the others false.
    // Entering a plain preset row therefore gives false to all of them.
    for (auto& item : items)
        if (auto* row = dynamic_cast<ItemWithSubMenu*> (item.get()))
            row->toggleSubMenuAfterDelay (event.eventComponent == row, 125);
}

//==============================================================================
PresetDropdown::PresetDropdown (movra::ViewLinkBase& parent, const juce::String& viewName, juce::Component& topLevel)
    : zuvo::ViewComponentOfType<zuvo::DropdownMenu> (parent, viewName, topLevel, std::make_unique<PresetMainMenu> (topLevel))
{
}

// Only neighbouring entries share a folder row, so the order of the names decides the grouping:
// "A/x", "A/y", "B", "A/z" makes the rows A (x and y), B, and a second A (z).
void PresetDropdown::updatePresetList (const std::vector<std::string>& names)
{
    // Removes the old rows, which is why folderRow starts as null and stays local to this call.
    clearItems();
    ItemWithSubMenu* folderRow = nullptr;

    for (const auto& name : names)
    {
        const auto token = fromUtf8 (name);
        // Only the first slash separates the folder: "Bass/Deep/Sub" goes into the folder "Bass"
        // as "Deep | Sub".
        const auto separator = token.indexOfChar ('/');
        if (separator < 0)
        {
            auto& item = addItem (std::make_unique<PresetItem> (*menu, token, true));
            // The callback keeps its own copy of the full name, since the request needs the path
            // and a submenu row shows just a part of it.
            item.onClick = [this, token] { choosePreset (token); };
            // A plain entry ends the group: an entry of a folder after it opens a row of its own,
            // even when a file of the folder's name stands before it.
            folderRow = nullptr;
            continue;
        }

        const auto folder = token.substring (0, separator);
        if (folderRow == nullptr || folderRow->getText() != folder)
        {
            folderRow = &addItem (std::make_unique<ItemWithSubMenu> (*menu, folder));
            folderRow->setVisible (true);
        }

        const auto rowText = token.substring (separator + 1).replace ("/", " | ");
        auto& item = folderRow->getSubMenu()->addItem (std::make_unique<PresetItem> (*folderRow->getSubMenu(), rowText, true));
        item.onClick = [this, token]
        {
            // Unlike the callback of a plain row, this one also closes the menus: the click falls
            // in the submenu, and the main menu has to go as well.
            choosePreset (token);
            menu->hideAll();
            menu->hide();
        };
    }

    // Rows get their bounds in resized alone, and a new list need not change the menu's size, so
    // the layout is requested here.
    menu->resized();
}

void PresetDropdown::setSelectedPreset (const juce::String& name)
{
    // "Bass/Deep" shows as "Deep"; a name without a slash is shown whole.
    displayedText = name.fromLastOccurrenceOf ("/", false, false);
    setTitle (displayedText);
    repaint();
}

void PresetDropdown::choosePreset (const juce::String& name)
{
    // The link is held for the length of the request. Without a connected processor the choice has
    // no effect, and the displayed name stays.
    if (auto link = lockLinkToProcessor())
        link->getRequests().request (PresetRequests::selectPreset, name.toStdString());
}

int PresetDropdown::getMenuHeight() const
{
    // A dropdown 20 high with four rows gives 90.
    return juce::roundToInt ((float) getHeight() * ((float) menu->getNumRows() + 0.5f));
}

void PresetDropdown::drawText (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto fontHeight = lookUpFontOf (*this, zuvo::LookAndFeel::smallTextFontId).getHeight();
    const auto textArea = area.withRight ((float) getWidth() - fontHeight);
    // The underline is never thicker than the text area is high, so it stays inside a very flat
    // dropdown.
    const auto line = std::min (outline.lineThickness, textArea.getHeight());

    g.setColour (findColour (zuvo::ContextMenu::outlineColourId));
    g.fillRect (textArea.withTop (textArea.getBottom() - line));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (lookUpFontOf (*this, zuvo::LookAndFeel::smallTextFontId));
    g.drawText (displayedText, textArea, juce::Justification::centredLeft, true);
}

void PresetDropdown::drawArrow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto size = lookUpFontOf (*this, zuvo::LookAndFeel::smallTextFontId).getHeight();
    // Pointing down while the menu is closed, up while it shows.
    auto path = zuvo::createRoundedTrianglePath (size, menu->isVisible() ? 0.0f : juce::MathConstants<float>::pi, 0.2f);
    // An empty path has no meaningful centre to align.
    if (path.isEmpty())
        return;

    // The arrow is centred one and a half font heights from the right edge: at width 200 and size
    // 12 that is x = 182. Moving it by its own bounds' centre makes its initial position
    // irrelevant.
    const juce::Rectangle<float> region ((float) getWidth() - 3.0f * size, area.getY(), 3.0f * size, area.getHeight());
    path.applyTransform (juce::AffineTransform::translation (region.getCentre() - path.getBounds().getCentre()));
    g.setColour (juce::Colours::white);
    g.fillPath (path);
}

void PresetDropdown::globalMouseUp (const juce::MouseEvent& event)
{
    // Opening the menu lists the folder anew first: a preset copied into the folder meanwhile is
    // in the menu when it opens.
    if (event.eventComponent == this && menu != nullptr && ! menu->isVisible())
        if (auto link = lockLinkToProcessor())
            link->getRequests().notify (PresetRequests::loadPresetList);

    // Comes last, so the notification has gone out before the base class handles the click.
    zuvo::DropdownMenu::globalMouseUp (event);
}

//==============================================================================
PresetContainer::PresetContainer (movra::ViewLinkBase& parent, juce::Component& topLevel)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "PresetContainer"),
      topLevelView (topLevel)
{
    presetDropdown = std::make_unique<PresetDropdown> (*this, "PresetContainer::presetDropdown", topLevelView);
    addAndMakeVisible (*presetDropdown);
    createAndAssignSaveButton();
    addAndMakeVisible (*saveButton);

    // The override and add dialogs refer to each other, so one link has to be set afterwards: the
    // add dialog gets the override dialog in its constructor, and setAddDialog closes the circle.
    // The error dialog needs the add dialog and follows it. They are hidden children of the
    // top-level view, where the bounds of this small strip do not clip them.
    overridePresetDialog = std::make_unique<OverridePresetDialog> (topLevelView, *this);
    topLevelView.addChildComponent (*overridePresetDialog);
    addPresetDialog = std::make_unique<AddPresetDialog> (topLevelView, *this, *overridePresetDialog);
    overridePresetDialog->setAddDialog (*addPresetDialog);
    topLevelView.addChildComponent (*addPresetDialog);
    presetErrorDialog = std::make_unique<PresetErrorDialog> (topLevelView, *this, *addPresetDialog);
    topLevelView.addChildComponent (*presetErrorDialog);

    // Registered for each connection and removed when the link goes, so a reconnection never
    // leaves a listener behind.
    registerTrackedRequestHandler (PresetRequests::updatePresetList,
                                   [this] (const std::vector<std::string>& names) { presetDropdown->updatePresetList (names); });
    registerTrackedRequestHandler (PresetRequests::updateSelectedPreset,
                                   [this] (const std::string& name) { presetDropdown->setSelectedPreset (fromUtf8 (name)); });
    registerTrackedRequestHandler (PresetRequests::showPresetError,
                                   [this] (const std::string& text) { presetErrorDialog->showMessage (fromUtf8 (text)); });
}

PresetContainer::~PresetContainer()
{
    // Reverse order of dependence: the error dialog refers to the add dialog, and that one to the
    // override dialog. The top-level view is merely their parent component; this class owns them,
    // and a JUCE component leaves its parent when it is deleted.
    presetErrorDialog.reset();
    addPresetDialog.reset();
    overridePresetDialog.reset();
    presetDropdown.reset();
    saveButton.reset();
}

void PresetContainer::createAndAssignSaveButton()
{
    if (saveButton != nullptr)
        return;

    saveButton = std::make_unique<juce::TextButton> ("save");
    saveButton->setButtonText ("save");
    saveButton->getProperties().set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    saveButton->setWantsKeyboardFocus (false);
    // The dialog is looked up at the click, so the button can be created before it, as the
    // constructor does.
    saveButton->onClick = [this] { addPresetDialog->showWithText ("new preset"); };
}

void PresetContainer::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    // List and selection are fetched here because the registered handlers react only to messages
    // sent to them. The folder is asked for again too, so both tooltips name the one of the
    // processor now connected.
    auto& requests = link.getRequests();
    presetDropdown->updatePresetList (requests.request (PresetRequests::getPresetList));
    presetDropdown->setSelectedPreset (fromUtf8 (requests.request (PresetRequests::getSelectedPreset)));

    const auto folder = fromUtf8 (requests.request (PresetRequests::getPresetFolder));
    saveButton->setTooltip ("Save the current settings as a preset. Saved preset files can be found under\n" + folder);
    presetDropdown->setTooltip ("Load a saved preset. Preset files can be found under\n" + folder);
}

void PresetContainer::resized()
{
    // The dropdown takes 81 % of the width and the button 16 %, with 0.5 % between them and 2.5 %
    // free at the right.
    presetDropdown->setBounds (getLocalBounds().getProportion (juce::Rectangle<float> (0.0f, 0.0f, 0.81f, 1.0f)));
    saveButton->setBounds (getLocalBounds().getProportion (juce::Rectangle<float> (0.815f, 0.0f, 0.16f, 1.0f)));
}
