/*
 * Offers the values of an int parameter as menu rows and shows the current value's text as the
 * title. Connecting to a processor builds the rows from the parameter's own texts. A click on a
 * row writes its value to the parameter, and the title follows through the parameter listener
 * rather than from the click. The last build also leaves numListed, the first value without a row;
 * a parameter value at or past it is reported through onValueBeyondItems so that the owner can
 * react.
 */
#include "ReferenceDropdown.h"

#include "TargetViewHelpers.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace
{
/** The text after the first " | ", or empty when there is none. */
juce::String afterBar (const juce::String& text)
{
    const auto bar = text.indexOf (" | ");
    // Three characters are skipped, the length of " | ". Only the first bar splits: "A | B | C"
    // gives "B | C".
    return bar < 0 ? juce::String() : text.substring (bar + 3);
}
} // namespace

//==============================================================================
void ReferenceDropdown::MainMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillPath (outline.path);
}

// Drawn after the rows, so that a highlighted row cannot cover the outline.
void ReferenceDropdown::MainMenu::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (outlineColourId));
    g.strokePath (outline.path, juce::PathStrokeType (outline.lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ReferenceDropdown::MainMenu::resized()
{
    updateViewport();
    const auto n = getNumRows();
    // One slot more than there are rows leaves half a row free at the top and at the bottom. With
    // 4 rows b is 0.2: the first starts at 0.1 and the last ends at 0.9. An empty menu still
    // divides by 1.
    const auto b = 1.0f / (float) (n + 1);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBoundsRelative (0.0f, ((float) i + 0.5f) * b, 1.0f, b);
    outline.update (getLocalBounds());
}

//==============================================================================
ReferenceDropdown::Item::Item (ReferenceDropdown& dropdown, zuvo::ContextMenu& menu, int itemValue,
                               const juce::String& text, const juce::String& tooltip)
    : zuvo::ContextMenu::Item (menu, text), value (itemValue), owner (dropdown)
{
    setComponentID (dropdown.getName() + "::Item_" + juce::String (itemValue));
    setTooltip (tooltip);
    onClick = [this]
    {
        // The link is locked for each click, and without a processor the click does nothing. The
        // title is not touched here; it changes when the parameter reports its new value.
        if (auto link = owner.lockLinkToProcessor())
            link->getParameterLink().setValue (owner.config.spec.id, movra::ParameterValue { value });
    };
}

void ReferenceDropdown::Item::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (isMouseOver (true))
    {
        g.setColour (findColour (LookAndFeel_ArvoMeters::menuItemColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.5f);
    }
    // Half of 15 % is the left inset, 15 px in a menu 200 wide. HeadlineItem and SeparatorItem
    // reach the same 7.5 % with their centred 85 % width, so these factors have to change
    // together.
    const auto m = (float) getParentMenu().getWidth() * 0.14999998f * 0.5f;
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (TargetViewHelpers::styleFont (owner, zuvo::LookAndFeel::smallTextFontId));
    g.drawText (text, juce::Rectangle<float> (m, 0.0f, juce::jmax (0.0f, w - m), h), juce::Justification::centredLeft, true);
}

ReferenceDropdown::HeadlineItem::HeadlineItem (ReferenceDropdown& dropdown, zuvo::ContextMenu& menu, const juce::String& text)
    : zuvo::ContextMenu::Item (menu, text), owner (dropdown)
{
    setComponentID (dropdown.getName() + "::Item_" + text);
    // A headline is a row in layout only: it is disabled and has no click handler, so it can never
    // write a value.
    setEnabled (false);
    onClick = nullptr;
}

void ReferenceDropdown::HeadlineItem::paint (juce::Graphics& g)
{
    const auto tw = (int) (0.85f * (float) getWidth());
    g.setColour (getParentMenu().findColour (LookAndFeel_ArvoMeters::lightGreyColourId));
    g.setFont (TargetViewHelpers::styleFont (owner, zuvo::LookAndFeel::headlineFontId));
    g.drawText (text, juce::Rectangle<int> ((getWidth() - tw) / 2, 0, tw, getHeight()), juce::Justification::centredLeft, true);
}

ReferenceDropdown::SeparatorItem::SeparatorItem (zuvo::ContextMenu& menu, juce::Colour lineColour)
    : zuvo::ContextMenu::Item (menu, {}), colour (lineColour)
{
}

void ReferenceDropdown::SeparatorItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.setColour (colour);
    // The y is rounded to a whole pixel so that the line, 1 px high, stays sharp. For a row 21
    // high it lies at y = 10, the middle pixel row.
    g.fillRect (0.075f * w, (float) juce::roundToInt (0.5f * (float) getHeight() - 0.5f), 0.85f * w, 1.0f);
}

//==============================================================================
juce::Component& ReferenceDropdown::menuParentOf (movra::ViewLinkBase& parent)
{
    if (auto* top = dynamic_cast<juce::Component*> (parent.getTopLevelEndpoint()))
        return *top;
    return dynamic_cast<juce::Component&> (parent);
}

// The config holds a reference to the spec and a view of the label, so both must outlive the
// dropdown.
ReferenceDropdown::ReferenceDropdown (movra::ViewLinkBase& parent, const juce::String& viewId, Config configToUse)
    : zuvo::ViewComponentOfType<zuvo::DropdownMenu> (parent, viewId, menuParentOf (parent), std::make_unique<MainMenu>()),
      config (configToUse)
{
    getMenu()->setAlwaysOnTop (true);
    registerTrackedParameterListeners (this, config.spec);
    getMenu()->setColour (zuvo::ContextMenu::outlineColourId, findColour (LookAndFeel_ArvoMeters::accentColourId));
}

ReferenceDropdown::~ReferenceDropdown()
{
    // Cleared first, so that weak references already read null while the members are being
    // destroyed.
    masterReference.clear();
}

void ReferenceDropdown::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    // The order matters: onItemsRebuilt may ask for getNumListed, which is valid only after the
    // rebuild, and the title is read last so that it includes a value the callback may have set.
    rebuildMenu (link);
    if (onItemsRebuilt)
        onItemsRebuilt();
    updateText();
}

void ReferenceDropdown::rebuildMenu (movra::LinkToProcessor& link)
{
    clearItems();
    auto conversion = link.getParameterLink().getConversionModel<int> (config.spec.id);

    auto& menu = *getMenu();
    // Collected in three lists first because the groups may be interleaved in value order. Within
    // a group the values keep their order.
    std::vector<std::unique_ptr<Item>> streaming, broadcast, plain;

    // Declared outside the loop because the value it stops at is needed afterwards.
    auto v = config.spec.minValue;
    for (; v < config.spec.minValue + config.numItems; ++v)
    {
        const auto text = juce::String::fromUTF8 (conversion.convertToText (v).toString().c_str());
        if (text.contains ("n/a"))
            break;

        // A grouped text needs its " | ", since the row shows just the part behind it. A text
        // holding both words counts as streaming.
        if (text.contains ("Streaming"))
            streaming.push_back (std::make_unique<Item> (*this, menu, v, afterBar (text), juce::String()));
        else if (text.contains ("Broadcast"))
            broadcast.push_back (std::make_unique<Item> (*this, menu, v, afterBar (text), juce::String()));
        else
            plain.push_back (std::make_unique<Item> (*this, menu, v, text, juce::String()));
    }

    if (! streaming.empty())
    {
        menu.addItem (std::make_unique<HeadlineItem> (*this, menu, "Streaming"));
        for (auto& item : streaming)
            menu.addItem (std::move (item));
    }
    if (! broadcast.empty())
    {
        menu.addItem (std::make_unique<SeparatorItem> (menu, findColour (LookAndFeel_ArvoMeters::accentColourId)));
        menu.addItem (std::make_unique<HeadlineItem> (*this, menu, "Broadcast"));
        for (auto& item : broadcast)
            menu.addItem (std::move (item));
    }
    for (auto& item : plain)
        menu.addItem (std::move (item));

    // This is a value, not a count. With a minimum of 1 and "n/a" at value 3, two rows exist and
    // numListed is 3. If no text holds "n/a", it is the minimum plus numItems.
    numListed = v;
}

void ReferenceDropdown::parameterValueChanged (std::string_view, const movra::ParameterValue& value)
{
    updateText();
    // Until the first rebuild numListed is 0, so any value from 0 up counts as beyond the items.
    if (std::get<int> (value) >= numListed && onValueBeyondItems)
        onValueBeyondItems();
}

void ReferenceDropdown::updateText()
{
    juce::String text ("n/a");
    if (auto link = lockLinkToProcessor())
    {
        auto& parameters = link->getParameterLink();
        // The default stands in if reading the parameter throws, so the title still shows a valid
        // text of this parameter.
        movra::ParameterValue value { config.spec.defaultValue };
        try
        {
            value = parameters.getValue (config.spec.id);
        }
        catch (const std::exception&)
        {
        }
        text = juce::String::fromUTF8 (parameters.getConversionModel<int> (config.spec.id).convertToText (value).toString().c_str());
    }

    // The test is needed because afterBar returns an empty string for a text without a bar, which
    // would blank the title.
    if (text.contains (" | "))
        text = afterBar (text);

    setTitle (text);
    repaint();
}

void ReferenceDropdown::enablementChanged()
{
    enabled = isEnabled();
    // While disabled, neither the dropdown nor its children take the mouse; clicks go to what lies
    // behind.
    setInterceptsMouseClicks (enabled, enabled);
    repaint();
}

int ReferenceDropdown::getMenuHeight() const
{
    const auto fh = TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId).getHeight();
    // Rounded once for the whole menu, not per row: 10 rows at a font height of 12 give 187.2, so
    // 187. MainMenu::resized then divides this by 11 slots, which makes a row 17 high.
    return (int) std::nearbyint ((float) getMenu()->getNumRows() * 1.56f * fh);
}

juce::Colour ReferenceDropdown::titleColour() const
{
    return findColour (enabled ? (int) juce::Label::textColourId : (int) LookAndFeel_ArvoMeters::lightGreyColourId);
}

void ReferenceDropdown::drawText (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto fh = TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId).getHeight();
    // The text ends one font height before the right edge. For a width of 200, a font height of 12
    // and an area starting at 10, r is 188 and tw is 178. If the area starts beyond r, the width
    // becomes 0 instead of negative.
    const auto r = (float) getWidth() - fh;
    const auto x = juce::jmin (r, area.getX());
    const auto tw = juce::jmax (0.0f, r - area.getX());
    const auto t = juce::jmin (area.getHeight(), 0.52f * area.getHeight());

    g.setColour (titleColour());
    g.setFont (TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::headlineFontId));
    g.drawText (title, juce::Rectangle<float> (x, area.getY(), tw, t), juce::Justification::centredLeft, true);

    const auto m = juce::jmin (area.getHeight() - t, outline.lineThickness);
    g.setColour (findColour (LookAndFeel_ArvoMeters::accentColourId));
    g.fillRect (x, area.getY() + t, tw, m);

    g.setColour (findColour (LookAndFeel_ArvoMeters::lightGreyColourId));
    g.setFont (TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId));
    // Passed with its length because a string_view need not end in a null character.
    g.drawText (juce::String (config.label.data(), config.label.size()),
                juce::Rectangle<float> (x, area.getY() + t + m, tw, area.getHeight() - t - m), juce::Justification::centredLeft, true);
}

void ReferenceDropdown::drawArrow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto fh = TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId).getHeight();
    const auto bw = juce::jmax (0.0f, 3.0f * fh);
    // The same 52 % as the title's share in drawText, so the arrow is centred on the title and not
    // on the whole area.
    const auto bh = juce::jmax (0.0f, 0.52f * area.getHeight());
    const auto bx = (float) getWidth() - bw;

    g.setColour (titleColour());
    auto path = zuvo::createRoundedTrianglePath (fh, getMenu()->isVisible() ? 0.0f : 3.1415927f, 0.2f);
    if (bw > 0.0f && bh > 0.0f)
    {
        const auto bounds = path.getBounds();
        // Subtracting the path's own origin makes the centring independent of where the rounded
        // triangle starts. For a width of 200 and a font height of 12, bx is 164, and a path 12
        // wide lands at 176.
        path.applyTransform (juce::AffineTransform::translation (bx + (bw - bounds.getWidth()) / 2.0f - bounds.getX(),
                                                                 area.getY() + (bh - bounds.getHeight()) / 2.0f - bounds.getY()));
        g.fillPath (path);
    }
}
