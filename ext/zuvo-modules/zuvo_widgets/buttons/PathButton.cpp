/*
 * Fills one path with a colour chosen by the enabled, toggle and hover states. The state callbacks
 * go through updateColourPointers, which selects a pair of colour members; paintButton then takes
 * the plain or the hovered one and draws through pathTransform. resized works out that transform
 * from the path's bounds and the button's size.
 */
namespace zuvo
{
PathButton::PathButton (const juce::String& name, juce::Colour off, juce::Colour offOver, juce::Colour on,
                        juce::Colour onOver, juce::Colour disabled, int placementToUse)
    : juce::Button (name),
      offColour (off), onColour (on), disabledColour (disabled), offOverColour (offOver), onOverColour (onOver),
      placement (placementToUse)
{
}

PathButton::PathButton (const juce::String& name, const juce::Path& facePath, juce::Colour off, juce::Colour offOver,
                        juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placementToUse)
    : PathButton (name, off, offOver, on, onOver, disabled, placementToUse)
{
    path = facePath;
}

PathButton::PathButton (const juce::String& name, const juce::Drawable& drawable, juce::Colour off, juce::Colour offOver,
                        juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placementToUse)
    : PathButton (name, drawable.getOutlineAsPath(), off, offOver, on, onOver, disabled, placementToUse)
{
}

PathButton::PathButton (const juce::String& name, const void* svgData, size_t svgSize, juce::Colour off, juce::Colour offOver,
                        juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placementToUse)
    : PathButton (name, createPathFromImageData (svgData, svgSize), off, offOver, on, onOver, disabled, placementToUse)
{
}

// Delegating to the colour constructor leaves the colour pointers at their default initialisers,
// so they point at this object's own members and not into the other button.
PathButton::PathButton (const PathButton& other)
    : PathButton (other.getButtonText(), other.offColour, other.offOverColour, other.onColour, other.onOverColour,
                  other.disabledColour, other.placement)
{
}

void PathButton::setPath (const juce::Path& newPath, bool shouldRepaint)
{
    path = newPath;

    if (shouldRepaint)
        repaint();
}

void PathButton::setPath (const juce::Drawable& drawable, bool shouldRepaint)
{
    setPath (drawable.getOutlineAsPath(), shouldRepaint);
}

void PathButton::setPath (const void* svgData, size_t svgSize, bool shouldRepaint)
{
    setPath (createPathFromImageData (svgData, svgSize), shouldRepaint);
}

void PathButton::setOffColours (juce::Colour normal, juce::Colour over)
{
    offColour = normal;
    offOverColour = over;

    // These colours can only show while the toggle is off, so a change made in the on state waits
    // for the next paint.
    if (! getToggleState())
        repaint();
}

void PathButton::setOnColours (juce::Colour normal, juce::Colour over)
{
    onColour = normal;
    onOverColour = over;

    if (getToggleState())
        repaint();
}

void PathButton::setDisabledColour (juce::Colour colour)
{
    disabledColour = colour;

    if (! isEnabled())
        repaint();
}

void PathButton::updateColourPointers()
{
    // Disabled is tested first, so it wins over the toggle state, and both pointers share one
    // colour because a disabled button has no hover look. Pointing at the members instead of
    // copying them lets the colour setters take effect without another call here.
    if (! isEnabled())
    {
        currentColour = currentOverColour = &disabledColour;
    }
    else if (getToggleState())
    {
        currentColour = &onColour;
        currentOverColour = &onOverColour;
    }
    else
    {
        currentColour = &offColour;
        currentOverColour = &offOverColour;
    }

    repaint();
}

void PathButton::buttonStateChanged() { updateColourPointers(); }
void PathButton::enablementChanged()  { updateColourPointers(); }

void PathButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (path.isEmpty())
        return;

    g.setColour (highlighted ? *currentOverColour : *currentColour);
    g.fillPath (path, pathTransform);
}

void PathButton::resized()
{
    const auto bounds = path.getBounds();

    // A path without width or height, such as a straight horizontal line, would cause a division
    // by zero below, so the previous transform stays.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    if (placement == stretched)
    {
        // The path's corner moves to the origin before scaling, so the scale does not shift it.
        // With path bounds (10, 20, 40, 20) in an 80 x 60 button the factors are 2 and 3, and the
        // corner (50, 40) becomes (40, 20), then (80, 60).
        pathTransform = juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                            .scaled ((float) getWidth() / bounds.getWidth(), (float) getHeight() / bounds.getHeight());
    }
    else
    {
        const auto justification = placement == topLeft ? juce::Justification::topLeft : juce::Justification::centred;
        pathTransform = path.getTransformToScaleToFit (getLocalBounds().toFloat(), true, justification);
    }
}
} // namespace zuvo
