#pragma once

namespace zuvo
{
/** A button that fills one path itself in one of five colours of its own: off, off and hovered,
    on, on and hovered, disabled. The path is never changed; a transform fitted on resize maps it
    into the bounds. */
class PathButton : public juce::Button
{
public:
    enum Placement
    {
        centred = 0,   // keeping proportions
        topLeft = 1,   // keeping proportions
        stretched = 2
    };

    PathButton (const juce::String& name, juce::Colour off, juce::Colour offOver, juce::Colour on,
                juce::Colour onOver, juce::Colour disabled, int placement = centred);
    PathButton (const juce::String& name, const juce::Path& path, juce::Colour off, juce::Colour offOver,
                juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placement = centred);
    PathButton (const juce::String& name, const juce::Drawable& drawable, juce::Colour off, juce::Colour offOver,
                juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placement = centred);
    PathButton (const juce::String& name, const void* svgData, size_t svgSize, juce::Colour off, juce::Colour offOver,
                juce::Colour on, juce::Colour onOver, juce::Colour disabled, int placement = centred);

    /** Takes the other button's text as name, its colours and placement; the path starts empty. */
    explicit PathButton (const PathButton& other);

    void setPath (const juce::Path& newPath, bool shouldRepaint = true);
    void setPath (const juce::Drawable& drawable, bool shouldRepaint = true);
    void setPath (const void* svgData, size_t svgSize, bool shouldRepaint = true);
    const juce::Path& getPath() const noexcept { return path; }

    void setOffColours (juce::Colour normal, juce::Colour over);
    void setOffColour (juce::Colour colour) { setOffColours (colour, colour); }
    void setOnColours (juce::Colour normal, juce::Colour over);
    void setOnColour (juce::Colour colour) { setOnColours (colour, colour); }
    void setDisabledColour (juce::Colour colour);

    juce::Colour getOffColour() const noexcept      { return offColour; }
    juce::Colour getOnColour() const noexcept       { return onColour; }
    juce::Colour getDisabledColour() const noexcept { return disabledColour; }
    juce::Colour getOffOverColour() const noexcept  { return offOverColour; }
    juce::Colour getOnOverColour() const noexcept   { return onOverColour; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;
    void enablementChanged() override;
    void resized() override;

private:
    void updateColourPointers();

    juce::Colour offColour, onColour, disabledColour, offOverColour, onOverColour;
    int placement;
    juce::Path path;
    const juce::Colour* currentColour = &offColour;
    const juce::Colour* currentOverColour = &offOverColour;
    juce::AffineTransform pathTransform;
};
} // namespace zuvo
