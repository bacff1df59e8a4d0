/*
 * Shows a path that is fitted into the button and drawn by the look-and-feel. The layout setters
 * store a value and call resized, where fitPath overwrites the path with its fitted version, so
 * each fit starts from the result of the last one. paintButton obtains the path through the
 * virtual getPath, which lets a subclass supply another face.
 */
namespace zuvo
{
SinglePathButton::SinglePathButton (const juce::String& name, const juce::Path& facePath)
    : juce::Button (name), path (facePath)
{
}

SinglePathButton::SinglePathButton (const juce::String& name, const void* svgData, size_t svgSize)
    : SinglePathButton (name, createPathFromImageData (svgData, svgSize))
{
}

void SinglePathButton::setColours (juce::Colour normal, juce::Colour active, juce::Colour disabled)
{
    // The on state shares the normal colour with the off state, so after this call toggling alone
    // does not change the colour; only hovering, pressing or disabling does.
    setColour (pathColourId, normal);
    setColour (pathOnColourId, normal);
    setColour (pathDownColourId, active);
    setColour (pathOverColourId, active);
    setColour (pathOnDownColourId, active);
    setColour (pathOnOverColourId, active);
    setColour (pathDisabledColourId, disabled);
    repaint();
}

void SinglePathButton::setPath (const juce::Path& newPath)
{
    path = newPath;
    resized();
}

void SinglePathButton::setJustification (juce::Justification newJustification)
{
    justification = newJustification;
    resized();
}

void SinglePathButton::setBorder (const juce::BorderSize<float>& newBorder)
{
    border = newBorder;
    resized();
}

void SinglePathButton::setPreserveProportions (bool shouldPreserve)
{
    preserveProportions = shouldPreserve;
    resized();
}

void SinglePathButton::setDrawBackground (bool shouldDraw)
{
    drawBackground = shouldDraw;
    repaint();
}

void SinglePathButton::fitPath (juce::Path& pathToFit, juce::Rectangle<int> bounds, const juce::BorderSize<float>& margins,
                                bool keepProportions, juce::Justification placement)
{
    // Margins are fractions of the size, not pixels. Bounds of 200 x 100 with left and right 0.1
    // and top and bottom 0.25 give the area (20, 25, 160, 50). Opposite margins adding up to 1 or
    // more leave no area, and the check below then returns.
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const juce::Rectangle<float> area (margins.getLeft() * w, margins.getTop() * h,
                                       (1.0f - (margins.getLeft() + margins.getRight())) * w,
                                       (1.0f - (margins.getTop() + margins.getBottom())) * h);

    // An empty path or area has no transform to fit it; leave the path as it is.
    if (pathToFit.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f
        || pathToFit.getBounds().isEmpty())
        return;

    pathToFit.applyTransform (pathToFit.getTransformToScaleToFit (area, keepProportions, placement));
}

void SinglePathButton::resized()
{
    fitPath (path, getLocalBounds(), border, preserveProportions, justification);
    repaint();
}

void SinglePathButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lookAndFeel = getLookAndFeel();

    if (drawBackground)
        lookAndFeel.drawButtonBackground (g, *this, juce::Colours::transparentBlack, highlighted, down);

    // The path is drawn only if the look-and-feel also implements LookAndFeelMethods, and after
    // the background so that it lies on top.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&lookAndFeel))
        methods->drawPathButton (g, getPath(), *this, highlighted, down);
}
} // namespace zuvo
