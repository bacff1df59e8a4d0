/*
 * Lists the reference tracks as menu rows, with one button to switch a track on or off and one to
 * remove it. The dropdown and its rows listen to the same controller: a new number of tracks makes
 * the dropdown rebuild the rows, while names, colours and active states go to the rows, which pick
 * out their own index. Clicks travel the other way, as calls on the controller. It is held by
 * reference and must outlive the dropdown and the rows. The rows take their font from the
 * dropdown, so shortening a name and drawing it use the same widths.
 */
#include "ReferenceTrackDropdown.h"

#include "TargetViewHelpers.h"
#include "../LookAndFeel_ArvoQuintel.h"

#include <BinaryData.h>

namespace
{
/** The icon with black in each state's colour: one colour for over and down, and none while
    disabled. */
void setButtonImages (juce::DrawableButton& button, const void* svg, size_t svgSize, juce::Colour normal, juce::Colour overAndDown,
                      juce::Colour normalOn, juce::Colour overAndDownOn)
{
    // Data that cannot be read as a drawable leaves the button's images as they are. The first
    // four colours are for toggle off, the last four for toggle on, each in the order normal,
    // over, down, disabled.
    if (const auto icon = juce::Drawable::createFromImageData (svg, svgSize))
        zuvo::setColouredButtonImages (button, *icon,
                                       { normal, overAndDown, overAndDown, juce::Colours::transparentBlack,
                                         normalOn, overAndDownOn, overAndDownOn, juce::Colours::transparentBlack });
}

// Links the two ends of the name tooltip: the row's constructor refers categories 1 and 3 to it,
// and updateText fills or removes it.
constexpr int trackNameCategory = 16;
} // namespace

//==============================================================================
void ReferenceTrackMenu::paint (juce::Graphics& g)
{
    // Without rows neither background nor outline is drawn, so an empty menu leaves no mark.
    if (getNumRows() > 0)
    {
        g.setColour (findColour (backgroundColourId));
        g.fillPath (outline.path);
    }
}

void ReferenceTrackMenu::paintOverChildren (juce::Graphics& g)
{
    if (getNumRows() > 0)
    {
        g.setColour (findColour (outlineColourId));
        g.strokePath (outline.path, juce::PathStrokeType (1.0f));
    }
}

void ReferenceTrackMenu::resized()
{
    updateViewport();
    // The extra half slot leaves a quarter of a row free above and below. With 2 rows b is 0.4:
    // they start at 0.1 and 0.5, and the last ends at 0.9. It also keeps the divisor above zero
    // for an empty menu.
    const auto b = 1.0f / ((float) getNumRows() + 0.5f);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBoundsRelative (0.0f, (0.25f + (float) i) * b, 1.0f, b);
    outline.update (getLocalBounds());
}

//==============================================================================
void ReferenceTrackItem::ReferenceTrackTargetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = findColour (getToggleState() ? juce::DrawableButton::backgroundOnColourId : juce::DrawableButton::backgroundColourId);
    if (highlighted)
        colour = TargetViewHelpers::brightened (colour);
    // The fill comes before the base class paints, so the icon ends up on top of it.
    g.setColour (colour);
    g.fillRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0), 2.0f);
    juce::DrawableButton::paintButton (g, highlighted, down);
}

ReferenceTrackItem::ReferenceTrackItem (ReferenceTrackDropdown& owner, zuvo::ContextMenu& menu, int trackIndex,
                                        ReferenceTrackViewController& viewController)
    : zuvo::ContextMenu::Item (menu, {}), dropdown (owner), index (trackIndex), controller (viewController)
{
    // Both buttons are created before the row registers with the controller, because the listener
    // callbacks use targetButton without a check.
    createAndAddTargetButton();
    createAndAddMistkuebelButton();
    setTooltip (1, zuvo::Tooltip::tooltipFromCategory (trackNameCategory));
    setTooltip (3, zuvo::Tooltip::tooltipFromCategory (trackNameCategory));
    controller.addListener (this);
    controller.updateListener (this);
}

ReferenceTrackItem::~ReferenceTrackItem()
{
    controller.removeListener (this);
}

void ReferenceTrackItem::createAndAddTargetButton()
{
    targetButton = std::make_unique<ReferenceTrackTargetButton>();
    targetButton->setTooltip (juce::String ("Activate or deactivate the reference track. ")
                              + "Active tracks are shown in the spectrum display and are used to compute the combined reference track target.");
    targetButton->setClickingTogglesState (true);
    targetButton->setEdgeIndent (0);
    // JUCE flips the toggle state before onClick runs, so the state read here is already the new
    // one.
    targetButton->onClick = [this] { controller.setReferenceTrackActive ((unsigned) index, targetButton->getToggleState()); };
    const auto white = juce::Colours::white;
    setButtonImages (*targetButton, BinaryData::target_svg, BinaryData::target_svgSize, TargetViewHelpers::darkened (white), white, white, TargetViewHelpers::brightened (white));
    addAndMakeVisible (*targetButton);
}

void ReferenceTrackItem::createAndAddMistkuebelButton()
{
    mistkuebelButton = std::make_unique<juce::DrawableButton> ("ReferenceTrackItem::mistkuebelButton", juce::DrawableButton::ImageFitted);
    mistkuebelButton->setTooltip ("Remove the reference track from the list.");
    mistkuebelButton->setEdgeIndent (0);
    mistkuebelButton->onClick = [this] { controller.unloadReferenceTrack (index); };
    const auto c = dropdown.findColour (LookAndFeel_ArvoMeters::lightGreyColourId);
    setButtonImages (*mistkuebelButton, BinaryData::mistkuebel_svg, BinaryData::mistkuebel_svgSize, TargetViewHelpers::darkened (c), c, c, TargetViewHelpers::brightened (c));
    addAndMakeVisible (*mistkuebelButton);
}

juce::Font ReferenceTrackItem::font() const { return dropdown.font(); }

void ReferenceTrackItem::referenceTrackActiveChanged (unsigned trackIndex, bool active)
{
    // Rows hear about all tracks and ignore those that are not their own.
    if ((int) trackIndex != index)
        return;
    textColour = dropdown.findColour (active ? (int) juce::Label::textColourId : (int) LookAndFeel_ArvoMeters::separatorColourId);
    // Without a notification, so a state reported by the controller is not sent back to it as if
    // the user had clicked.
    targetButton->setToggleState (active, juce::dontSendNotification);
    repaint();
}

void ReferenceTrackItem::referenceTrackInfoChanged (unsigned trackIndex, const juce::String& trackName, juce::Colour colour)
{
    if ((int) trackIndex != index)
        return;
    name = trackName;
    updateText();
    // The track's colour fills the button: darkened while the track is off, in full while it is
    // on.
    targetButton->setColour (juce::DrawableButton::backgroundColourId, TargetViewHelpers::darkened (colour));
    targetButton->setColour (juce::DrawableButton::backgroundOnColourId, colour);
}

// Chooses the text paint draws: the full name if it fits in 75 % of the row, else a shortened
// start with dots. It depends on both name and width, so referenceTrackInfoChanged and resized
// both call it.
void ReferenceTrackItem::updateText()
{
    const auto m = juce::roundToInt (0.75f * (float) getWidth());
    const auto f = font();
    numCharactersMeasured = 0;
    const auto fits = [&] (int count)
    {
        numCharactersMeasured += count;
        // Rounded up, so that a start reaching even partly into the next pixel counts as too wide.
        return (int) std::ceil (f.getStringWidthFloat (name.substring (0, count))) <= m;
    };

    // The widest start of the name that fits, found by halving, since a start is never narrower
    // than a shorter one. A name is a file's title and can be thousands of characters without a
    // space: trying every shorter start in turn took minutes of the message thread, so no more
    // than the first characters a row could ever show are measured.
    auto n = name.length();
    // The length is tested first, so a name over the limit is never measured as a whole.
    if (n > maximumMeasuredNameLength || ! fits (n))
    {
        auto fitting = 0;
        auto tooLong = juce::jmin (n, maximumMeasuredNameLength + 1);
        // fitting always holds a length known to fit, at first the empty start; tooLong holds one
        // that does not fit or lies past the limit. For 10 characters of which 6 fit, the loop
        // tries 5, 7 and 6 and stops at 6 and 7.
        while (tooLong - fitting > 1)
        {
            const auto count = fitting + (tooLong - fitting) / 2;
            if (fits (count))
                fitting = count;
            else
                tooLong = count;
        }
        n = fitting;
    }

    if (n < name.length())
    {
        // The dots replace the last two characters that would fit: n = 6 shows four characters and
        // "...". The clamp covers n below 2, where the dots stand alone.
        shownText = name.substring (0, juce::jmax (0, n - 2)) + "...";
        setTooltip (trackNameCategory, zuvo::Tooltip::staticTooltip (name));
    }
    else
    {
        shownText = name;
        // A name shown in full needs no tooltip, and one left from a narrower row or a longer name
        // must go.
        removeTooltipCategory (trackNameCategory);
    }
    repaint();
}

void ReferenceTrackItem::resized()
{
    // The button sizes follow the font. A font height of 13.2 gives a = 14 and s = 21: the target
    // button starts at x = 7, and the remove button, 14 wide, starts 28 before the right edge. In
    // a row 30 high their tops are at 4 and 8.
    const auto a = juce::roundToInt (font().getHeight() + 0.5f);
    const auto s = 3 * a / 2;
    targetButton->setBounds (a / 2, (getHeight() - s) / 2, juce::jmax (s, 0), s);
    mistkuebelButton->setBounds (getWidth() - juce::jmax (a, 0) - a, (getHeight() - a) / 2, juce::jmax (a, 0), a);
    // The room for the name changes with the width, so the text is shortened anew.
    updateText();
}

void ReferenceTrackItem::paint (juce::Graphics& g)
{
    // isMouseOver() leaves out children, so the buttons are asked too; otherwise the highlight
    // would vanish over them.
    const bool over = isMouseOver() || targetButton->isMouseOver() || mistkuebelButton->isMouseOver();
    g.setColour (over ? dropdown.findColour (LookAndFeel_ArvoMeters::menuItemColourId) : juce::Colours::transparentBlack);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 2.5f);

    // Must stay the same 75 % that updateText measures against. The final false switches off
    // JUCE's own ellipsis, as shownText is already shortened.
    const auto m = juce::roundToInt (0.75f * (float) getWidth());
    g.setColour (textColour);
    g.setFont (font());
    g.drawText (shownText, juce::Rectangle<int> ((getWidth() - m) / 2, 0, m, getHeight()), juce::Justification::centredLeft, false);
}

//==============================================================================
juce::Component& ReferenceTrackDropdown::menuParentOf (movra::ViewLinkBase& parent)
{
    if (auto* top = dynamic_cast<juce::Component*> (parent.getTopLevelEndpoint()))
        return *top;
    return dynamic_cast<juce::Component&> (parent);
}

ReferenceTrackDropdown::ReferenceTrackDropdown (movra::ViewLinkBase& parent, const juce::String& name,
                                                ReferenceTrackViewController& viewController)
    : zuvo::ViewComponentOfType<zuvo::DropdownMenu> (parent, name, menuParentOf (parent),
                                                     std::make_unique<ReferenceTrackMenu> (menuParentOf (parent))),
      controller (viewController)
{
    getMenu()->setAlwaysOnTop (true);
    controller.addListener (this);
}

ReferenceTrackDropdown::~ReferenceTrackDropdown()
{
    controller.removeListener (this);
    // The items are listeners too: they leave before the controller could tell them anything.
    clearItems();
}

juce::Font ReferenceTrackDropdown::font() const { return TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId); }

void ReferenceTrackDropdown::numReferenceTracksChanged (unsigned numTracks)
{
    auto& menu = *getMenu();
    // Remembered before hiding, since the menu is rebuilt while hidden and shown again afterwards
    // if tracks remain.
    const bool wasShowing = menu.isVisible();
    if (wasShowing)
        menu.hide();

    menu.clearItems();
    // Rows are made anew, not adjusted, so a row's index always equals its track number, even
    // after a track was removed from the middle.
    for (unsigned i = 0; i < numTracks; ++i)
        menu.addItem (std::make_unique<ReferenceTrackItem> (*this, menu, (int) i, controller));

    if (wasShowing && numTracks > 0)
        menu.show();
}

void ReferenceTrackDropdown::rowsCleared()
{
    getMenu()->hide();
}

int ReferenceTrackDropdown::getMenuHeight() const
{
    // 3 rows at a font height of 12 give 79.2, so 79; without rows the height is 0.
    return juce::roundToInt ((float) getMenu()->getNumRows() * 2.2f * font().getHeight());
}

void ReferenceTrackDropdown::drawBackground (juce::Graphics& g)
{
    auto& menu = *getMenu();
    g.setColour (menu.findColour (zuvo::ContextMenu::outlineColourId));
    // An open menu with rows gets the shared outline path. Otherwise just the hovered dropdown
    // gets a frame, inset by half a pixel so that the line's centre falls on pixel centres.
    if (menu.isVisible() && menuHasRows())
        g.strokePath (outline.path, juce::PathStrokeType (outline.lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    else if (isMouseOver())
        g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0)),
                                outline.cornerRadius, outline.lineThickness);
}

void ReferenceTrackDropdown::drawText (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The caption sits below 52 % of the height plus the line; drawArrow uses the share above. For
    // a height of 50 it starts at 26 plus the line thickness.
    const auto y = 0.52f * h + outline.lineThickness;
    g.setColour (findColour (LookAndFeel_ArvoMeters::scaleTextColourId));
    g.setFont (font());
    g.drawText ("Reference Tracks", juce::Rectangle<float> (0.04f * w, y, area.getWidth(), juce::jmax (area.getBottom() - y, 0.0f)),
                juce::Justification::centredLeft, true);
}

void ReferenceTrackDropdown::drawArrow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto fh = font().getHeight();
    const auto d = juce::jmax (3.0f * fh, 0.0f);
    const auto f = juce::jmax (0.52f * area.getHeight(), 0.0f);
    // The arrow is white when there is something to open and takes the scale text colour when the
    // list is empty.
    g.setColour (menuHasRows() ? juce::Colours::white : findColour (LookAndFeel_ArvoMeters::scaleTextColourId));
    // Half a turn separates the two states: angle 0 while the menu is open, pi while it is closed.
    auto path = zuvo::createRoundedTrianglePath (fh, getMenu()->isVisible() ? 0.0f : 3.1415927f, 0.2f);
    if (d > 0.0f && f > 0.0f)
    {
        const auto bounds = path.getBounds();
        // Centres the arrow in a box three font heights wide at the right edge. For a width of 200
        // and a font height of 12 the box starts at 164, and a path 12 wide starts at 176.
        path.applyTransform (juce::AffineTransform::translation ((float) getWidth() - d + (d - bounds.getWidth()) / 2.0f - bounds.getX(),
                                                                 area.getY() + (f - bounds.getHeight()) / 2.0f - bounds.getY()));
    }
    g.fillPath (path);
}
