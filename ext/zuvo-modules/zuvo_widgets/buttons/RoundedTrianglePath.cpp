/*
 * Builds the vector shapes that buttons use as faces: a rounded triangle, alone or aligned in an
 * area, and the outline of image data. Failed or missing image data yields an empty path instead
 * of an error, which PathButton and SinglePathButton::fitPath both skip.
 */
namespace zuvo
{
juce::Path createRoundedTrianglePath (float side, float rotation, float cornerRoundingFactor)
{
    // Height of an equilateral triangle, side times half the square root of three: a side of 10
    // gives about 8.66.
    const auto height = side * 0.5f * 1.7320508f;

    juce::Path triangle;
    triangle.startNewSubPath (0.0f, height);
    triangle.lineTo (side / 2.0f, 0.0f);
    triangle.lineTo (side, height);
    triangle.closeSubPath();
    triangle.setUsingNonZeroWinding (true);
    triangle.applyTransform (juce::AffineTransform::rotation (rotation, side / 2.0f, height / 2.0f));

    return triangle.createPathWithRoundedCorners (side * cornerRoundingFactor);
}

juce::Path createPathFromImageData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    if (auto drawable = juce::Drawable::createFromImageData (data, size))
        return drawable->getOutlineAsPath();

    return {};
}

juce::Path createRoundedTrianglePathInArea (float side, float rotation, juce::Rectangle<float> area, int flags,
                                            juce::BorderSize<float> border, float cornerRoundingFactor)
{
    auto path = createRoundedTrianglePath (side, rotation, cornerRoundingFactor);
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return path;

    const auto bounds = path.getBounds();
    auto x = area.getX() + border.getLeft();
    const auto freeWidth = area.getWidth() - border.getLeft() - border.getRight() - bounds.getWidth();
    // Centring is tested before right, so it wins if both flags are set. With an area at x 10 and
    // 100 wide, borders of 5 and a path 20 wide, x starts at 15 and freeWidth is 70, giving 50
    // centred and 85 right.
    if ((flags & juce::Justification::horizontallyCentred) != 0)
        x += freeWidth / 2.0f;
    else if ((flags & juce::Justification::right) != 0)
        x += freeWidth;

    auto y = area.getY() + border.getTop();
    const auto freeHeight = area.getHeight() - border.getTop() - border.getBottom() - bounds.getHeight();
    if ((flags & juce::Justification::verticallyCentred) != 0)
        y += freeHeight / 2.0f;
    else if ((flags & juce::Justification::bottom) != 0)
        y += freeHeight;

    path.applyTransform (juce::AffineTransform::translation (x, y));
    return path;
}
} // namespace zuvo
