#pragma once

namespace zuvo
{
/** The eight state colours of a drawable button, in JUCE's order of its state images. */
struct ButtonStateColours
{
    juce::Colour normal, over, down, disabled, normalOn, overOn, downOn, disabledOn;
};

/** Installs eight copies of the drawable as the button's state images, each with opaque black
    (the colour our single-colour icons are drawn in) replaced by that state's colour. */
void setColouredButtonImages (juce::DrawableButton& button, const juce::Drawable& drawable, const ButtonStateColours& colours);
} // namespace zuvo
