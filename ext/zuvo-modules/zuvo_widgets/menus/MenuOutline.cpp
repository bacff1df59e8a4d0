/*
 * Builds the open outline path: it insets the bounds so the drawn line stays inside them, joins
 * the four corners by three lines and rounds the bends.
 */
namespace zuvo
{
MenuOutline::MenuOutline (int openSideToUse, juce::Rectangle<int> bounds, float thickness, float radius)
    : openSide (openSideToUse), lineThickness (thickness), cornerRadius (radius)
{
    update (bounds);
}

void MenuOutline::update (juce::Rectangle<int> bounds)
{
    auto area = bounds.toFloat();
    const auto half = lineThickness * 0.5f;
    // A stroke is centred on its path, so half the thickness keeps it within the bounds; the open
    // side gets no inset, so the ends reach the edge.
    const auto insetOf = [&] (int side) { return side == openSide ? 0.0f : half; };

    // Each inset is capped so that it never eats more than what is left of the extent.
    const auto left = juce::jmin (insetOf (0), area.getWidth());
    const auto right = juce::jmin (insetOf (2), area.getWidth() - left);
    const auto top = juce::jmin (insetOf (1), area.getHeight());
    const auto bottom = juce::jmin (insetOf (3), area.getHeight() - top);
    area = { area.getX() + left, area.getY() + top,
             area.getWidth() - left - right, area.getHeight() - top - bottom };

    const juce::Point<float> corners[] = { area.getTopLeft(), area.getTopRight(),
                                           area.getBottomRight(), area.getBottomLeft() };
    // The last corner is never joined to the first. For 1 the path runs top right, bottom right,
    // bottom left, top left, which leaves the top open.
    const auto first = (openSide >= 1 && openSide <= 3) ? openSide : 0;

    juce::Path outline;
    outline.startNewSubPath (corners[first]);

    for (int i = 1; i < 4; ++i)
        outline.lineTo (corners[(first + i) % 4]);

    path = outline.createPathWithRoundedCorners (cornerRadius);
    path.setUsingNonZeroWinding (true);
}
} // namespace zuvo
