/*
 * Adds a second face, with its own justification, border and proportions setting, to
 * SinglePathButton. The inherited members serve the off face and the on members the other, and the
 * single-value setters pass their value to both. The setters end in resized, which refits both
 * faces in place, and the inherited painting picks a face through the virtual getPath.
 */
namespace zuvo
{
// The on face starts with copies of the inherited settings, which can be read here because the
// base class is constructed first.
DualPathButton::DualPathButton (const juce::String& name, const juce::Path& offPath, const juce::Path& onFacePath)
    : SinglePathButton (name, offPath),
      onPath (onFacePath),
      onJustification (justification),
      onBorder (border),
      onPreserveProportions (preserveProportions)
{
    setClickingTogglesState (true);
}

DualPathButton::DualPathButton (const juce::String& name, const void* offSvgData, size_t offSvgSize,
                                const void* onSvgData, size_t onSvgSize)
    : DualPathButton (name, createPathFromImageData (offSvgData, offSvgSize), createPathFromImageData (onSvgData, onSvgSize))
{
}

void DualPathButton::setPaths (const juce::Path& offPath, const juce::Path& onFacePath)
{
    path = offPath;
    onPath = onFacePath;
    resized();
}

void DualPathButton::setPath (const juce::Path& newPath)
{
    setPaths (newPath, newPath);
}

void DualPathButton::setJustification (juce::Justification newJustification)
{
    setJustifications (newJustification, newJustification);
}

void DualPathButton::setBorder (const juce::BorderSize<float>& newBorder)
{
    setBorders (newBorder, newBorder);
}

void DualPathButton::setPreserveProportions (bool shouldPreserve)
{
    setPreserveProportions (shouldPreserve, shouldPreserve);
}

void DualPathButton::setJustifications (juce::Justification off, juce::Justification on)
{
    justification = off;
    onJustification = on;
    resized();
}

void DualPathButton::setBorders (const juce::BorderSize<float>& off, const juce::BorderSize<float>& on)
{
    border = off;
    onBorder = on;
    resized();
}

void DualPathButton::setPreserveProportions (bool off, bool on)
{
    preserveProportions = off;
    onPreserveProportions = on;
    resized();
}

const juce::Path& DualPathButton::getPath() const
{
    return getToggleState() ? onPath : path;
}

void DualPathButton::resized()
{
    // Both faces are fitted, not just the one showing, because a toggle changes which path getPath
    // returns without fitting it.
    fitPath (path, getLocalBounds(), border, preserveProportions, justification);
    fitPath (onPath, getLocalBounds(), onBorder, onPreserveProportions, onJustification);
    repaint();
}
} // namespace zuvo
