#pragma once

namespace zuvo
{
/** The closed face of a pop-up selector: shows the selected entry's text and an arrow, and opens
    its menu directly below itself. The menu is a child of a separate, larger component (the menu
    parent) so that it can overlap everything below the dropdown; a press anywhere outside the
    dropdown and its menu closes it. Message thread only. */
class DropdownMenu : public juce::Component,
                     public GlobalMouseListener,
                     public juce::ComponentListener
{
public:
    /** The menu is added, hidden, to menuParent; a null menu adds nothing. */
    DropdownMenu (juce::Component& menuParent, std::unique_ptr<ContextMenu> menu);
    ~DropdownMenu() override;

    ContextMenu::Item& addItem (const juce::String& text);

    template <typename ItemType>
    ItemType& addItem (std::unique_ptr<ItemType> item) { return menu->addItem (std::move (item)); }

    void clearItems();

    void setTextStartProportion (float proportion);
    void setTitle (const juce::String& newTitle) { title = newTitle; }
    const juce::String& getTitle() const noexcept { return title; }

    juce::Rectangle<float> getTextArea() const;
    bool isPartOfMenu (const juce::MouseEvent&) const;

    ContextMenu* getMenu() const noexcept { return menu.get(); }
    juce::Component* getMenuParent() const noexcept { return menuParent.getComponent(); }
    const MenuOutline& getOutline() const noexcept { return outline; }

    virtual int getMenuHeight() const;
    virtual void drawBackground (juce::Graphics&);
    virtual void drawText (juce::Graphics&, juce::Rectangle<float> textArea);
    virtual void drawArrow (juce::Graphics&, juce::Rectangle<float> textArea);

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }
    void paint (juce::Graphics&) override;

    void globalMouseDown (const juce::MouseEvent&) override;
    void globalMouseUp (const juce::MouseEvent&) override;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;

protected:
    MenuOutline outline { 3, {}, 1.0f, 2.5f };
    juce::String title;
    float textStartProportion = -1.0f;
    // A safe pointer: the menu parent may go first when an editor tears down its panels.
    juce::Component::SafePointer<juce::Component> menuParent;
    std::unique_ptr<ContextMenu> menu;

private:
    void placeMenu();
};
} // namespace zuvo
