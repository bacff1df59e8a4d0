#pragma once

namespace zuvo
{
/** A dual path button whose faces are a rounded triangle (on) and the same triangle turned half a
    turn (off), sized on every resize from the ascent of a font of the look-and-feel. */
class ExpandArrowButton : public DualPathButton
{
public:
    ExpandArrowButton (const juce::String& name, int fontId, float rotation, float cornerRoundingFactor);

    void resized() override;

private:
    int fontId;
    float rotation;
    float cornerRoundingFactor;
};
} // namespace zuvo
