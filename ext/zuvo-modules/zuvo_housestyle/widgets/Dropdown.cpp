/*
 * Shows the current choice in a label or a supplied component and opens a popup menu of custom
 * items on a click. Item ids start at 1 and parameter indices at 0, so id = index + 1 wherever the
 * two meet. A choice from the menu runs the item's action, then updates the selection and last the
 * bound parameter; a parameter change takes the opposite way and stops once the ids agree. The
 * menu owns the items, while the map beside it only points at them and has to be emptied together
 * with it.
 */
namespace zuvo
{
// The true passed to the base lets a mouse click choose the item and close the menu. The label
// ignores the mouse so that the click reaches the item.
Dropdown::Item::Item (int id, const juce::String& text, bool selectsWhenChosen, std::function<void()> itemAction)
    : juce::PopupMenu::CustomComponent (true), itemId (id), selects (selectsWhenChosen), action (std::move (itemAction))
{
    label.setText (text, juce::dontSendNotification);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void Dropdown::Item::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The dropdown sizes its items to its own size; until then, something a menu can show.
    idealWidth = getWidth() > 0 ? getWidth() : 100;
    idealHeight = getHeight() > 0 ? getHeight() : 20;
}

void Dropdown::Item::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (findColour (juce::PopupMenu::highlightedBackgroundColourId));
}

void Dropdown::Item::resized()
{
    label.setBounds (getLocalBounds().reduced (juce::roundToInt (0.01f * (float) getWidth()), 0));
    label.setFont (label.getFont().withHeight (0.78f * (float) getHeight()));
}

//==============================================================================
Dropdown::Dropdown (juce::Component* display)
    : displayComponent (display), popupMenu (std::make_unique<juce::PopupMenu>())
{
    auto& shown = displayComponent != nullptr ? *displayComponent : static_cast<juce::Component&> (label);
    addAndMakeVisible (shown);
    shown.setInterceptsMouseClicks (false, false);
    // The dropdown takes clicks itself and its children get none, so a click anywhere on it opens
    // the menu.
    setInterceptsMouseClicks (true, false);
}

Dropdown::~Dropdown()
{
    // The tree is held by pointer and used here, so it must outlive the dropdown.
    if (parameters != nullptr && getBoundParameter() != nullptr)
        parameters->removeParameterListener (parameterID, this);

    popupMenu.reset();
}

juce::RangedAudioParameter* Dropdown::getBoundParameter() const
{
    return parameters != nullptr ? parameters->getParameter (parameterID) : nullptr;
}

void Dropdown::attachToParameter (const juce::String& id, juce::AudioProcessorValueTreeState& tree)
{
    parameterID = id;
    parameters = &tree;
    parameters->addParameterListener (parameterID, this);

    if (auto* parameter = getBoundParameter())
    {
        // The parameter holds a normalised value; converting it gives the plain index. Index 2
        // selects id 3.
        const auto value = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
        parameterChangedAsync (parameterID, value);
        selectedId = juce::roundToInt (value) + 1;
        setSelectedId (selectedId);
    }
}

void Dropdown::addItem (std::unique_ptr<Item> item)
{
    if (item == nullptr)
        return;

    // Id and text are read before the item is moved into the menu. The map keeps a plain pointer
    // for later lookups, and a second item with the same id takes over its entry.
    const auto id = item->getItemId();
    const auto text = item->getText();
    items[id] = item.get();
    popupMenu->addCustomItem (id, std::move (item), nullptr, text);
}

void Dropdown::addSeparator() { popupMenu->addSeparator(); }

// Drops the pointers along with their owner. The selected id and the shown text stay as they were.
void Dropdown::clear()
{
    items.clear();
    popupMenu->clear();
}

// Listeners are told first, on the calling thread, even if the id is unchanged or has no item. An
// id of 0 or less goes no further, so the label keeps its text and onChange is not called.
void Dropdown::setSelectedId (int id, juce::NotificationType)
{
    selectedId = id;

    listeners.callChecked (WeakBailOutChecker<juce::Component> (this),
                           [this, id] (Listener& l) { l.dropdownSelectionChanged (id, this); });

    if (id <= 0)
        return;

    // The label belongs to the message thread; a change raised elsewhere reaches it there.
    auto update = [weak = juce::Component::SafePointer<Dropdown> (this), id]
    {
        auto* self = weak.getComponent();

        if (self == nullptr)
            return;

        // Looked up when the update runs, not when it is posted, so it sees the items of that
        // moment; an id without an item shows the unknown text.
        const auto found = self->items.find (id);
        self->setText (found != self->items.end() ? found->second->getText() : self->unknownText);

        if (self->onChange)
            self->onChange (id);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        juce::MessageManager::callAsync (update);
}

void Dropdown::setText (const juce::String& text)
{
    label.setText (text, juce::sendNotification);
    repaint();
}

void Dropdown::setParameterToIndex (int index)
{
    if (auto* parameter = getBoundParameter())
    {
        // The gesture marks the write as one user action for the host. The host gets a normalised
        // value: on a linear range of 0 to 4, index 2 becomes 0.5.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        parameter->endChangeGesture();
    }
}

void Dropdown::setParameterIndex (int index) { setParameterToIndex (index); }

void Dropdown::parameterChangedAsync (const juce::String& changedID, float newValue)
{
    if (changedID != parameterID)
        return;

    parameterValue = juce::roundToInt (newValue);

    if (onParameterValueChanged)
        onParameterValueChanged (parameterValue);

    // Breaks the circle: after a choice from the menu the selected id already matches when the
    // parameter's change arrives here.
    if (parameterValue + 1 != selectedId)
        setSelectedId (parameterValue + 1);
}

void Dropdown::mouseDown (const juce::MouseEvent& e)
{
    // Leaves clicks with Ctrl and Alt alone, which includes the Shift+Ctrl+Alt click that
    // LiveGroupConstrainer listens for.
    if (e.mods.isCtrlDown() && e.mods.isAltDown())
        return;

    // One popup at a time; the flag falls again in handlePopupResult.
    if (! isEnabled() || popupOpen)
        return;

    showPopup();
}

void Dropdown::showPopup()
{
    // A menu that is empty or holds only separators offers no choice and is not opened.
    bool anyItem = false;

    for (juce::PopupMenu::MenuItemIterator it (*popupMenu); it.next();)
        anyItem = anyItem || ! it.getItem().isSeparator;

    if (! anyItem)
        return;

    popupOpen = true;

    // getLookAndFeel is the first one set on this dropdown or an ancestor, else the default.
    popupMenu->setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (localAreaToGlobal (getLocalBounds()))
                             .withItemThatMustBeVisible (1)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (0);

    // The result arrives later, when the dropdown may be gone; the weak pointer then drops it.
    popupMenu->showMenuAsync (options, [weak = juce::Component::SafePointer<Dropdown> (this)] (int result)
    {
        if (auto* self = weak.getComponent())
            self->handlePopupResult (result);
    });

    if (onPopupShown)
        onPopupShown();

    repaint();
}

// Runs after a choice and also when the menu is dismissed, which gives 0. The open flag is cleared
// before any callback, so a callback may open the popup again.
void Dropdown::handlePopupResult (int result)
{
    juce::PopupMenu::dismissAllActiveMenus();
    popupOpen = false;
    repaint();

    // The items live on between showings and would otherwise appear highlighted the next time.
    for (auto& [id, item] : items)
    {
        item->setHighlighted (false);
        item->repaint();
    }

    if (onPopupClosed)
        onPopupClosed();

    // Choosing the current item again does nothing; its action is not run either.
    if (result == 0 || result == selectedId)
        return;

    // Looked up only after onPopupClosed, which may have changed the items.
    const auto found = items.find (result);

    if (found == items.end())
        return;

    // Copy what is needed: the action may clear the menu and with it the item.
    const auto action = found->second->getAction();
    const auto selects = found->second->selectsWhenChosen();

    if (action)
        action();

    // An item that does not select only runs its action and leaves label and parameter alone.
    if (selects)
    {
        // The selection goes first, so that the parameter's echo finds it up to date. Choosing id
        // 3 writes index 2, which comes back as id 3 and ends there.
        setSelectedId (result);
        setParameterToIndex (result - 1);
    }
}

void Dropdown::addListener (Listener* listener) { listeners.add (listener, true); }
void Dropdown::removeListener (Listener* listener) { listeners.remove (listener); }

void Dropdown::paint (juce::Graphics& g)
{
    // A supplied component draws itself, so nothing is painted beneath it.
    if (displayComponent != nullptr)
        return;

    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr)
        return;

    g.fillAll (findColour (backgroundColourId));
    methods->drawDropdown (g, getWidth(), getHeight(), *this);
    label.setColour (juce::Label::textColourId, findColour (textColourId));
}

void Dropdown::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (displayComponent != nullptr)
    {
        displayComponent->setBounds (getLocalBounds());
    }
    else
    {
        // Centres the label at 78 percent of the height: a dropdown 100 high gets a label at y 11
        // that is 78 high.
        label.setBounds (juce::roundToInt (0.01f * w), juce::roundToInt (h / 2.0f - 0.78f * h / 2.0f),
                         juce::roundToInt (w - 0.01f * w), juce::roundToInt (0.78f * h));
        label.setFont (label.getFont().withHeight ((float) label.getHeight()));
    }

    // Items report this size to the menu as their ideal size, so its rows match the dropdown. An
    // item added later keeps the fallback size until the next layout.
    for (auto& [id, item] : items)
        item->setBounds (0, 0, getWidth(), getHeight());
}
} // namespace zuvo
