#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include <functional>
#include <memory>

/** A clickable crosshair icon in a corner-bracket frame. The first click activates it and calls
    onClick; only the owner deactivates it again, so a pair acts like two radio buttons. Only the
    icon square at the left end takes clicks. Message thread. */
class CrosshairBracket : public zuvo::ViewComponentOfType<juce::Component>,
                         public juce::SettableTooltipClient
{
public:
    CrosshairBracket (movra::ViewLinkBase& parent, const juce::String& name);

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { click(); }

    /** Activates the bracket and calls onClick, unless it is active already. */
    void click();
    void paint (juce::Graphics& g) override;

    /** What paint uses: the icon's opacity and the frame's colour. */
    float getIconOpacity() const;
    juce::Colour getFrameColour() const;
    /** The four corner marks of the frame. */
    juce::Path createFramePath() const;

    std::function<void()> onClick = [] {};
    std::unique_ptr<juce::Drawable> image;
    bool active = false;
};
