namespace zuvo
{
juce::Path createRoundedTrianglePath (float side, float rotation, float cornerRoundingFactor)
{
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
} // namespace zuvo
