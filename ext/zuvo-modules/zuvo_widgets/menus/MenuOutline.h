#pragma once

namespace zuvo
{
/** A rounded outline with one open side, so that a menu and the control it hangs from can be
    outlined as one shape. Open side: 0 left, 1 top, 2 right, 3 bottom, 4 none (then the path is
    still left open on the left, from the last corner back to the first). */
struct MenuOutline
{
    MenuOutline() = default;
    MenuOutline (int openSide, juce::Rectangle<int> bounds, float lineThickness, float cornerRadius);

    /** Recomputes the path for new bounds. */
    void update (juce::Rectangle<int> bounds);

    int openSide = 4;
    float lineThickness = 1.0f;
    float cornerRadius = 0.0f;
    juce::Path path;
};
} // namespace zuvo
