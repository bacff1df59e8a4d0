/*
 * Shows a list of items as rows in a scrolling viewport and opens sub-menus beside them. The owner
 * adds items, sizes the content and the menu, and calls show; resized divides the content's height
 * among the rows. A release on an item runs its onClick, then reaches the menu, which records the
 * row and hides itself with its open sub-menus. A sub-menu is owned by the menu holding its item
 * but is a child of that menu's container, so hiding and hit tests have to visit sub-menus
 * explicitly.
 */
namespace zuvo
{
namespace
{
    // JUCE keeps a component's explicitly set colours in its property set under this prefix.
    constexpr const char* colourPropertyPrefix = "jcclr_";

    void copyExplicitColours (const juce::Component& source, juce::Component& target)
    {
        const auto& properties = source.getProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            const auto name = properties.getName (i).toString();

            if (name.startsWith (colourPropertyPrefix))
            {
                // The rest of the name is the colour id in hex: "jcclr_7381001" gives 0x7381001.
                // The value is the ARGB colour held as a signed int, so opaque white comes as -1
                // and the casts turn it back into 0xffffffff.
                const auto id = name.substring (juce::String (colourPropertyPrefix).length()).getHexValue32();
                target.setColour (id, juce::Colour ((juce::uint32) (int) properties.getValueAt (i)));
            }
        }
    }
} // namespace

ContextMenu::ContextMenu() : ContextMenu (nullptr) {}

ContextMenu::ContextMenu (ContextMenu* parent)
    : parentMenu (parent)
{
    // false because content is a member: the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setVisible (true);
    addChildComponent (viewport);
    // true includes the nested items, so their mouse events reach this menu's mouseUp.
    content.addMouseListener (this, true);
}

ContextMenu::~ContextMenu()
{
    content.removeMouseListener (this);
}

int ContextMenu::getNumRows() const
{
    return (int) items.size();
}

bool ContextMenu::needsVerticalScrollBar() const
{
    return viewport.getHeight() < content.getHeight();
}

void ContextMenu::addItemInternal (std::unique_ptr<Item> item)
{
    item->setVisible (true);
    content.addAndMakeVisible (*item);
    items.push_back (std::move (item));
}

void ContextMenu::removeItem (Item* item)
{
    const auto found = std::find_if (items.begin(), items.end(), [item] (const auto& owned) { return owned.get() == item; });

    if (found != items.end())
        items.erase (found);
}

void ContextMenu::clearItems()
{
    content.removeAllChildren();
    items.clear();
}

void ContextMenu::show()
{
    updateViewport();

    if (isVisible())
        return;

    resized();
    menuAboutToShow();
    toFront (false);
    setVisible (true);
}

void ContextMenu::hide()
{
    if (! isVisible())
        return;

    menuAboutToHide();
    toBack();
    setVisible (false);

    // Sub-menus are siblings, not children, so they would stay on screen without this; each one
    // hides its own sub-menus in turn.
    for (auto& item : items)
        item->hideSubMenu();
}

void ContextMenu::toggle()
{
    if (isVisible())
        hide();
    else
        show();
}

void ContextMenu::hideAll()
{
    // The chain relies on the parent passed to the constructor; assigning a sub-menu to an item
    // does not set it.
    for (auto* menu = this; menu != nullptr; menu = menu->parentMenu)
        menu->hide();
}

ContextMenu::Item* ContextMenu::getSelectedItem() const
{
    // The index starts at 0, so the first item counts as selected before any release. It can
    // outlast removed items, and an overridden getNumRows may differ from the item count, hence
    // both limits.
    if (selectedIndex >= 0 && selectedIndex < getNumRows() && selectedIndex < (int) items.size())
        return items[(size_t) selectedIndex].get();

    return nullptr;
}

juce::String ContextMenu::getSelectedItemText() const
{
    if (auto* item = getSelectedItem())
        return item->getText();

    return "<unknown>";
}

void ContextMenu::updateViewport()
{
    viewport.setBounds (getLocalBounds());
    viewport.setScrollBarsShown (needsVerticalScrollBar(), needsHorizontalScrollBar(), false, false);

    auto thickness = juce::roundToInt ((float) getWidth() * scrollBarThicknessFactor);

    if (thickness <= 0)
        thickness = getLookAndFeel().getDefaultScrollbarWidth();

    viewport.setScrollBarThickness (thickness);
}

bool ContextMenu::isPartOfMenu (const juce::Component* component) const
{
    if (component == nullptr)
        return false;

    if (component == this || component == &viewport || viewport.isParentOf (component))
        return true;

    return std::any_of (subMenus.begin(), subMenus.end(), [component] (const auto& menu) { return menu->isPartOfMenu (component); });
}

void ContextMenu::mouseUp (const juce::MouseEvent& event)
{
    const auto rows = getNumRows();

    if (rows <= 0)
        return;

    for (int i = 0; i < rows && i < (int) items.size(); ++i)
    {
        // Only a release on the item itself matches, not on a child of it. The parent menus stay
        // open; hideAll closes those too.
        if (items[(size_t) i].get() == event.eventComponent)
        {
            selectedIndex = i;

            if (isVisible())
                hide();

            return;
        }
    }
}

void ContextMenu::visibilityChanged()
{
    if (onVisibilityChanged)
        onVisibilityChanged (isVisible());
}

juce::Rectangle<float> ContextMenu::getOutlineArea() const
{
    return { 0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0) };
}

void ContextMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId).withAlpha ((juce::uint8) 242));
    g.fillRoundedRectangle (getOutlineArea(), 2.5f);
}

void ContextMenu::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (outlineColourId));
    g.drawRoundedRectangle (getOutlineArea(), 2.5f, 1.0f);
}

void ContextMenu::resized()
{
    // Rows share the content's height once the owner has sized the content (a menu placed below a
    // dropdown or beside an item): a menu shortened to fit its container then scrolls through
    // full-height rows instead of squeezing them into the visible part.
    const auto height = content.getHeight() > 0 ? content.getHeight() : getHeight();
    // Content 120 high with 4 rows gives 30 each, even in a menu only 90 high. The division drops
    // the remainder, and the inner jmax avoids dividing by zero in an empty menu.
    const auto rowHeight = juce::jmax (0, height / juce::jmax (1, getNumRows()));

    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, (int) i * rowHeight, getWidth(), rowHeight);

    updateViewport();
}

//==============================================================================
ContextMenu::Item::Item (ContextMenu& menu, const juce::String& itemText)
    : parentMenu (&menu), text (itemText)
{
}

ContextMenu::Item::~Item()
{
    // Clears the weak references first, so a sub-menu's visibility callback finds null instead of
    // an item being destroyed.
    masterReference.clear();
}

void ContextMenu::Item::assignSubMenu (std::unique_ptr<ContextMenu> menu)
{
    auto* container = parentMenu->getParentComponent();
    jassert (container != nullptr); // the holding menu must be placed first

    subMenu = menu.get();
    parentMenu->subMenus.push_back (std::move (menu));

    // The sub-menu belongs to the holding menu and can outlive the item, hence the weak reference.
    subMenu->onVisibilityChanged = [weakItem = juce::WeakReference<Item> (this)] (bool)
    {
        if (auto* item = weakItem.get())
            item->repaint();
    };

    // A copy made once: colours set on the holding menu later do not reach the sub-menu.
    copyExplicitColours (*parentMenu, *subMenu);

    if (container != nullptr)
        container->addChildComponent (*subMenu);
}

void ContextMenu::Item::toggleSubMenu (bool show)
{
    if (subMenu == nullptr)
        return;

    if (show)
    {
        auto* container = parentMenu->getParentComponent();

        if (container == nullptr || ! isMouseOver (true))
            return;

        const auto r = container->getLocalArea (this, getLocalBounds());
        const auto x = r.getX() + r.getWidth() - 1;
        const auto y = r.getY();
        const auto width = getSubMenuWidth();
        const auto fullHeight = subMenu->getNumRows() * getHeight();

        // Set before the menu's own bounds, so that resized divides the full height and not the
        // shortened one.
        subMenu->setContentBounds ({ x, y, width, fullHeight });

        // The sub-menu stays inside its container, one item height above the container's bottom
        // edge, in the container's own coordinates.
        const auto limit = container->getHeight() - getHeight();
        const auto bottom = juce::jmin (y + fullHeight, limit);
        // With a container 300 high, items 20 high, y 200 and 5 rows, the limit is 280, so the
        // menu is 80 high and scrolls over 100. An item below the limit gives a height of 0.
        subMenu->setBounds (x, juce::jmin (bottom, y), width, juce::jmax (0, bottom - y));
        subMenu->show();
    }
    else if (! isMouseOver (true) && ! subMenu->isMouseOver (true))
    {
        // Reached only when the mouse has left both, so moving from the item into the sub-menu
        // keeps it open.
        subMenu->hide();
    }
}

void ContextMenu::Item::toggleSubMenuAfterDelay (bool show, int delayMilliseconds)
{
    AsyncInvoker::callAfterDelay (this, delayMilliseconds, [this, show] { toggleSubMenu (show); });
}

void ContextMenu::Item::hideSubMenu()
{
    if (subMenu != nullptr)
        subMenu->hide();
}

bool ContextMenu::Item::isEventInside (const juce::MouseEvent& event) const
{
    return event.eventComponent == this || isParentOf (event.eventComponent);
}

void ContextMenu::Item::mouseEnter (const juce::MouseEvent& event)
{
    if (isEventInside (event))
        mouseOverChanged (true);
}

void ContextMenu::Item::mouseExit (const juce::MouseEvent& event)
{
    if (isEventInside (event))
        mouseOverChanged (false);
}

void ContextMenu::Item::mouseUp (const juce::MouseEvent&)
{
    // Runs before the menu's mouseUp, so getSelectedIndex still gives the earlier selection inside
    // onClick.
    if (onClick && isMouseOver (true))
        onClick();
}

void ContextMenu::Item::paint (juce::Graphics& g)
{
    juce::Label label ("zuvo::ContextMenu::Item_" + text, text);
    label.setBounds (getLocalBounds());
    label.setColour (juce::Label::textColourId, isMouseOver (true) ? juce::Colour (0xffffffff) : juce::Colour (0xff808080));
    getLookAndFeel().drawLabel (g, label);
}
} // namespace zuvo
