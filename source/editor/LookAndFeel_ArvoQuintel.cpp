/*
 * Fills the colour table in the constructor and reworks the text colour of pressed buttons. The
 * table is built in layers: first the ids of this class, then those of the widgets, many of which
 * take their value from the first layer through c. Widgets that set no colour of their own are
 * served from this table. getButtonTextColour handles just the pressed, enabled state and leaves
 * the rest to the base class.
 */
#include "LookAndFeel_ArvoQuintel.h"

LookAndFeel_ArvoMeters::LookAndFeel_ArvoMeters()
{
    // Gives a copy of the colour as it stands at the call. Setting accentColourId again later
    // therefore leaves the slider track and the scroll bar thumb on the old colour, unless their
    // ids are set again too.
    const auto c = [this] (int id) { return findColour (id); };
    const juce::Colour white (0xffffffff), black (0xff000000), clearBlack (0x00000000), clearWhite (0x00ffffff);

    // In this order: an entry that copies another reads the value set just before.
    setColour (pinkColourId, juce::Colour (0xffffc0cb));
    setColour (accentColourId, juce::Colour (0xff00c79c));
    setColour (warningColourId, juce::Colour (0xffffff61));
    setColour (darkGreyColourId, juce::Colour (0xff333333));
    setColour (separatorColourId, juce::Colour (0xff666666));
    setColour (scaleTextColourId, juce::Colour (0xff808080));
    setColour (lightGreyColourId, juce::Colour (0xffc6c6c6));
    setColour (errorColourId, juce::Colour (0xffff4f4f));
    setColour (orangeColourId, juce::Colour (0xffff6d4a));
    setColour (blueColourId, juce::Colour (0xff5a86d1));
    setColour (panelColourId, juce::Colour (0xff262626));
    // An alpha of 0xf2 is about 95 %, so what lies behind a dialog shows through faintly.
    setColour (dialogBackgroundColourId, juce::Colour (0xf2151515));
    setColour (menuBackgroundColourId, juce::Colour (0xf21b1b1b));
    setColour (menuItemColourId, juce::Colour (0xff2d2d2d));
    setColour (backgroundTopColourId, juce::Colour (0xff101010));
    setColour (backgroundBottomColourId, juce::Colour (0xff1c1c1c));
    setColour (midGreyColourId, juce::Colour (0xff888888));
    setColour (shadeColourId, juce::Colour (0x66121212));
    setColour (glassColourId, juce::Colour (0x4ca2a2a2));
    setColour (greyColourId, juce::Colour (0xff606060));
    setColour (qualityLabelColourId, juce::Colour (0xff1e1e1e));

    setColour (juce::Slider::textBoxHighlightColourId, white);
    setColour (juce::Slider::trackColourId, c (accentColourId));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff333333));
    setColour (juce::TextButton::textColourOffId, white);
    setColour (juce::TextButton::textColourOnId, white);
    setColour (juce::TextButton::buttonOnColourId, c (darkGreyColourId));
    setColour (juce::TextButton::buttonColourId, clearBlack);
    setColour (juce::Label::textColourId, white);
    setColour (juce::Label::textWhenEditingColourId, c (juce::Label::textColourId));
    setColour (0x7381001, c (menuBackgroundColourId));
    setColour (0x7381002, c (scaleTextColourId));
    // Fully transparent outlines: a text editor shows no frame, with or without focus.
    setColour (juce::TextEditor::outlineColourId, clearWhite);
    setColour (juce::TextEditor::focusedOutlineColourId, clearWhite);
    setColour (juce::TextEditor::textColourId, white);
    setColour (juce::TextEditor::shadowColourId, clearWhite);
    setColour (juce::TextEditor::backgroundColourId, clearBlack);
    // The highlight is as white as the normal text, so selected text needs the black set next to
    // stay readable.
    setColour (juce::TextEditor::highlightColourId, white);
    setColour (juce::TextEditor::highlightedTextColourId, black);
    setColour (juce::CaretComponent::caretColourId, white);
    setColour (0x2006001, c (menuBackgroundColourId));
    setColour (0x2006002, c (dialogBackgroundColourId));
    setColour (juce::ScrollBar::thumbColourId, c (accentColourId));
    setColour (juce::ScrollBar::trackColourId, clearBlack);
    setColour (0x2008004, white);
    setColour (0x2008003, clearBlack);
    setColour (0x2008002, c (accentColourId));
    setColour (0x2008001, c (separatorColourId));
    setColour (0x2008005, c (0x2008001));
    setColour (0x2008006, c (0x2008004));
    // 230 of 255 makes the background about 90 % opaque, while the outline in the same colour
    // stays solid.
    setColour (juce::TooltipWindow::backgroundColourId, c (darkGreyColourId).withAlpha ((juce::uint8) 230));
    setColour (juce::TooltipWindow::outlineColourId, c (darkGreyColourId));
    setColour (0x2007001, c (lightGreyColourId));
    setColour (0x2007002, white);
    setColour (0x2007003, white);
    setColour (0x2007004, c (lightGreyColourId));
    setColour (0x2007005, white);
    setColour (0x2007006, white);
    setColour (0x2007007, c (separatorColourId));
}

LookAndFeel_ArvoMeters::~LookAndFeel_ArvoMeters() = default;

juce::Colour LookAndFeel_ArvoMeters::getButtonTextColour (juce::Button& button, bool highlighted, bool down)
{
    if (! button.isEnabled() || ! down)
        return zuvo::LookAndFeel::getButtonTextColour (button, highlighted, down);

    // The default amount of 0.6 gives d = 0.625. An override must return 0 or more, which keeps d
    // at 1 or below and each channel within 0 to 255.
    const auto d = 1.0f / (1.0f + getButtonTextHighlightAmount());
    auto channel = [] (float value) { return (juce::uint8) (int) value; };

    if (button.getToggleState())
    {
        const auto on = button.findColour (juce::TextButton::textColourOnId);
        // Shrinks the distance to 255: a channel of 100 becomes 255 - 155 * 0.625, cut to 158. The
        // white set in the constructor has no distance left and stays white.
        auto toWhite = [&] (juce::uint8 v) { return channel (255.0f - (255.0f - (float) v) * d); };
        return juce::Colour (toWhite (on.getRed()), toWhite (on.getGreen()), toWhite (on.getBlue()), on.getAlpha());
    }

    const auto off = button.findColour (juce::TextButton::textColourOffId);
    // Scales toward 0, so 255 becomes 159. Both branches pass alpha through unchanged.
    auto toBlack = [&] (juce::uint8 v) { return channel ((float) v * d); };
    return juce::Colour (toBlack (off.getRed()), toBlack (off.getGreen()), toBlack (off.getBlue()), off.getAlpha());
}

LookAndFeel_ArvoQuintel::~LookAndFeel_ArvoQuintel() = default;
