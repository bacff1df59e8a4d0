/*
 * Steps through a combo box's items by clicks. Two child buttons split the box into halves and
 * report their presses to the box itself, which tells them apart by the event's component, walks
 * the ids from the selected one until isSelectable accepts one, and selects it. Listeners hear of
 * the change asynchronously, after the press has been handled.
 */
namespace zuvo
{
ToggleComboBox::ToggleComboBox()
    : juce::ComboBox (juce::String())
{
    leftButton = std::make_unique<juce::ImageButton> ("left button");
    rightButton = std::make_unique<juce::ImageButton> ("right button");

    for (auto* button : { leftButton.get(), rightButton.get() })
    {
        addAndMakeVisible (*button);
        // The buttons cover the box, so without this listener their presses would not reach
        // mouseDown.
        button->addMouseListener (this, false);
        button->setAlwaysOnTop (true);
    }

    setScrollWheelEnabled (false);
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffaaaaaa));
}

void ToggleComboBox::setFontHeightProportion (float proportion)
{
    fontHeightProportion = proportion;
    repaint();
}

void ToggleComboBox::setBackgroundColour (juce::Colour colour)
{
    setColour (juce::ComboBox::backgroundColourId, colour);
    repaint();
}

void ToggleComboBox::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        juce::ComboBox::resized(); // lets the look-and-feel place the text label

    const auto half = juce::roundToInt ((float) getWidth() * 0.5f);

    if (leftButton != nullptr)
    {
        leftButton->setBounds (0, 0, half, getHeight());
        rightButton->setBounds (half, 0, half, getHeight());
    }
}

// Searches submenus too; an id that no item carries counts as not selectable.
bool ToggleComboBox::isSelectable (int itemId) const
{
    for (juce::PopupMenu::MenuItemIterator iterator (*getRootMenu(), true); iterator.next();)
    {
        const auto& item = iterator.getItem();

        if (item.itemID == itemId && ! item.isSeparator && item.subMenu == nullptr)
            return item.isEnabled;
    }

    return false;
}

void ToggleComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto count = getNumItems();
    const auto current = getSelectedId();
    auto id = current;
    const auto fromLeft = event.eventComponent == leftButton.get();
    const auto fromRight = event.eventComponent == rightButton.get();

    if (count > 0 && fromLeft && showArrows)
    {
        // One full cycle at most; without an enabled item the selection stays.
        id = current;
        auto found = false;

        // With three items, 2 disabled and 3 selected, the ids tried are 2, then 1, which is
        // taken. From 1, or with nothing selected (0), the walk wraps to 3.
        for (int step = 0; step <= count && ! found; ++step)
        {
            id = id >= 0 ? id - 1 : count;
            if (id < 1)
                id = count;
            found = isSelectable (id);
        }

        if (! found)
            id = current;
    }
    else if (count > 0 && (fromRight || ! showArrows))
    {
        id = current;
        auto found = false;

        // With the arrows hidden, a press on either half lands here. From id 3 of 3 the next try
        // is 1.
        for (int step = 0; step <= count && ! found; ++step)
        {
            ++id;
            if (id > count)
                id = 1;
            found = isSelectable (id);
        }

        if (! found)
            id = current;
    }

    setSelectedId (id, juce::sendNotificationAsync);
}
} // namespace zuvo
