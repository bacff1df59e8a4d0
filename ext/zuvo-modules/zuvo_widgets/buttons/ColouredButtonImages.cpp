/*
 * Gives a button one recoloured copy of a single drawable for each of its eight states, so one
 * black icon serves them all.
 */
namespace zuvo
{
void setColouredButtonImages (juce::DrawableButton& button, const juce::Drawable& drawable, const ButtonStateColours& colours)
{
    auto tinted = [&drawable] (juce::Colour colour)
    {
        // replaceColour edits in place, so each state starts from a fresh copy; otherwise the
        // first tint would leave no black for the next.
        auto copy = drawable.createCopy();
        copy->replaceColour (juce::Colours::black, colour);
        return copy;
    };

    const auto normal = tinted (colours.normal);
    const auto over = tinted (colours.over);
    const auto down = tinted (colours.down);
    const auto disabled = tinted (colours.disabled);
    const auto normalOn = tinted (colours.normalOn);
    const auto overOn = tinted (colours.overOn);
    const auto downOn = tinted (colours.downOn);
    const auto disabledOn = tinted (colours.disabledOn);

    // The button keeps copies of the images it is given.
    button.setImages (normal.get(), over.get(), down.get(), disabled.get(), normalOn.get(), overOn.get(), downOn.get(), disabledOn.get());
}
} // namespace zuvo
