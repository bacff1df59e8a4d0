/*
 * Lets the user drag a level between 0 and -96 dB over a plot, or leave it to an automatic mode.
 * The handle's normalised y is the level divided by -96, and both directions meet in that
 * position: moves go out as actions, the end of a drag writes the parameter, and a received level
 * sets the position again. The axis decides where the position lies in pixels, so a new axis or
 * size moves the handle but keeps its level. The auto button follows the handle through a
 * component listener, and switching auto mode on disables the handle.
 */
#include "HoseDragContainer.h"

#include "TargetViewHelpers.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace
{
const char* const tooltipText = "Enable auto mode (A button active) for an automatic adaption of the reference zone to the current signal level.\n\n"
                                "Drag the reference anchor to a certain position to keep the reference zone at a certain level.";

// Shared by hitTest and paint so that the clickable shape and the drawn one stay the same size.
int bandSide (int h) { return juce::jmax (0, juce::roundToInt (0.4f * (float) h)); }

} // namespace

//==============================================================================
HoseDragger::HoseDragger (movra::ViewLinkBase& parent) : zuvo::ViewComponentOfType<zuvo::Dragable> (parent, "HoseDragger")
{
    setTooltip (tooltipText);
    // The handle's centre runs along the level range; the level is the handle's own position,
    // not the pixel it rounds to.
    setAnchorMode (centre, false);
    setNormalisedFollowsPixels (false);
}

void HoseDragger::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

// Accepts the middle band over the full width and two squares at the right end, above and below.
// For h = 50, s is 20: the band covers y 15 to 35, the squares 0 to 20 and 30 to 50. Elsewhere the
// mouse reaches what lies behind, although the component's bounds cover it.
bool HoseDragger::hitTest (int x, int y)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = bandSide (h);
    return juce::Rectangle<int> (0, (h - s) / 2, w, s).contains (x, y) || juce::Rectangle<int> (w - s, 0, s, s).contains (x, y)
        || juce::Rectangle<int> (w - s, h - s, s, s).contains (x, y);
}

void HoseDragger::mouseMove (const juce::MouseEvent& event)
{
    // The arrow colour depends on where the mouse is inside the bounds, so repainting on enter and
    // exit alone would not keep it current.
    if (hitTest (event.x, event.y))
        repaint();
}

void HoseDragger::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = bandSide (h);
    g.setColour (findColour (LookAndFeel_ArvoMeters::darkGreyColourId).withAlpha ((juce::uint8) 76));
    g.fillRect (0, (h - s) / 2, w, s);

    const auto font = TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId);
    g.setColour (isEnabled() ? juce::Colours::white : findColour (LookAndFeel_ArvoMeters::lightGreyColourId));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> ((int) (0.75f * font.getHeight()), (h - s) / 2, juce::jmax (0, juce::roundToInt (0.7f * (float) w)), s),
                juce::Justification::centredLeft, true);

    // A disabled handle cannot be dragged, so it shows its band and name without arrows.
    if (! isEnabled())
        return;

    const auto mouse = getMouseXYRelative();
    g.setColour (isMouseOver() && hitTest (mouse.x, mouse.y) ? juce::Colours::white : findColour (LookAndFeel_ArvoMeters::lightGreyColourId));
    const auto e = (float) s;
    const auto tw = juce::jmax (0.0f, 0.5f * e);
    const auto th = juce::jmax (0.0f, 0.5f * (float) s);
    // A quarter of the square on each side centres an arrow half as wide. With s = 20 the arrow is
    // 10 wide and starts 15 left of the right edge.
    const auto x0 = (float) (w - s) + 0.25f * e;
    const auto arrow = [&g, x0, tw, th] (float y0, bool up)
    {
        juce::Path p;
        if (up)
            p.addTriangle (x0, y0 + th, x0 + tw / 2.0f, y0, x0 + tw, y0 + th);
        else
            p.addTriangle (x0, y0, x0 + tw, y0, x0 + tw / 2.0f, y0 + th);
        g.fillPath (p.createPathWithRoundedCorners (2.0f));
    };
    // The two calls mirror each other about the middle: for h = 50 and th = 10 the upper arrow
    // covers y 4 to 14, the lower one 36 to 46.
    arrow (0.08f * (float) h, true);
    arrow ((float) h - 0.08f * (float) h - th, false);
}

//==============================================================================
HoseDragContainer::HoseDragContainer (movra::ViewLinkBase& parent)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "HoseDragContainer")
{
    dragger = std::make_unique<HoseDragger> (*this);
    dragger->setRepaintsOnMouseActivity (true);
    // From here a change of the handle's bounds calls componentMovedOrResized, which uses
    // autoButton unchecked, so the button has to be created before the handle is first placed.
    dragger->addComponentListener (this);
    addAndMakeVisible (*dragger);

    // The button is a sibling of the handle, not its child. JUCE disables children along with
    // their parent, so as a child it would be dead in auto mode and could not switch that mode
    // off.
    addAndMakeVisible (createAndAssignAutoButton());

    registerTrackedParameterListeners (this, Parameters::target_use_reference_tracks_reference,
                                       Parameters::target_selected_factory_reference, Parameters::hose_auto_follow_enabled);
    registerTrackedParameterAttachment (Parameters::hose_auto_follow_enabled, *autoButton);

    dragger->onPositionChange = [this] (juce::Point<float> position, juce::Rectangle<int>) { sendHoseTargetMean (position); };
    dragger->onDragEnd = [this] (const juce::MouseEvent&) { commitHoseTargetMean(); };

    registerTrackedResourceListener (movra::ResourceSpecs::hoseTargetMean, [this] (float level) { hoseTargetMeanReceived (level); });

    // The strip itself lets clicks through to the plot; the handle and the button still receive
    // theirs.
    setInterceptsMouseClicks (false, true);
    setRepaintsOnMouseActivity (true);
}

HoseDragContainer::~HoseDragContainer()
{
    // Detached while both members are alive: autoButton is declared after dragger and so destroyed
    // before it, and a late callback would reach a deleted button.
    dragger->removeComponentListener (this);
}

juce::TextButton& HoseDragContainer::createAndAssignAutoButton()
{
    if (autoButton != nullptr)
        return *autoButton;

    autoButton = std::make_unique<juce::TextButton> ("A");
    autoButton->setTooltip (tooltipText);
    autoButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    autoButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
    autoButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    autoButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    auto& properties = autoButton->getProperties();
    properties.set ("button_outlineColour", juce::Colours::white.toString());
    properties.set ("button_backgroundOffHoverColour", juce::Colours::white.withAlpha ((juce::uint8) 26).toString());
    properties.set ("button_backgroundOnHoverColour", juce::Colours::white.withAlpha ((juce::uint8) 230).toString());
    properties.set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    autoButton->setWantsKeyboardFocus (false);
    autoButton->setClickingTogglesState (true);
    autoButton->onStateChange = [this] { repaint(); };
    return *autoButton;
}

void HoseDragContainer::setAxis (const zuvo::Axis& axis)
{
    levelAxis = axis;
    updateDraggerBounds();
}

void HoseDragContainer::resized()
{
    // Sets the size only; the vertical place comes from updateDraggerBounds, which needs the new
    // height.
    dragger->setBounds (dragger->getX(), dragger->getY(), getWidth(), juce::roundToInt (0.13f * (float) getHeight()));
    updateDraggerBounds();
}

// Keeps the button centred in the right end of the handle's middle band. For a handle 40 high, s
// is 16 and b is 10: the button starts 13 left of the handle's right edge and 15 below its top, so
// its centre is at 20, half the height. The factor 0.4 has to match bandSide.
void HoseDragContainer::componentMovedOrResized (juce::Component&, bool, bool)
{
    const auto w = dragger->getWidth();
    const auto h = dragger->getHeight();
    const auto s = juce::roundToInt (0.4f * (float) h);
    const auto b = juce::roundToInt (0.25f * (float) h);
    autoButton->setBounds (dragger->getX() + w - s + (s - b) / 2, dragger->getY() + (h - s) / 2 + (s - b) / 2, b, b);
}

void HoseDragContainer::updateDraggerBounds()
{
    const auto height = (float) getHeight();
    const auto yOf = [this, height] (float v)
    {
        auto p = levelAxis.isIdentity() ? v : levelAxis.valueToPosition (v);
        return height * p;
    };
    // valueToPosition already turns an inverted axis upside down.
    const auto y0 = yOf (0.0f);
    const auto y96 = yOf (-96.0f);
    // The area has no width, so the handle's centre can move vertically only. Its height is
    // clamped at zero for an axis that puts -96 dB above 0 dB. If yOf gives 0 for 0 dB and 480 for
    // -96 dB, a centre at y = 120 is normalised 0.25, which is -24 dB.
    const auto area = juce::Rectangle<float> ((float) getWidth() / 2.0f, juce::jmin (y0, y96), 0.0f, juce::jmax (y96 - y0, 0.0f))
                          .expanded (-1.0f, 0.0f);
    const juce::Rectangle<int> rounded (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                        juce::jmax (0, juce::roundToInt (area.getWidth())), juce::roundToInt (area.getHeight()));
    // Read before the area changes and put back afterwards: the level belongs to the normalised
    // position, and the same pixel would mean another level in the new area.
    const auto position = dragger->getNormalisedPosition();
    dragger->setMovementArea (rounded, zuvo::Dragable::MovementConstrainer (rounded), false);
    dragger->setNormalisedPosition (position, false);
}

void HoseDragContainer::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    // Automatic and manual control exclude each other: the handle is enabled exactly while auto
    // mode is off.
    if (id == Parameters::hose_auto_follow_enabled.id)
        dragger->setEnabled (! std::get<bool> (value));
    else if (id == Parameters::target_selected_factory_reference.id || id == Parameters::target_use_reference_tracks_reference.id)
        updateName();
}

void HoseDragContainer::updateName()
{
    juce::String name ("n/a");
    if (auto link = lockLinkToProcessor())
    {
        auto& parameters = link->getParameterLink();
        // Reference tracks take precedence over the factory reference; its name is looked up only
        // when they are off. Without a link the name stays "n/a".
        if (std::get<bool> (parameters.getValue (Parameters::target_use_reference_tracks_reference.id)))
            name = "Ref. Tracks";
        else
            name = juce::String::fromUTF8 (parameters.getConversionModel<int> (Parameters::target_selected_factory_reference.id)
                                               .convertToText (parameters.getValue (Parameters::target_selected_factory_reference.id))
                                               .toString()
                                               .c_str());
    }
    dragger->setText (name);
}

void HoseDragContainer::sendHoseTargetMean (juce::Point<float> normalisedPosition)
{
    if (auto link = lockLinkToProcessor())
        link->getActions().issueAction ("update_hose_target_mean", { movra::Value (-96.0f * normalisedPosition.y) });
}

void HoseDragContainer::commitHoseTargetMean()
{
    // The handle's own final level: the published resource may still lag behind the last move,
    // whose action is delivered later on the message thread.
    const auto level = -96.0f * dragger->getNormalisedPosition().y;
    if (auto link = lockLinkToProcessor())
        link->getParameterLink().setValue (Parameters::hose_target_mean.id, movra::ParameterValue { level });
}

void HoseDragContainer::hoseTargetMeanReceived (float level)
{
    // Inverse of the factor used for sending: -24 dB becomes y = 0.25. The x is passed on
    // unchanged because the level says nothing about it.
    dragger->setNormalisedPosition ({ dragger->getNormalisedPosition().x, -level / 96.0f }, false);
}
