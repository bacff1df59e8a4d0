/*
 * Converts rectangles and points between component coordinates with y down and OpenGL coordinates
 * with y up, and builds vertex data for quads. The functions keep no state.
 */
namespace zuvo::gl
{
std::array<float, 8> toClipQuad (juce::Rectangle<float> r)
{
    // Doubling stretches 0 .. 1 over the 2 units of clip space: x = 0.25 and width = 0.5 give left
    // -0.5 and right 0.5. The corners run top left, top right, bottom right, bottom left.
    const float left = 2.0f * r.getX() - 1.0f, right = left + 2.0f * r.getWidth();
    const float top = 1.0f - 2.0f * r.getY(), bottom = top - 2.0f * r.getHeight();
    return { left, top, right, top, right, bottom, left, bottom };
}

std::array<float, 24> toColouredClipQuad (juce::Rectangle<float> r, juce::Colour colour)
{
    const auto corners = toClipQuad (r);
    const float rgba[4] = { colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f };
    std::array<float, 24> out {};
    for (size_t v = 0; v < 4; ++v)
    {
        // Each vertex takes six floats, position then colour, so vertex 2 starts at index 12.
        out[v * 6] = corners[v * 2];
        out[v * 6 + 1] = corners[v * 2 + 1];
        for (size_t c = 0; c < 4; ++c)
            out[v * 6 + 2 + c] = rgba[c];
    }
    return out;
}

std::array<float, 8> fullScreenQuad()
{
    return { -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f };
}

juce::Point<float> clipToNormalised (juce::Point<float> clip)
{
    return { (clip.x + 1.0f) / 2.0f, (1.0f - clip.y) / 2.0f };
}

juce::Point<float> clipToPixels (juce::Point<float> clip, const juce::Component& component)
{
    const auto n = clipToNormalised (clip);
    return { n.x * (float) component.getWidth(), n.y * (float) component.getHeight() };
}

juce::Rectangle<int> toGLRectangle (juce::Rectangle<int> area, int height, double scale)
{
    // The bottom edge becomes the origin: y = 10 and height 20 in a component 100 high at scale 2
    // give (100 - 30) * 2 = 140.
    return { juce::roundToInt (area.getX() * scale), juce::roundToInt ((height - area.getBottom()) * scale),
             juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale) };
}

juce::Rectangle<double> toGLRectangle (juce::Rectangle<double> area, double height, double scale)
{
    return { (double) juce::roundToInt (area.getX() * scale), (double) juce::roundToInt ((height - area.getBottom()) * scale),
             (double) juce::roundToInt (area.getWidth() * scale), (double) juce::roundToInt (area.getHeight() * scale) };
}

juce::Rectangle<float> divideRectangle (juce::Rectangle<float> area, juce::Point<float> size)
{
    // Both parts of size must be non-zero.
    return { area.getX() / size.x, area.getY() / size.y, area.getWidth() / size.x, area.getHeight() / size.y };
}
} // namespace zuvo::gl
