#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace arvo::test
{
/** How many pixels of the component's rendering (children included) are exactly this colour.
    The inside of a filled or stroked shape is drawn unblended in its colour; only edges blend. */
inline int countPixelsOfColour (juce::Component& component, juce::Colour colour)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

/** Whether two renderings of the component are the same, pixel for pixel. */
inline bool sameRendering (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Renders a drawable button in each of its eight states (normal, over, down, disabled, and the
    same four toggled on, JUCE's order of its images) and checks what its icon draws there: an
    opaque state colour must cover at least minimumPixels and no other state's colour may show; a
    transparent one must leave the rendering as it is without the icon. Returns what failed,
    empty when every state carries its colour. */
inline juce::String checkStateColours (juce::DrawableButton& button, const std::array<juce::Colour, 8>& colours, int minimumPixels)
{
    static const char* const names[] { "normal", "over", "down", "disabled", "normal on", "over on", "down on", "disabled on" };
    juce::String failures;
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const auto state = i % 4;
        button.setEnabled (state != 3);
        button.setToggleState (i >= 4, juce::dontSendNotification);
        button.setState (state == 1 ? juce::Button::buttonOver : state == 2 ? juce::Button::buttonDown : juce::Button::buttonNormal);

        const auto expected = colours[i];
        if (expected.isOpaque())
        {
            if (const auto drawn = countPixelsOfColour (button, expected); drawn < minimumPixels)
                failures << names[i] << ": " << drawn << " pixels of " << expected.toDisplayString (true) << "\n";
            juce::Array<juce::Colour> others;
            for (const auto other : colours)
                if (other != expected && other.isOpaque())
                    others.addIfNotAlreadyThere (other);
            for (const auto other : others)
                if (const auto drawn = countPixelsOfColour (button, other); drawn > 0)
                    failures << names[i] << ": " << drawn << " pixels of another state's " << other.toDisplayString (true) << "\n";
        }
        else
        {
            juce::Component* icon = nullptr; // the image the button shows is its drawable child
            for (auto* child : button.getChildren())
                if (dynamic_cast<juce::Drawable*> (child) != nullptr)
                    icon = child;
            const auto withIcon = button.createComponentSnapshot (button.getLocalBounds());
            if (icon != nullptr)
                icon->setVisible (false);
            const auto withoutIcon = button.createComponentSnapshot (button.getLocalBounds());
            if (icon != nullptr)
                icon->setVisible (true);
            if (! sameRendering (withIcon, withoutIcon))
                failures << names[i] << ": the icon shows\n";
        }
    }
    button.setEnabled (true);
    button.setToggleState (false, juce::dontSendNotification);
    button.setState (juce::Button::buttonNormal);
    return failures;
}
} // namespace arvo::test
