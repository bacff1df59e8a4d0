/*
 * Draws an icon at the left end and four corner marks around it, both coloured by the active flag
 * and by mouse hover, and turns a press on the icon into an activation. The icon square is worked
 * out from the height in both hitTest and paint, so the two must change together.
 */
#include "CrosshairBracket.h"
#include "LookAndFeel_ArvoQuintel.h"

#include <BinaryData.h>

#include <cmath>

CrosshairBracket::CrosshairBracket (movra::ViewLinkBase& parent, const juce::String& name)
    : zuvo::ViewComponentOfType<juce::Component> (parent, name),
      image (juce::Drawable::createFromImageData (BinaryData::target_svg, BinaryData::target_svgSize))
{
    // A picture that cannot be parsed leaves image null; paint then draws the frame alone.
    if (image != nullptr)
        image->replaceColour (juce::Colour (0xff000000), juce::Colour (0xffffffff));
}

bool CrosshairBracket::hitTest (int x, int y)
{
    // At a height of 50 this accepts x up to 20 and y from 15 to 35.
    const auto h = (float) getHeight();
    return (float) x <= 0.4f * h && std::abs ((float) y - 0.5f * h) <= 0.2f * h;
}

void CrosshairBracket::click()
{
    if (active)
        return;
    // Set before the callback, so onClick finds the bracket active and a nested click returns at
    // once.
    active = true;
    repaint();
    if (onClick)
        onClick();
}

float CrosshairBracket::getIconOpacity() const
{
    if (active)
        return 1.0f;
    return isMouseOver (false) ? 0.75f : 0.4f;
}

juce::Colour CrosshairBracket::getFrameColour() const
{
    if (active)
        return juce::Colour (0xffffffff);
    return findColour (isMouseOver (false) ? LookAndFeel_ArvoMeters::scaleTextColourId : LookAndFeel_ArvoMeters::darkGreyColourId);
}

juce::Path CrosshairBracket::createFramePath() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto right = juce::jmax (w - 1.0f, 0.0f);
    // The left marks stand on the icon's centre line, x = 10 at a height of 50; jmin keeps them
    // from passing the right edge of a narrow component.
    const auto xl = juce::jmin (right, 0.2f * h - 0.5f) + 0.5f;
    const auto xr = right + 0.5f;
    // The half pixel centres the one-pixel stroke on a pixel row.
    const auto yt = 0.5f;
    const auto yb = juce::jmax (h - 1.0f, 0.0f) + 0.5f;
    const auto v = 0.15f * h, t = 0.03f * w;

    juce::Path path;
    auto mark = [&path] (juce::Point<float> a, juce::Point<float> corner, juce::Point<float> b)
    {
        path.startNewSubPath (a);
        path.lineTo (corner);
        path.lineTo (b);
    };
    mark ({ xl, yt + v }, { xl, yt }, { xl + t, yt });
    mark ({ xr - t, yt }, { xr, yt }, { xr, yt + v });
    mark ({ xr, yb - v }, { xr, yb }, { xr - t, yb });
    mark ({ xl + t, yb }, { xl, yb }, { xl, yb - v });
    return path;
}

void CrosshairBracket::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto s = 0.4f * h;
    if (image != nullptr)
    {
        const juce::Rectangle<float> square (0.0f, (h - s) / 2.0f, s, s);
        const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                                   .getTransformToFit (image->getDrawableBounds(), square);
        image->draw (g, getIconOpacity(), transform);
    }

    g.setColour (getFrameColour());
    g.strokePath (createFramePath(), juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
