#pragma once

namespace zuvo
{
/** The in-house pop-up menu: an ordinary child component of some container, shown over its
    siblings and hidden again, that stacks items in rows of equal height inside a viewport. Items
    may open sub-menus beside themselves; a release on an item selects it and hides the menu with
    all its open sub-menus. Message thread only. */
class ContextMenu : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x7381001,
        outlineColourId    = 0x7381002
    };

    class Item;

    ContextMenu();
    explicit ContextMenu (ContextMenu* parentMenu);
    ~ContextMenu() override;

    virtual int getNumRows() const;
    virtual void menuAboutToShow() {}
    virtual void menuAboutToHide() {}
    virtual bool needsVerticalScrollBar() const;
    virtual bool needsHorizontalScrollBar() const { return false; }

    /** Adds an item of any class derived from Item; the menu owns it. */
    template <typename ItemType>
    ItemType& addItem (std::unique_ptr<ItemType> item)
    {
        auto& added = *item;
        addItemInternal (std::move (item));
        return added;
    }

    /** Deletes the item; one that is not in this menu is ignored. */
    void removeItem (Item* item);
    void clearItems();

    void show();
    void hide();
    void toggle();

    /** Hides this menu and every menu above it. */
    void hideAll();

    Item* getSelectedItem() const;
    juce::String getSelectedItemText() const;
    int getSelectedIndex() const noexcept { return selectedIndex; }

    void setScrollBarThicknessFactor (float factor) { scrollBarThicknessFactor = factor; }
    /** Sizes the scrolled content (the rows share its height) and lays the rows out again. */
    void setContentBounds (juce::Rectangle<int> bounds) { content.setBounds (bounds); resized(); }
    void updateViewport();

    /** True for the menu, its viewport, anything inside the viewport, and likewise for every
        sub-menu below this one. */
    bool isPartOfMenu (const juce::Component* component) const;

    const std::vector<std::unique_ptr<Item>>& getItems() const noexcept { return items; }
    const std::vector<std::unique_ptr<ContextMenu>>& getSubMenus() const noexcept { return subMenus; }
    ContextMenu* getParentMenu() const noexcept { return parentMenu; }
    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** Called from visibilityChanged with the new visibility. */
    std::function<void (bool)> onVisibilityChanged;

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

protected:
    std::vector<std::unique_ptr<Item>> items;
    juce::Component content;
    juce::Viewport viewport;
    float scrollBarThicknessFactor = 0.025f;
    int selectedIndex = 0;
    std::vector<std::unique_ptr<ContextMenu>> subMenus;
    ContextMenu* parentMenu = nullptr;

private:
    friend class Item;

    void addItemInternal (std::unique_ptr<Item>);
    juce::Rectangle<float> getOutlineArea() const;

    JUCE_DECLARE_NON_COPYABLE (ContextMenu)
};

/** The base of every menu entry. Its sub-menu, when it has one, is owned by the menu that holds
    the item and is a sibling of that menu. */
class ContextMenu::Item : public juce::Component
{
public:
    Item (ContextMenu& menu, const juce::String& text);
    ~Item() override;

    /** Called when the item is released on while the mouse is still over it. */
    std::function<void()> onClick;

    /** Opens the sub-menu beside the item (only while the mouse is over the item) or closes it
        (unless the mouse is over the item or the sub-menu). */
    virtual void toggleSubMenu (bool show);
    virtual int getSubMenuWidth() const { return getWidth(); }
    virtual void mouseOverChanged (bool isOver) { repaint(); }

    /** Hands the menu to the holding menu, which owns it, and makes it this item's sub-menu. The
        holding menu must already have a parent component. */
    template <typename MenuType>
    MenuType& createAndAssignSubMenu (std::unique_ptr<MenuType> menu)
    {
        auto& created = *menu;
        assignSubMenu (std::move (menu));
        return created;
    }

    /** toggleSubMenu after the delay; dropped when the item is deleted meanwhile. */
    void toggleSubMenuAfterDelay (bool show, int delayMilliseconds);

    void hideSubMenu();
    ContextMenu* getSubMenu() const noexcept { return subMenu; }
    const juce::String& getText() const noexcept { return text; }
    ContextMenu& getParentMenu() const noexcept { return *parentMenu; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    ContextMenu* parentMenu;
    ContextMenu* subMenu = nullptr;
    juce::String text;

private:
    void assignSubMenu (std::unique_ptr<ContextMenu>);
    bool isEventInside (const juce::MouseEvent&) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Item)
    JUCE_DECLARE_NON_COPYABLE (Item)
};
} // namespace zuvo
