/*
 * Rebuilds both arrow faces at each resize, so the zero-sized triangles from the constructor are
 * just placeholders until the first layout.
 */
namespace zuvo
{
ExpandArrowButton::ExpandArrowButton (const juce::String& name, int fontIdToUse, float rotationToUse, float roundingFactor)
    : DualPathButton (name, createRoundedTrianglePath (0.0f, 0.0f, 0.2f), createRoundedTrianglePath (0.0f, 0.0f, 0.2f)),
      fontId (fontIdToUse), rotation (rotationToUse), cornerRoundingFactor (roundingFactor)
{
}

void ExpandArrowButton::resized()
{
    // Stays the default font, whose ascent then sets the size, under any other kind of
    // look-and-feel.
    juce::Font font;

    if (auto* lookAndFeel = dynamic_cast<LookAndFeel*> (&getLookAndFeel()))
        font = lookAndFeel->lookUpById (fontId);

    const auto side = font.getAscent();
    path = createRoundedTrianglePath (side, rotation + 3.1415927f, cornerRoundingFactor);
    onPath = createRoundedTrianglePath (side, rotation, cornerRoundingFactor);
    DualPathButton::resized();
}
} // namespace zuvo
