/*
 * Draws a box with the selected item's text and an arrow, and opens a ContextMenu beneath it. The
 * dropdown owns the menu but adds it to a separate parent, so the menu can extend past the
 * dropdown's own area. The global mouse handlers open and close it; the resulting visibility
 * change, like a move or resize of that parent, leads to placeMenu, which computes the menu's
 * bounds in the parent's coordinates and refreshes the outline.
 */
namespace zuvo
{
DropdownMenu::DropdownMenu (juce::Component& parent, std::unique_ptr<ContextMenu> ownedMenu)
    : menuParent (&parent), menu (std::move (ownedMenu))
{
    setInterceptsMouseClicks (true, false);
    parent.addComponentListener (this);

    if (menu != nullptr)
    {
        parent.addChildComponent (*menu);
        menu->addComponentListener (this);
    }
}

DropdownMenu::~DropdownMenu()
{
    // Unregistered before the menu is deleted, so that its deletion cannot call back into a
    // half-destroyed dropdown.
    if (menu != nullptr)
        menu->removeComponentListener (this);

    if (auto* parent = menuParent.getComponent())
        parent->removeComponentListener (this);

    menu.reset();
}

ContextMenu::Item& DropdownMenu::addItem (const juce::String& text)
{
    return menu->addItem (std::make_unique<ContextMenu::Item> (*menu, text));
}

void DropdownMenu::clearItems()
{
    if (menu != nullptr)
        menu->clearItems();
}

void DropdownMenu::setTextStartProportion (float proportion)
{
    textStartProportion = proportion;
    repaint();
}

juce::Rectangle<float> DropdownMenu::getTextArea() const
{
    const auto w = (float) getWidth();
    const auto w85 = 0.85f * w;
    const auto margin = (w - w85) / 2.0f;
    // At a width of 200 the margin is 15 and the text runs from 15 to 168, with the arrow centred
    // at 180. A start proportion of 0.2 moves the left edge to 40 and keeps the right edge at 168.
    const auto innerWidth = juce::jmax (w85 - 0.1f * w85, 0.0f);

    if (textStartProportion > 0.0f)
        return { textStartProportion * w, 0.0f, juce::jmax (margin + innerWidth - textStartProportion * w, 0.0f), (float) getHeight() };

    return { margin, 0.0f, innerWidth, (float) getHeight() };
}

bool DropdownMenu::isPartOfMenu (const juce::MouseEvent& event) const
{
    return menu != nullptr && menu->isPartOfMenu (event.eventComponent);
}

int DropdownMenu::getMenuHeight() const
{
    return menu != nullptr ? getHeight() * menu->getNumRows() : 0;
}

void DropdownMenu::paint (juce::Graphics& g)
{
    const auto area = getTextArea();
    drawBackground (g);
    drawText (g, area);
    // Has to follow drawText: it sets no colour and fills the arrow with the one left there.
    drawArrow (g, area);
}

void DropdownMenu::drawBackground (juce::Graphics& g)
{
    if (menu == nullptr)
        return;

    g.setColour (menu->findColour (ContextMenu::outlineColourId));

    if (menu->isVisible())
    {
        g.strokePath (outline.path, juce::PathStrokeType (outline.lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else if (isMouseOver())
    {
        const juce::Rectangle<float> r (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0));
        g.drawRoundedRectangle (r, outline.cornerRadius, outline.lineThickness);
    }
}

void DropdownMenu::drawText (juce::Graphics& g, juce::Rectangle<float> textArea)
{
    g.setColour (findColour (juce::Label::textColourId));
    const auto text = menu != nullptr ? menu->getSelectedItemText() : juce::String ("<unknown>");
    g.drawText (text, textArea, juce::Justification::centred, true);
}

void DropdownMenu::drawArrow (juce::Graphics& g, juce::Rectangle<float>)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto size = 0.4f * h;
    const juce::Point<float> centre (0.9f * w, 0.5f * h);
    const auto left = centre.x - size / 2.0f;
    const auto top = centre.y - size / 2.0f;

    juce::Path arrow;

    if (menu != nullptr && menu->isVisible())
        arrow.addTriangle (left, top + size, centre.x, top, left + size, top + size);
    else
        arrow.addTriangle (left, top, centre.x, top + size, left + size, top);

    g.fillPath (arrow.createPathWithRoundedCorners (0.25f * size));
}

void DropdownMenu::globalMouseDown (const juce::MouseEvent& event)
{
    if (menu == nullptr)
        return;

    const auto position = event.getEventRelativeTo (this).position;

    // A press on the dropdown is left to globalMouseUp. Hiding the menu here would make the toggle
    // there open it again.
    if (position.x >= 0.0f && position.y >= 0.0f && position.x < (float) getWidth() && position.y < (float) getHeight())
        return;

    if (! isPartOfMenu (event))
        menu->hide();
}

void DropdownMenu::globalMouseUp (const juce::MouseEvent& event)
{
    if (menu == nullptr)
        return;

    if (event.eventComponent == this)
        menu->toggle();
    else if (menu->isVisible() && ! isPartOfMenu (event))
        menu->hide();
}

void DropdownMenu::placeMenu()
{
    auto* parent = menuParent.getComponent();

    if (menu == nullptr || parent == nullptr)
        return;

    const auto r = parent->getLocalArea (this, getLocalBounds());
    const auto bottom = r.getBottom();
    const auto height = juce::jmax (0, getMenuHeight());
    const auto width = juce::jmax (0, getWidth());

    // Full height first: the rows keep the dropdown's height even if the menu is shortened below.
    menu->setContentBounds ({ r.getX(), bottom, width, height });

    // Clamped in the menu parent's own coordinates: the menu ends at least one dropdown height
    // above the parent's bottom edge, wherever the parent itself sits.
    const auto limit = parent->getHeight() - getHeight();
    // In a parent 400 high, a dropdown 30 high with its bottom at 300 and 5 rows asks for 150; the
    // limit is 370, so the menu becomes 70 high and scrolls.
    const auto menuBottom = juce::jmin (bottom + height, limit);
    menu->setBounds (r.getX(), juce::jmin (menuBottom, bottom), width, juce::jmax (0, menuBottom - bottom));

    outline.update (getLocalBounds());
}

void DropdownMenu::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Moves of the menu are ignored, as placeMenu itself causes them.
    if (&component == menuParent.getComponent())
        placeMenu();
}

void DropdownMenu::componentVisibilityChanged (juce::Component& component)
{
    if (&component != menu.get())
        return;

    // Catches up with moves of the dropdown and changed row counts since the menu was last placed;
    // the repaint then updates the arrow and the outline.
    placeMenu();
    repaint();
}
} // namespace zuvo
